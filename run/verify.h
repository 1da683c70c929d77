// Checks a file in the layout of "pi.dat" against the known digests of the
// digit choices, reading it as a stream: the memory it takes does not depend
// on the file's size.
#ifndef TESMORA_RUN_VERIFY_H_
#define TESMORA_RUN_VERIFY_H_

#include <cstddef>
#include <cstdint>
#include <string>

#include "host/files.h"
#include "run/digest.h"
#include "run/digit_layout.h"

namespace tesmora {

struct DigitFileVerdict {
  enum class Kind {
    kRight,          // the layout and the digits of choice, as the known digest says
    kWrongDigits,    // the layout and the length of choice, but another digest
    kOtherLength,    // a complete file in the layout, whose decimals no choice has
    kTruncated,      // the layout holds up to the end, but the file stops short
    kBadLayout,      // a byte where the layout has another (at offset)
    kUnreadable,     // the file could not be opened or read (error)
  };
  Kind kind = Kind::kUnreadable;
  int choice = -1;              // kRight, kWrongDigits
  std::int64_t decimals = 0;    // the decimals read (all of them but for kBadLayout)
  std::int64_t offset = 0;      // kBadLayout: the first wrong byte, from 0
  int error = 0;                // kUnreadable: the errno value, or 0 with not_regular
  // kUnreadable: what the name is when it is no regular file (kRegular: no such refusal)
  FileKind not_regular = FileKind::kRegular;
};

// Reads the file at path through a fixed buffer.  A name that is not a
// regular file is refused before it is read (a FIFO would never end).
DigitFileVerdict VerifyDigitFile(const std::string& path);

// The checker behind VerifyDigitFile, fed piece by piece.  The bytes of a
// file in the layout of "pi.dat" are those that DigitLayout makes of the
// digits in it, so each digit read is laid out again and the bytes that the
// layout adds after it must follow in the file.
class DigitFileCheck {
 public:
  // Takes the next size bytes; false once a byte has broken the layout
  // (later bytes are then ignored).
  bool Feed(const char* data, std::size_t size);
  // The verdict on everything fed: never kUnreadable.
  DigitFileVerdict Finish();

 private:
  bool Take(char c);

  DigitLayout layout_;
  std::string pending_;  // bytes the layout still expects; a few at most
  std::size_t pending_at_ = 0;
  bool ended_ = false;   // the final line end has begun
  bool broken_ = false;
  std::int64_t offset_ = 0;    // of the next byte
  std::int64_t decimals_ = 0;
  Sha256 sha_;
};

}  // namespace tesmora

#endif  // TESMORA_RUN_VERIFY_H_
