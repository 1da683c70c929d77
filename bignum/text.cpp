// Decimal text of BigNums in radix 10^D (1 <= D <= 9).
//
// The reader accepts any NUL-terminated bytes: it never looks past the NUL,
// and its exponent arithmetic is done in 64 bits and saturates, so no text can
// wrap the exponent word.  The writer forms the decimal exponent in 64 bits.
#include "bignum/text.h"

#include <cstdint>
#include <cstring>

namespace tesmora {

namespace {

bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }

// The white space that "%d" skips before its number.
bool IsFormatSpace(unsigned char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Reads an integer the way "%d" does (white space, optional sign, at least
// one digit) into *value; false if there is none.  The magnitude saturates at
// 10^17, far beyond any exponent that a BigNum can hold.
bool ReadExponent(const unsigned char* p, std::int64_t* value) {
  constexpr std::int64_t kLimit = 100000000000000000;
  while (IsFormatSpace(*p)) ++p;
  bool negative = false;
  if (*p == '-' || *p == '+') {
    negative = *p == '-';
    ++p;
  }
  if (!IsDigit(*p)) return false;
  std::int64_t v = 0;
  for (; IsDigit(*p); ++p) {
    v = v * 10 + (*p - '0');
    if (v > kLimit) v = kLimit;  // so 10 * v + 9 always fits 64 bits
  }
  *value = negative ? -v : v;
  return true;
}

// Writes the D decimal digits of w with leading zeros; returns the end.
char* WriteWord(int D, BigWord w, char* p) {
  // Words are 0 .. 10^D - 1; anything else still yields D digits.
  std::uint32_t v = static_cast<std::uint32_t>(w);
  for (int i = D - 1; i >= 0; --i) {
    p[i] = static_cast<char>('0' + v % 10);
    v /= 10;
  }
  return p + D;
}

// Decimal characters of v as "%d" writes them; returns the count.
int FormatInt(std::int64_t v, char* p) {
  char digits[24];
  int k = 0;
  std::uint64_t u = v < 0 ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
  do {
    digits[k++] = static_cast<char>('0' + u % 10);
    u /= 10;
  } while (u != 0);
  int len = 0;
  if (v < 0) p[len++] = '-';
  while (k > 0) p[len++] = digits[--k];
  return len;
}

}  // namespace

void BigToText(int count, int D, const BigWord* x, char* text) {
  char* p = text;
  if (x[0] < 0) *p++ = '-';
  // The lead word's digits go one place to the right, behind a reserved
  // place that receives its first non-zero digit; the point follows it.
  WriteWord(D, x[2], p + 1);
  int first = D;  // 1-based position of the first non-zero digit
  for (int i = 1; i <= D; ++i) {
    if (p[i] != '0') {
      first = i;
      break;
    }
  }
  p[0] = p[first];
  p[1] = '.';
  std::memmove(p + 2, p + first + 1, static_cast<std::size_t>(D - first));
  p += 2 + (D - first);
  for (int i = 1; i < count; ++i) p = WriteWord(D, x[2 + i], p);

  const std::int64_t exponent = static_cast<std::int64_t>(D) * x[1] + (D - first);
  char exp_text[24];
  const int exp_len = FormatInt(exponent, exp_text);
  // The buffer holds D * count + 15 bytes, enough for every exponent of up to
  // 11 characters.  Only for D >= 5, a negative number, a lead word of D
  // digits and an exponent word near its lowest value does the exponent take
  // 12; then the last mantissa digit gives way to it instead of the text
  // running past the buffer.
  const std::ptrdiff_t room = static_cast<std::ptrdiff_t>(D) * count + 15;
  if ((p - text) + 1 + exp_len + 1 > room) --p;
  *p++ = 'e';
  std::memcpy(p, exp_text, static_cast<std::size_t>(exp_len));
  p[exp_len] = '\0';
}

void BigFromText(int n, int D, const char* text, BigWord* out) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
  while (*p == ' ') ++p;
  int sign = 1;
  if (*p == '-') {
    sign = -1;
    ++p;
  } else if (*p == '+') {
    ++p;
  }
  while (*p == ' ' || *p == '0') ++p;

  // The first exponent letter anywhere in the rest of the text counts.
  std::int64_t e10 = 0;
  for (const unsigned char* q = p; *q != '\0'; ++q) {
    if (*q == 'e' || *q == 'E' || *q == 'd' || *q == 'D') {
      if (!ReadExponent(q + 1, &e10)) e10 = 0;
      break;
    }
  }

  // e10 becomes the decimal exponent of the first significant digit.
  const unsigned char* start = p;
  if (*p == '.') {
    // Zeros after the point only move the first significant digit down.
    // Later points are passed like spaces here as well: stopping at one
    // would leave leading zeros in the mantissa and a zero lead word.
    --e10;
    ++p;
    for (; *p == '0' || *p == ' ' || *p == '.'; ++p) {
      if (*p == '0') --e10;
    }
    start = p;
  } else if (*p != '\0') {
    for (const unsigned char* q = p + 1; IsDigit(*q) || *q == ' '; ++q) {
      if (*q != ' ') ++e10;
    }
  }

  // Exponents beyond the exponent word's range saturate: the first
  // significant digit goes to the top decimal place of the largest exponent
  // word, or to the bottom decimal place of the smallest.
  const std::int64_t lowest = static_cast<std::int64_t>(D) * INT32_MIN;
  const std::int64_t highest = static_cast<std::int64_t>(D) * INT32_MAX + (D - 1);
  if (e10 < lowest) e10 = lowest;
  if (e10 > highest) e10 = highest;
  std::int64_t word_exp = e10 / D;
  if (word_exp * D > e10) --word_exp;  // floor for negative e10
  const int r = static_cast<int>(e10 - word_exp * D);

  BigWord* d = out + 2;
  int stored = 0;
  int want = r + 1;  // digits of the word being built
  int have = 0;
  BigWord word = 0;
  for (const unsigned char* q = start; stored < n; ++q) {
    const unsigned char c = *q;
    if (c == '.' || c == ' ') continue;
    if (!IsDigit(c)) break;
    word = word * 10 + (c - '0');
    if (++have == want) {
      d[stored++] = word;
      word = 0;
      have = 0;
      want = D;
    }
  }
  if (have > 0 && stored < n) {
    for (; have < want; ++have) word *= 10;
    d[stored++] = word;
  }
  for (; stored < n; ++stored) d[stored] = 0;

  if (n < 1 || d[0] == 0) {
    // The zero form, whatever the later words hold.
    out[0] = 0;
    out[1] = 0;
    for (int i = 0; i < n; ++i) d[i] = 0;
  } else {
    out[0] = sign;
    out[1] = static_cast<BigWord>(word_exp);
  }
}

}  // namespace tesmora
