// The explanation text and the records view.  The lines are laid out in
// columns for the fixed-pitch font of the output area, where a full-width
// character takes the room of two half-width ones: every space counts.
// \u3000 is the ideographic space, \uFF0D the full-width hyphen-minus and
// \uFF65 the half-width katakana middle dot; they are written as escapes so
// that they cannot be mistaken for their look-alikes.
#include "app/views.h"

#include <cstdio>
#include <string>

#include "app/choices.h"
#include "app/window.h"

namespace tesmora {

namespace {

constexpr const char* kExplanation[] = {
    "１．プログラムについて",
    "    プログラム名をテスモラとします。ボ\uFF0Dルウェインの",
    "    の公式（４次式）を利用して円周率を計算します。",
    "２．動作するＯＳ",
    "\u3000\u3000Window95,Windows98,WindowsNT上での動作を確認しています。",
    "３．最大計算桁数",
    "\u3000\u3000１ギガバイトのメモリで６７１０万桁まで計算します。",
    "４．１０４万桁当たりの必要メモリ等",
    "    メモリは約１２メガバイト、ハ\uFF0Dドディスクは約１メガバイト",
    "    の容量が必要です。",
    "５．計算速度",
    "    PIII-550MHz、メモリ1024MB、SCSIハ\uFF0Dドディスク9GB環境で",
    "          1.6万桁              1秒",
    "          3.2万桁              3秒",
    "          6.5万桁              6秒",
    "           13万桁             13秒",
    "           26万桁             35秒",
    "           52万桁          1分23秒",
    "          104万桁          3分18秒",
    "          209万桁          7分02秒",
    "          419万桁         17分01秒",
    "          838万桁         35分36秒",
    "         1677万桁    1時間21分15秒",
    "         3355万桁    2時間56分54秒",
    "         6710万桁    6時間34分20秒",
    "",
    "    \uFF65K6/2、K6/3でもある程度の計算速度を保持しています。",
    "",
    "※このソフトの使用により生じたいかなる不利益については",
    "  責任を負いかねます。",
};

}  // namespace

void ShowExplanation(Window& window) {
  window.ResetOutputArea();
  for (const char* line : kExplanation) window.AppendLine(line);
}

void ShowRecords(Window& window, const BestTimes& best) {
  window.ResetOutputArea();
  char line[128];
  for (int i = 0; i < kChoiceCount; ++i) {
    // -1 marks a choice never computed; the records file holds no other
    // negative value, but a time that is no time is shown the same way.
    if (best[i] < 0) {
      std::snprintf(line, sizeof line, "%s  -- まだ未計算です。", kDigitLabels[i]);
    } else {
      const ElapsedText t = FormatElapsed(best[i]);
      std::snprintf(line, sizeof line, "%s%4d時間 %s分 %s秒", kDigitLabels[i], t.hours,
                    t.minutes.c_str(), t.seconds.c_str());
    }
    window.AppendLine(line);
  }
}

}  // namespace tesmora
