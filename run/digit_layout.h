// The layout of "pi.dat", applied to the raw decimal text of the result
// (BigToText: "3.", the decimals, "e0"): the text up to the letter e, a line
// end after the point and an empty line, the decimals in groups of ten with
// a space between groups, ten groups a line, an empty line after every tenth
// line, and one line end in place of the e.  Every line end is CR LF.
#ifndef TESMORA_RUN_DIGIT_LAYOUT_H_
#define TESMORA_RUN_DIGIT_LAYOUT_H_

#include <cstddef>
#include <string>

namespace tesmora {

class DigitLayout {
 public:
  // Appends to *out the bytes of "pi.dat" for the next size characters of
  // the raw text.  From the letter e on, nothing more is taken.
  void Feed(const char* text, std::size_t size, std::string* out);
  // Whether the letter e has been met.
  bool ended() const { return ended_; }

 private:
  int digits_ = 0;  // in the current group
  int groups_ = 0;  // in the current line
  int lines_ = 0;   // in the current block of 1000 digits
  bool ended_ = false;
};

}  // namespace tesmora

#endif  // TESMORA_RUN_DIGIT_LAYOUT_H_
