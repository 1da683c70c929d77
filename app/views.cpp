// The explanation text and the records view.  The lines are laid out in
// columns for the fixed-pitch font of the output area, where a full-width
// character takes the room of two half-width ones: every space counts.
// \u3000 is the ideographic space, \uFF0D the full-width hyphen-minus and
// \uFF65 the half-width katakana middle dot; they are written as escapes so
// that they cannot be mistaken for their look-alikes.
#include "app/views.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>

#include "app/choices.h"
#include "app/progress.h"
#include "host/texts.h"
#include "host/window.h"
#include "run/plan.h"

namespace tesmora {

namespace {

// TRANSLATORS: the lines of the explanation, one message each; keep the
// number of lines and the column layout of the timing table.
constexpr const char* kExplanation[] = {
    N_("１．プログラムについて"),
    N_("    プログラム名をテスモラとします。ボ\uFF0Dルウェインの"),
    N_("    の公式（４次式）を利用して円周率を計算します。"),
    N_("２．動作するＯＳ"),
    N_("\u3000\u3000Window95,Windows98,WindowsNT上での動作を確認しています。"),
    N_("３．最大計算桁数"),
    N_("\u3000\u3000１ギガバイトのメモリで６７１０万桁まで計算します。"),
    N_("４．１０４万桁当たりの必要メモリ等"),
    N_("    メモリは約１２メガバイト、ハ\uFF0Dドディスクは約１メガバイト"),
    N_("    の容量が必要です。"),
    N_("５．計算速度"),
    N_("    PIII-550MHz、メモリ1024MB、SCSIハ\uFF0Dドディスク9GB環境で"),
    N_("          1.6万桁              1秒"),
    N_("          3.2万桁              3秒"),
    N_("          6.5万桁              6秒"),
    N_("           13万桁             13秒"),
    N_("           26万桁             35秒"),
    N_("           52万桁          1分23秒"),
    N_("          104万桁          3分18秒"),
    N_("          209万桁          7分02秒"),
    N_("          419万桁         17分01秒"),
    N_("          838万桁         35分36秒"),
    N_("         1677万桁    1時間21分15秒"),
    N_("         3355万桁    2時間56分54秒"),
    N_("         6710万桁    6時間34分20秒"),
    "",
    N_("    \uFF65K6/2、K6/3でもある程度の計算速度を保持しています。"),
    "",
    N_("※このソフトの使用により生じたいかなる不利益については"),
    N_("  責任を負いかねます。"),
};

}  // namespace

std::string CurrentFacts() {
  const std::uint64_t bytes = MemoryNeed(int{1} << (kLastChoice + 12));
  const std::uint64_t tenth = (std::uint64_t{1} << 30) / 10;  // a tenth of a GB
  const std::uint64_t tenths = (bytes + tenth - 1) / tenth;
  const std::string gigabytes = Format("%llu.%llu", static_cast<unsigned long long>(tenths / 10),
                                       static_cast<unsigned long long>(tenths % 10));
  // TRANSLATORS: the facts of this version after the explanation: the largest
  // digit count, the memory it needs in GB (2^30 bytes), where the program
  // runs and where to read more.  At most four lines of at most 44 columns
  // (a full-width character takes two).
  return Format(Tr("６．この版について\n"
                   "    最大の桁数は%lld桁で、約%sGBの\n"
                   "    メモリが必要です。Linuxで動作します。\n"
                   "    tesmora --help と man tesmora を参照。"),
                static_cast<long long>(ChoiceDigits(kLastChoice)), gigabytes.c_str());
}

void ShowExplanation(Window& window) {
  window.ResetOutputArea();
  for (const char* line : kExplanation) window.AppendLine(line[0] != '\0' ? Tr(line) : line);
  window.AppendLine("");
  const std::string facts = CurrentFacts();
  for (std::size_t start = 0; start <= facts.size();) {
    const std::size_t end = std::min(facts.find('\n', start), facts.size());
    window.AppendLine(facts.substr(start, end - start));
    start = end + 1;
  }
}

BestMillis NoBestMillis() {
  BestMillis none;
  none.fill(-1);
  return none;
}

void ShowRecords(Window& window, const BestTimes& best, const BestMillis& millis) {
  window.ResetOutputArea();
  for (int i = 0; i < kChoiceCount; ++i) {
    // -1 marks a choice never computed; the records file holds no other
    // negative value, but a time that is no time is shown the same way.
    if (best[i] < 0) {
      window.AppendLine(Format(Tr("%s  -- まだ未計算です。"), DigitLabel(i).c_str()));
    } else {
      const ElapsedText t = FormatElapsed(best[i]);
      const std::string line = Format(Tr("%s%4d時間 %s分 %s秒"), DigitLabel(i).c_str(), t.hours,
                                      t.minutes.c_str(), t.seconds.c_str());
      if (millis[i] < 0) {
        window.AppendLine(line);
      } else {
        // TRANSLATORS: a records line, then the same best time to the
        // millisecond as the history knows it, in seconds.
        window.AppendLine(Format(Tr("%s    %s秒"), line.c_str(), SecondsText(millis[i]).c_str()));
      }
    }
  }
}

}  // namespace tesmora
