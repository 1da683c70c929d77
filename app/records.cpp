#include "app/records.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "app/files.h"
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

std::string WriteProblem(const std::string& reason) {
  return std::string(kFileName) + " を書き込めませんでした。（" + reason + "）";
}
std::string NotRegular(mode_t mode) {
  return std::string(kFileName) + " は通常のファイルではありません。（" + FileKindName(mode) + "）";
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

enum class ReadOutcome { kMissing, kRead, kUnusable };

// Reads the file by the loading rules into *best.  *too_short: the end of the
// file came during one of the first twelve reads.  kUnusable (with the reason
// in *problem) when the file is there but cannot be read or is no regular
// file; it must then never be replaced.
ReadOutcome ReadRecords(BestTimes* best, bool* too_short, std::string* problem) {
  best->fill(-1);
  *too_short = false;
  const OpenedFile opened = OpenRegularFile(kFileName, O_RDONLY);
  if (!opened.ok()) {
    if (opened.other != 0 || opened.error == EISDIR) {
      *problem = NotRegular(opened.other != 0 ? opened.other : S_IFDIR);
      return ReadOutcome::kUnusable;
    }
    if (opened.error == ENOENT) return ReadOutcome::kMissing;
    *problem = std::string(kFileName) + " を読めませんでした。（" + Reason(opened.error) + "）";
    return ReadOutcome::kUnusable;
  }
  std::FILE* file = ::fdopen(opened.fd, "rb");
  if (file == nullptr) {
    *problem = std::string(kFileName) + " を読めませんでした。（" + Reason(errno) + "）";
    ::close(opened.fd);
    return ReadOutcome::kUnusable;
  }

  // One holder serves every read, so a read that finds no number repeats the
  // value before it.  Reading stops once the end of the file has been met.
  std::int32_t h = -1;
  int i = 0;
  for (; i < kChoiceCount; ++i) {
    ReadDecimal(file, &h);
    if (h < -1 || h > kMaxBestTime) h = -1;
    (*best)[i] = h;
    if (std::feof(file)) break;
  }
  const bool read_failed = std::ferror(file) != 0;
  const int read_error = errno;
  std::fclose(file);
  if (read_failed) {
    *problem = std::string(kFileName) + " を読めませんでした。（" + Reason(read_error) + "）";
    return ReadOutcome::kUnusable;
  }
  *too_short = i < kChoiceCount - 1;
  return ReadOutcome::kRead;
}

// Replaces the file (temporary file beside it, renamed over it), unless the
// file there is no regular file or is read-only.
bool WriteRecords(const BestTimes& best, std::string* problem) {
  struct stat old {};
  const bool exists = ::lstat(kFileName, &old) == 0;
  if (!exists && errno != ENOENT) {
    *problem = WriteProblem(Reason(errno));
    return false;
  }
  if (exists) {
    if (!S_ISREG(old.st_mode)) {
      *problem = NotRegular(old.st_mode);
      return false;
    }
    // A file the user made read-only stays as it is, whoever runs the program.
    if ((old.st_mode & 0222) == 0) {
      *problem = WriteProblem("読み取り専用のファイルです");
      return false;
    }
    if (::access(kFileName, W_OK) != 0) {
      *problem = WriteProblem(Reason(errno));
      return false;
    }
  }

  std::string text;
  for (std::int32_t entry : best) {
    text += std::to_string(entry);
    text += "\r\n";
  }

  // The new file is written beside the old one and renamed over it only when
  // complete, so a crash or a full disk never leaves a half-written file.
  char temp[kTempNameSize];
  const int fd = CreateTemporaryFile(kFileName, SignalSlot::kRecords, temp);
  if (fd < 0) {
    *problem = WriteProblem(Reason(errno));
    return false;
  }
  if (exists) ::fchmod(fd, old.st_mode & 07777);  // keep the permissions the user gave it

  int error = 0;
  if (!WriteAll(fd, text)) {
    error = errno;
  } else if (::fsync(fd) != 0 && errno != EINVAL && errno != ENOTSUP) {
    error = errno;  // a file system that cannot sync at all is no failure
  }
  if (::close(fd) != 0 && error == 0) error = errno;
  if (error == 0 && std::rename(temp, kFileName) != 0) error = errno;
  if (error != 0) ::unlink(temp);
  ForgetOnSignal(SignalSlot::kRecords);
  if (error != 0) {
    *problem = WriteProblem(Reason(error));
    return false;
  }
  return true;
}

}  // namespace

BestTimes LoadBestTimes(Window& window) {
  BestTimes best;
  bool too_short = false;
  std::string problem;
  switch (ReadRecords(&best, &too_short, &problem)) {
    case ReadOutcome::kUnusable:
      // Leave it alone rather than overwrite times that may still be good.
      window.ReportProblem(problem);
      break;
    case ReadOutcome::kMissing:
      SaveBestTimes(best, window);
      break;
    case ReadOutcome::kRead:
      // Too short to hold the records: the file starts afresh.
      if (too_short) {
        best.fill(-1);
        SaveBestTimes(best, window);
      }
      break;
  }
  return best;
}

bool SaveBestTimes(const BestTimes& best, Window& window) {
  std::string problem;
  if (WriteRecords(best, &problem)) return true;
  window.ReportProblem(problem);
  return false;
}

bool OfferBestTime(BestTimes* best, int choice, std::int32_t t, std::string* problem) {
  // A time outside 0 .. 35999999 would be stored but load back as "none"
  // (a negative one from a clock set back would even replace a good record).
  if (choice < 0 || choice >= kChoiceCount || t < 0 || t > kMaxBestTime) return true;
  if ((*best)[choice] != -1 && (*best)[choice] <= t) return true;

  // The file as it is now, so that only this choice's entry changes.
  BestTimes current;
  bool too_short = false;
  switch (ReadRecords(&current, &too_short, problem)) {
    case ReadOutcome::kUnusable:
      (*best)[choice] = t;
      return false;
    case ReadOutcome::kMissing:
      current = *best;  // gone since the run began: the entries loaded then
      break;
    case ReadOutcome::kRead:
      if (too_short) current.fill(-1);
      break;
  }
  if (current[choice] != -1 && current[choice] <= t) {
    *best = current;
    return true;
  }
  current[choice] = t;
  *best = current;
  return WriteRecords(current, problem);
}
