// The layout of "pi.dat", applied to the raw decimal text of the result
// (BigToText: "3.", the decimals, "e0"): the text up to the letter e, a line
// end after the point and an empty line, the decimals in groups of ten with
// a space between groups, ten groups a line, an empty line after every tenth
// line, and one line end in place of the e.  Every line end is CR LF.
#ifndef TESMORA_RUN_DIGIT_LAYOUT_H_
#define TESMORA_RUN_DIGIT_LAYOUT_H_

#include <cstddef>
#include <functional>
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

// The raw text is laid out in pieces of at most this many bytes, so that
// the scratch stays small however long the text; a laid-out piece is at
// most twice as long.
constexpr std::size_t kLayoutPiece = std::size_t{1} << 16;

// Gives the next piece of the raw text, at most kLayoutPiece bytes, in
// *data and *size (0 at its end); false when it cannot be had.
using RawPieces = std::function<bool(const char** data, std::size_t* size)>;

// Takes a laid-out piece; false when it cannot.
using LaidOutPieces = std::function<bool(const std::string& laid_out)>;

// How LayOut ended.
enum class LayoutEnd { kEnded, kCut, kNotRead, kNotTaken };

// Lays out the raw text that next gives, piece by piece, and hands each
// laid-out piece to take, *laid_out being the scratch (reserve 2
// kLayoutPiece bytes for no allocation); until the letter e (kEnded), the
// end of the text without it (kCut), or a piece that next cannot give
// (kNotRead) or take cannot take (kNotTaken).
LayoutEnd LayOut(const RawPieces& next, std::string* laid_out, const LaidOutPieces& take);

}  // namespace tesmora

#endif  // TESMORA_RUN_DIGIT_LAYOUT_H_
