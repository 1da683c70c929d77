#include "app/console/usage.h"

#include <cstdint>
#include <string>

#include "app/choices.h"
#include "app/console/arguments.h"
#include "host/texts.h"

namespace tesmora {

namespace {

// The shorthands of every choice, as lines of at most width columns that
// start with two spaces.
std::string ShorthandLines(std::size_t width) {
  std::string lines;
  std::string line(1, ' ');
  for (int choice = 0; choice <= kLastChoice; ++choice) {
    const std::string word = ChoiceShorthand(choice);
    if (DisplayWidth(line) + 1 + DisplayWidth(word) > width) {
      lines += line;
      lines += '\n';
      line.assign(1, ' ');
    }
    line += ' ';
    line += word;
  }
  lines += line;
  lines += '\n';
  return lines;
}

}  // namespace

std::string UsageText() {
  // TRANSLATORS: --help, first part.  Keep every line within 80 columns (a
  // full-width character takes two), the words "tesmora", the commands and
  // the options as they are, and the commands and options in their columns.
  std::string text = Tr(
      "使い方: tesmora [オプション] compute 桁数\n"
      "        tesmora [オプション] stress 桁数\n"
      "        tesmora records\n"
      "        tesmora explain\n"
      "        tesmora verify ファイル\n"
      "        tesmora [--json] history [桁数]\n"
      "        tesmora [--json] --plot ファイル history 桁数\n"
      "        tesmora [--threads N]    （コンソールフォーム：命令を1行ずつ読みます）\n"
      "        tesmora --help | -h | --version\n"
      "\n"
      "ボールウェインの4次の反復公式で、円周率を10進数で計算します。\n"
      "\n"
      "命令:\n"
      "  compute 桁数    円周率を現在のディレクトリの pi.dat に書き、計算を pi.log に\n"
      "                  記録し、最速の時間を kiroku.dat に残します。計算のたびに結果を\n"
      "                  検査し（積の丸め誤差、pi.dat の既知のダイジェスト）、検査に\n"
      "                  通らなかった桁は pi_ng.dat に残します。\n"
      "  stress 桁数     同じ計算を、毎回検査しながら、--runs の回数を終えるか、\n"
      "                  --minutes の時間が過ぎるか、計算に異常が見つかるか、Ctrl-C\n"
      "                  を押すまで繰り返します。1回ごとに1行、最後に集計（回数、失敗、\n"
      "                  最速・中央値・最遅の時間、ばらつき（最遅 / 最速 - 1）、合計\n"
      "                  時間）を表示します。ファイルは書きません。\n"
      "  records         桁数ごとの最速の時間（kiroku.dat）を表示します。\n"
      "  explain         プログラムの説明を表示します。\n"
      "  verify ファイル pi.dat の形のファイルが、どれかの桁数の正しい桁を持つかを\n"
      "                  調べ、どの桁数かを表示します。桁の誤り、別の長さ、途中で\n"
      "                  切れたファイル、形の誤りは状態1です。\n"
      "  history [桁数]  履歴にある compute と stress の計算を、新しい順にミリ秒まで\n"
      "                  表示します（桁数を指定するとその桁数だけ）。履歴は\n"
      "                  $XDG_DATA_HOME/tesmora/history.sqlite、なければ\n"
      "                  ~/.local/share/tesmora/history.sqlite です。\n"
      "\n"
      "オプション（命令の前にも後にも置けます）:\n"
      "  --threads N     N 個のスレッドで計算します（1〜4096）。既定はコアごとに1個\n"
      "                  です。N によらず同じ桁になります。\n"
      "  --level L       compute と stress の演算に使うベクトル命令: plain、avx2、\n"
      "                  avx512 のうちプロセッサが実行できるもの。既定は最も速いもの\n"
      "                  です。どれでも同じ桁になります。\n"
      "  --json          compute と stress で、画面の行の代わりに JSON Lines を出力\n"
      "                  します。1回の計算ごとに1個、stress では最後に集計の1個\n"
      "                  （項目は tesmora(1)）。警告は標準エラー出力に出ます。\n"
      "                  history では、履歴の計算ごとに1個。\n"
      "  --no-history    計算を履歴に加えません（TESMORA_NO_HISTORY=1 と同じ）。\n"
      "  --runs N        stress を N 回の計算で終えます（1以上）。\n"
      "  --minutes M     stress で M 分を過ぎたら次の計算を始めません（0より大きく\n"
      "                  1000000以下、0.5 のような小数も可）。\n"
      "  --plot ファイル stress と history 桁数で、計算時間のグラフを SVG で\n"
      "                  このディレクトリのファイルに書きます（stress は各回、\n"
      "                  history は日時ごと。最速と中央値に印）。\n"
      "  -h, --help      この説明を表示して終わります。\n"
      "  --version       版を表示して終わります。\n"
      "  --              オプションの終わり。後の引数はすべて命令か桁数です。\n"
      "\n");
  // TRANSLATORS: --help, the values of DIGITS: the last item number, the
  // smallest and the largest digit count.  The shorthands follow, one line
  // or more; keep every line within 80 columns.
  text += Format(Tr("桁数は番号（0〜%d）、桁数そのもの（%lld … %lld）、または次の略記で\n"
                    "指定します（K = 1024、M = 1048576、G = 1073741824 桁）:\n"),
                 kLastChoice, static_cast<long long>(std::int64_t{1} << 14),
                 static_cast<long long>(ChoiceDigits(kLastChoice)));
  text += ShorthandLines(80);
  // TRANSLATORS: --help, last part; keep every line within 80 columns.
  text += Tr(
      "\n"
      "コンソールフォームでは、桁数の行が項目を選び、compute（計算）、records\n"
      "（記録）、explain（説明）、verify ファイル、history [桁数]、exit（終了）が\n"
      "命令です。ほかの行は報告されます。\n"
      "exit は状態1で終わり、入力の終わりは、すべての行が命令として通じ、すべての\n"
      "命令が正常に終わったとき状態0で終わります。\n"
      "\n"
      "終了状態: 0 は命令が正常に終わったとき、1 は警告で終わったときか入出力に\n"
      "失敗したとき、2 は使い方の誤り。stress: 0 はすべての計算が正常なとき、1 は\n"
      "最初の異常で、130 は Ctrl-C のあと。\n"
      "\n"
      "表示の言語はロケール（LANGUAGE、LC_ALL、LC_MESSAGES、LANG）に従います。\n"
      "英語のロケールでは英語、それ以外では日本語です。\n");
  return text;
}

}  // namespace tesmora
