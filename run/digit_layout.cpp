/*
 * Turns raw decimal text into grouped lines with counters that persist between Feed calls, so a
 * piece may end anywhere, even inside a group. LayOut pulls, lays out and hands on one piece at a
 * time.
 */
#include "run/digit_layout.h"

namespace tesmora {

void DigitLayout::Feed(const char* text, std::size_t size, std::string* out) {
  for (std::size_t i = 0; i < size && !ended_; ++i) {
    const char c = text[i];
    if (c == 'e') {
      out->append("\r\n");
      ended_ = true;
      break;
    }
    out->push_back(c);
    if (c < '0' || c > '9') {
      // The point: the decimals start a fresh group, line and block.
      out->append("\r\n\r\n");
      // The 3 before the point was counted as a digit; without this reset the first group would
      // close after nine decimals.
      digits_ = groups_ = lines_ = 0;
      continue;
    }
    if (++digits_ == 10) {
      digits_ = 0;
      if (++groups_ < 10) {
        out->push_back(' ');
      } else {
        groups_ = 0;
        out->append("\r\n");
        if (++lines_ == 10) {
          lines_ = 0;
          out->append("\r\n");
        }
      }
    }
  }
}

LayoutEnd LayOut(const RawPieces& next, std::string* laid_out, const LaidOutPieces& take) {
  DigitLayout layout;
  while (!layout.ended()) {
    const char* data = nullptr;
    std::size_t size = 0;
    if (!next(&data, &size)) return LayoutEnd::kNotRead;
    if (size == 0) return LayoutEnd::kCut;
    laid_out->clear();
    layout.Feed(data, size, laid_out);
    if (!take(*laid_out)) return LayoutEnd::kNotTaken;
  }
  return LayoutEnd::kEnded;
}

}  // namespace tesmora
