// The layout in pieces: what the output writes and the self-check hashes.
#include "run/digit_layout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <string>

namespace tesmora {

namespace {

// Raw text of count decimals (a repeating pattern), as BigToText ends it.
std::string RawText(std::size_t count) {
  std::string text = "3.";
  for (std::size_t i = 0; i < count; ++i) text += static_cast<char>('0' + (i * 7 + 1) % 10);
  return text + "e0";
}

// The raw text given in pieces of at most kLayoutPiece bytes, from at on.
RawPieces PiecesOf(const std::string& text, std::size_t* at) {
  return [&text, at](const char** data, std::size_t* size) {
    *size = std::min(kLayoutPiece, text.size() - *at);
    *data = text.data() + *at;
    *at += *size;
    return true;
  };
}

TEST(LayOutTest, PiecesGiveTheSameBytesAsTheWholeText) {
  // Shorter than a piece, and across several pieces with a partial last one.
  for (std::size_t decimals : {std::size_t{1234}, 3 * kLayoutPiece + 4321}) {
    SCOPED_TRACE(decimals);
    const std::string text = RawText(decimals);
    std::string whole;
    DigitLayout layout;
    layout.Feed(text.data(), text.size(), &whole);
    std::size_t at = 0;
    std::string scratch, out;
    int pieces = 0;
    EXPECT_EQ(LayOut(PiecesOf(text, &at), &scratch,
                     [&](const std::string& laid_out) {
                       EXPECT_LE(laid_out.size(), 2 * kLayoutPiece);
                       out += laid_out;
                       ++pieces;
                       return true;
                     }),
              LayoutEnd::kEnded);
    EXPECT_EQ(out, whole);
    EXPECT_EQ(pieces, static_cast<int>((text.size() - 2) / kLayoutPiece + 1));
    EXPECT_EQ(at, text.size());  // the piece with the letter e was the last read
  }
}

TEST(LayOutTest, TellsWhyItStopped) {
  const std::string cut = "3.1415926535";  // no letter e
  std::size_t at = 0;
  std::string scratch;
  const auto take_all = [](const std::string&) { return true; };
  EXPECT_EQ(LayOut(PiecesOf(cut, &at), &scratch, take_all), LayoutEnd::kCut);

  const auto unreadable = [](const char**, std::size_t*) { return false; };
  EXPECT_EQ(LayOut(unreadable, &scratch, take_all), LayoutEnd::kNotRead);

  const std::string text = RawText(2 * kLayoutPiece);
  at = 0;
  int taken = 0;
  EXPECT_EQ(LayOut(PiecesOf(text, &at), &scratch,
                   [&taken](const std::string&) { return ++taken < 2; }),
            LayoutEnd::kNotTaken);
  EXPECT_EQ(taken, 2);
  EXPECT_EQ(at, 2 * kLayoutPiece);  // nothing read after the refused piece
}

}  // namespace

}  // namespace tesmora
