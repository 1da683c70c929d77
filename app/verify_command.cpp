#include "app/verify_command.h"

#include <cstring>

#include "host/files.h"
#include "host/texts.h"
#include "host/window.h"
#include "run/choice_count.h"
#include "run/verify.h"

namespace tesmora {

bool VerifyCommand(Window& window, const std::string& path) {
  const DigitFileVerdict v = VerifyDigitFile(path);
  // The name as the user gave it, safe to echo to a terminal.
  const std::string name = EscapeControls(path);
  const long long digits = v.choice >= 0 ? ChoiceDigits(v.choice) : 0;
  const long long decimals = static_cast<long long>(v.decimals);
  using Kind = DigitFileVerdict::Kind;
  std::string problem;
  switch (v.kind) {
    case Kind::kRight:
      // TRANSLATORS: the file, the digit count, the item of the digit-count list.
      window.AppendLine(Format(Tr("%s は円周率%lld桁（項目 %d）の正しい結果です。"), name.c_str(),
                               digits, v.choice));
      return true;
    case Kind::kWrongDigits:
      problem = Format(Tr("%s は円周率%lld桁（項目 %d）の形式ですが、既知の値と一致しません。"),
                       name.c_str(), digits, v.choice);
      break;
    case Kind::kOtherLength:
      problem = Format(Tr("%s は小数%lld桁のファイルで、どの項目の桁数とも違います。"), name.c_str(),
                       decimals);
      break;
    case Kind::kTruncated:
      // TRANSLATORS: the file, its size in bytes, the decimals it holds.
      problem = Format(Tr("%s は途中で切れています（%lld バイト、小数%lld桁で終わっています）。"),
                       name.c_str(), static_cast<long long>(v.offset), decimals);
      break;
    case Kind::kBadLayout:
      // TRANSLATORS: the file and the place (from 1) of its first wrong byte.
      problem = Format(Tr("%s は pi.dat の形式ではありません（%lld バイト目）。"), name.c_str(),
                       static_cast<long long>(v.offset + 1));
      break;
    case Kind::kUnreadable:
      problem = v.not_regular != FileKind::kRegular
                    ? Format(Tr("%s は通常のファイルではありません。（%s）"), name.c_str(),
                             FileKindName(v.not_regular))
                    : Format(Tr("%s を読めませんでした。（%s）"), name.c_str(),
                             std::strerror(v.error));
      break;
  }
  window.ShowMessageBox(problem, BoxKind::kWarning);
  return false;
}

}  // namespace tesmora
