#include "app/records.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "app/window.h"

namespace {

constexpr char kFileName[] = "kiroku.dat";

// The white space that the C library's "%d" skips in the "C" locale.
bool IsSpace(int c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}
bool IsDigit(int c) { return c >= '0' && c <= '9'; }

// One "%d" conversion of formatted input: skips white space, then takes an
// optional sign and decimal digits, leaving the first other character unread.
// A read that finds no number leaves *h as it was (a sign without digits is
// consumed, as the C library does).  A number that does not fit in 32 bits
// stores -1.  Meeting the end of the file sets the stream's end-of-file flag.
void ReadDecimal(std::FILE* file, std::int32_t* h) {
  int c;
  do {
    c = std::getc(file);
  } while (c != EOF && IsSpace(c));
  bool negative = false;
  if (c == '+' || c == '-') {
    negative = c == '-';
    c = std::getc(file);
  }
  if (c == EOF) return;
  if (!IsDigit(c)) {
    std::ungetc(c, file);
    return;
  }
  // Magnitude up to 2^31, enough to tell every 32-bit value; beyond it the
  // digits are still consumed but only "too large" is remembered.
  constexpr std::int64_t kLimit = std::int64_t{1} << 31;
  std::int64_t magnitude = 0;
  bool too_large = false;
  for (; c != EOF && IsDigit(c); c = std::getc(file)) {
    if (!too_large) {
      magnitude = magnitude * 10 + (c - '0');
      if (magnitude > kLimit) too_large = true;
    }
  }
  if (c != EOF) std::ungetc(c, file);
  const std::int64_t value = negative ? -magnitude : magnitude;
  if (too_large || value > INT32_MAX || value < INT32_MIN) {
    *h = -1;
  } else {
    *h = static_cast<std::int32_t>(value);
  }
}

std::string Reason(int error) { return std::strerror(error); }

void ReportWriteFailure(Window& window, int error) {
  window.ReportProblem(std::string(kFileName) + " を書き込めませんでした。（" + Reason(error) + "）");
}

// Writes all of text to fd; false with errno set when a write fails.
bool WriteAll(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t got = ::write(fd, text.data() + done, text.size() - done);
    if (got < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<std::size_t>(got);
  }
  return true;
}

}  // namespace

BestTimes LoadBestTimes(Window& window) {
  BestTimes best;
  best.fill(-1);

  std::FILE* file = std::fopen(kFileName, "rb");
  if (file == nullptr) {
    const int error = errno;
    if (error == ENOENT) {
      SaveBestTimes(best, window);
    } else {
      // The file is there but cannot be read: leave it alone rather than
      // overwrite times that may still be good.
      window.ReportProblem(std::string(kFileName) + " を読めませんでした。（" + Reason(error) + "）");
    }
    return best;
  }

  // One holder serves every read, so a read that finds no number repeats the
  // value before it.  Reading stops once the end of the file has been met.
  std::int32_t h = -1;
  int i = 0;
  for (; i < kChoiceCount; ++i) {
    ReadDecimal(file, &h);
    if (h < -1 || h > kMaxBestTime) h = -1;
    best[i] = h;
    if (std::feof(file)) break;
  }
  const bool read_failed = std::ferror(file) != 0;
  const int read_error = errno;
  std::fclose(file);
  if (read_failed) {
    window.ReportProblem(std::string(kFileName) + " を読めませんでした。（" + Reason(read_error) + "）");
    return best;
  }

  // The end of the file came during one of the first twelve reads: the file
  // is too short to hold the records and starts afresh.
  if (i < kChoiceCount - 1) {
    best.fill(-1);
    SaveBestTimes(best, window);
  }
  return best;
}

bool SaveBestTimes(const BestTimes& best, Window& window) {
  std::string text;
  for (std::int32_t entry : best) {
    text += std::to_string(entry);
    text += "\r\n";
  }

  // The new file is written beside the old one and renamed over it only when
  // complete, so a crash or a full disk never leaves a half-written file.
  std::string temp;
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    temp = std::string(kFileName) + "." + std::to_string(::getpid()) + "." +
           std::to_string(attempt) + ".tmp";
    fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) {
    ReportWriteFailure(window, errno);
    return false;
  }

  struct stat old;
  if (::stat(kFileName, &old) == 0 && S_ISREG(old.st_mode)) {
    ::fchmod(fd, old.st_mode & 07777);  // keep the permissions the user gave it
  }

  int error = 0;
  if (!WriteAll(fd, text)) {
    error = errno;
  } else if (::fsync(fd) != 0 && errno != EINVAL && errno != ENOTSUP) {
    error = errno;  // a file system that cannot sync at all is no failure
  }
  if (::close(fd) != 0 && error == 0) error = errno;
  if (error == 0 && std::rename(temp.c_str(), kFileName) != 0) error = errno;
  if (error != 0) {
    ::unlink(temp.c_str());
    ReportWriteFailure(window, error);
    return false;
  }
  return true;
}

void OfferBestTime(BestTimes* best, int choice, std::int32_t t, Window& window) {
  // A time outside 0 .. 35999999 would be stored but load back as "none"
  // (a negative one from a clock set back would even replace a good record).
  if (choice < 0 || choice >= kChoiceCount || t < 0 || t > kMaxBestTime) return;
  std::int32_t& entry = (*best)[choice];
  if (entry != -1 && entry <= t) return;
  entry = t;
  SaveBestTimes(*best, window);
}
