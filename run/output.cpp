// The result output: pi from the iteration becomes the raw decimal text
// "pai.dat", the grouped digit file "pi.dat", a completion line, a line of the
// log "pi.log" and an offer to the records.  Every line end written is CR LF.
//
// Files are checked at every step.  "pi.dat" is written beside itself under a
// name no one can guess and renamed over the old file only after a clean
// close, and "pai.dat" never outlives the stage, not even a terminating
// signal.  Every file is created exclusively; nothing is written through a
// symbolic link, and "pi.log" is appended to only when it is a regular file.
// Any failure ends the run with a warning box naming the file and the
// system's reason; the time is then neither logged nor offered to the
// records.  So do digits that fail the run's checks (the round-off watch, the
// known digest): they are kept beside "pi.dat" under another name, and the
// warning says which check failed.
#include "run/output.h"

#include <fcntl.h>
#include <iconv.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include "app/files.h"
#include "app/platform.h"
#include "app/records.h"
#include "app/window.h"
#include "bignum/text.h"
#include "run/digest.h"
#include "run/digit_layout.h"
#include "run/output_internal.h"
#include "run/plan.h"
#include "run/self_check.h"

namespace tesmora {

namespace {

constexpr char kRawFile[] = "pai.dat";
constexpr char kDigitFile[] = "pi.dat";
constexpr char kLogFile[] = "pi.log";

// The decimals of pi at positions 4L - 11 to 4L, as three words per choice.
constexpr BigWord kTailWords[kChoiceCount][3] = {
    {6659, 3583, 8758}, {3722, 9309, 6161}, {9094, 7272, 1073}, {1781, 2267, 8581},
    {5246, 8747, 1869}, {515, 5176, 1653},  {5916, 3742, 9204}, {3236, 6431, 2379},
    {1406, 3831, 1120}, {2163, 4042, 5119}, {1552, 7318, 8571}, {9052, 2609, 7306},
    {8962, 2340, 9803},
};

// "<file><what>（<system's reason>）", the text of a warning box.
std::string Problem(const char* file, const char* what, int err) {
  return std::string(file) + what + "（" + std::strerror(err) + "）";
}

// Closes f; false with errno kept when buffered data could not be written.
bool Close(std::FILE* f) { return std::fclose(f) == 0; }

// A stream on an open descriptor; nullptr (the descriptor closed, errno set)
// when the stream cannot be had.
std::FILE* Stream(int fd, const char* mode) {
  std::FILE* f = ::fdopen(fd, mode);
  if (f == nullptr) {
    const int err = errno;
    ::close(fd);
    errno = err;
  }
  return f;
}

void RemoveRawFile() {
  ::unlink(kRawFile);
  ForgetOnSignal(SignalSlot::kRaw);
}

}  // namespace

bool CheckResultFiles(std::string* problem) {
  struct stat st {};
  if (::lstat(kRawFile, &st) == 0 && !S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode)) {
    *problem = OpenProblem(kRawFile, "を作成できませんでした。", NotRegular(st.st_mode));
    return false;
  }
  if (::lstat(kDigitFile, &st) == 0 && S_ISDIR(st.st_mode)) {
    *problem = Problem(kDigitFile, "を置き換えられませんでした。", EISDIR);
    return false;
  }
  if (::lstat(kLogFile, &st) == 0 && !S_ISREG(st.st_mode)) {
    *problem = OpenProblem(kLogFile, "を開けませんでした。", NotRegular(st.st_mode));
    return false;
  }
  return true;
}

void PatchTailWords(int n, int choice, BigWord* x) {
  x[n - 2] = kTailWords[choice][0];
  x[n - 1] = kTailWords[choice][1];
  x[n] = kTailWords[choice][2];
}

bool Utf8ToCp932(const std::string& utf8, std::string* cp932) {
  iconv_t cd = iconv_open("CP932", "UTF-8");
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  std::string out(utf8.size() * 2 + 16, '\0');  // never longer than the UTF-8 text
  char* in_ptr = const_cast<char*>(utf8.data());
  std::size_t in_left = utf8.size();
  char* out_ptr = out.data();
  std::size_t out_left = out.size();
  const std::size_t r = iconv(cd, &in_ptr, &in_left, &out_ptr, &out_left);
  const int err = errno;
  iconv_close(cd);
  if (r == static_cast<std::size_t>(-1) || in_left != 0) {
    errno = err != 0 ? err : EILSEQ;
    return false;
  }
  out.resize(out.size() - out_left);
  *cp932 = std::move(out);
  return true;
}

std::string LogLine(std::int64_t digits, std::int32_t e, const std::string& date) {
  const int hours = e / 3600;
  const int minutes = e % 3600 / 60;
  const int seconds = e % 60;
  char buf[96];
  std::string line;
  std::snprintf(buf, sizeof buf, "%8d桁を", static_cast<int>(digits));
  line += buf;
  std::snprintf(buf, sizeof buf, "%2d時間", hours);
  line += buf;
  std::snprintf(buf, sizeof buf, minutes < 10 ? " 0%d分" : " %2d分", minutes);
  line += buf;
  std::snprintf(buf, sizeof buf, seconds < 10 ? " 0%d秒" : " %2d秒", seconds);
  line += buf;
  line += "で計算しました。日時 ";
  // The date text ends with the line feed that ends the line.
  if (!date.empty() && date.back() == '\n') {
    line.append(date, 0, date.size() - 1);
  } else {
    line += date;
  }
  line += "\r\n";
  return line;
}

bool WriteRawFile(const char* text, std::string* problem) {
  const int fd = CreateFreshFile(kRawFile, SignalSlot::kRaw, problem);
  if (fd < 0) return false;
  std::FILE* f = Stream(fd, "wb");
  if (f == nullptr) {
    *problem = Problem(kRawFile, "を作成できませんでした。", errno);
    RemoveRawFile();
    return false;
  }
  const std::size_t size = std::strlen(text);
  bool ok = std::fwrite(text, 1, size, f) == size && std::fwrite("\r\n", 1, 2, f) == 2 &&
            std::fflush(f) == 0;
  int err = errno;
  if (!Close(f) && ok) {
    ok = false;
    err = errno;
  }
  if (!ok) {
    *problem = Problem(kRawFile, "に書き込めませんでした。", err);
    RemoveRawFile();
  }
  return ok;
}

bool CopyToDigitFile(const std::string& known_digest, bool trusted, std::string* problem,
                     DigitFileResult* result) {
  OpenedFile raw = OpenRegularFile(kRawFile, O_RDONLY);
  std::FILE* in = raw.ok() ? Stream(raw.fd, "rb") : nullptr;
  if (in == nullptr) {
    if (raw.ok()) raw.error = errno;
    *problem = OpenProblem(kRawFile, "を開けませんでした。", raw);
    RemoveRawFile();
    return false;
  }
  char temp[kTempNameSize];
  const int temp_fd = CreateTemporaryFile(kDigitFile, SignalSlot::kDigits, temp);
  std::FILE* out = nullptr;
  if (temp_fd >= 0) {
    out = Stream(temp_fd, "wb");
    if (out == nullptr) {
      const int err = errno;
      ::unlink(temp);
      ForgetOnSignal(SignalSlot::kDigits);
      errno = err;
    }
  }
  if (out == nullptr) {
    *problem = Problem(kDigitFile, "を作成できませんでした。", errno);
    std::fclose(in);
    RemoveRawFile();
    return false;
  }
  // The raw text in pieces, each laid out, hashed and written as it comes.
  constexpr std::size_t kPiece = 1 << 16;
  char piece[kPiece];
  std::string laid_out;
  laid_out.reserve(2 * kPiece);
  DigitLayout layout;
  Sha256 sha;
  bool written = true;
  std::size_t got;
  while (!layout.ended() && (got = std::fread(piece, 1, kPiece, in)) > 0) {
    laid_out.clear();
    layout.Feed(piece, got, &laid_out);
    sha.Update(laid_out.data(), laid_out.size());
    if (std::fwrite(laid_out.data(), 1, laid_out.size(), out) != laid_out.size()) {
      written = false;
      break;
    }
  }
  int err = errno;
  bool ok = true;
  if (!written) {
    *problem = Problem(kDigitFile, "に書き込めませんでした。", err);
    ok = false;
  } else if (std::ferror(in)) {
    *problem = Problem(kRawFile, "を読み込めませんでした。", err);
    ok = false;
  } else if (!layout.ended()) {
    *problem = std::string(kRawFile) + "が途中で切れています。（文字eがありません）";
    ok = false;
  }
  std::fclose(in);
  if (!Close(out) && ok) {
    *problem = Problem(kDigitFile, "に書き込めませんでした。", errno);
    ok = false;
  }
  if (::unlink(kRawFile) != 0 && ok) {
    *problem = Problem(kRawFile, "を削除できませんでした。", errno);
    ok = false;
  }
  ForgetOnSignal(SignalSlot::kRaw);
  // Digits that fail a check never replace "pi.dat"; they are kept beside it.
  result->digest = HexText(sha.Finish());
  result->placed = trusted && result->digest == known_digest;
  const char* destination = result->placed ? kDigitFile : kRejectedDigitFile;
  if (ok && std::rename(temp, destination) != 0) {
    *problem = Problem(destination, "を置き換えられませんでした。", errno);
    ok = false;
  }
  if (!ok) ::unlink(temp);
  ForgetOnSignal(SignalSlot::kDigits);
  return ok;
}

bool AppendLogLine(const std::string& line, std::string* problem) {
  OpenedFile log = OpenRegularFile(kLogFile, O_WRONLY | O_APPEND | O_CREAT);
  std::FILE* f = log.ok() ? Stream(log.fd, "ab") : nullptr;
  if (f == nullptr) {
    if (log.ok()) log.error = errno;
    *problem = OpenProblem(kLogFile, "を開けませんでした。", log);
    return false;
  }
  struct stat before {};
  const bool sized = fstat(fileno(f), &before) == 0 && S_ISREG(before.st_mode);
  bool ok = std::fwrite(line.data(), 1, line.size(), f) == line.size() && std::fflush(f) == 0;
  int err = errno;
  if (!ok && sized) {
    // Take back a part of the line that reached the file; the write's error
    // is the one reported.
    [[maybe_unused]] const int taken_back = ftruncate(fileno(f), before.st_size);
  }
  if (!Close(f) && ok) {
    ok = false;
    err = errno;
  }
  if (!ok) *problem = Problem(kLogFile, "に書き込めませんでした。", err);
  return ok;
}

bool WriteResult(Window& window, const Platform& platform, RunState* state) {
  RunState& s = *state;
  s.ReleaseSampleBuffers();
  const std::int32_t e = static_cast<std::int32_t>(platform.now() - s.start_time);
  const std::int64_t elapsed_ms = platform.monotonic_ms() - s.start_ms;
  PatchTailWords(s.n, s.choice, s.T.get());

  std::string problem;
  bool ok = true;
  {
    std::unique_ptr<char[]> text(new (std::nothrow) char[4 * static_cast<std::size_t>(s.n) + 32]);
    if (text == nullptr) {
      problem = "メモリが不足です。";
      ok = false;
    } else {
      BigToText(s.n - 1, kDigitsPerWord, s.T.get(), text.get());
      ok = WriteRawFile(text.get(), &problem);
    }
  }
  // The text buffer is gone; the numbers and tables follow.
  s.A.reset();
  s.T.reset();
  s.U.reset();
  s.P4.reset();
  s.Y2.reset();
  s.Y.reset();
  s.W1.reset();
  s.W2.reset();
  s.trig_table.reset();
  s.index_table.reset();

  // The digits replace "pi.dat" only when both checks pass.
  const std::string known = KnownPiDatDigest(s.choice);
  DigitFileResult digits;
  if (ok) ok = CopyToDigitFile(known, s.roundoff_stage.empty(), &problem, &digits);
  if (!ok) {
    window.ShowMessageBox(problem, BoxKind::kWarning);
    return false;
  }
  if (!digits.placed) {
    window.ShowMessageBox(CheckFailureText(s, digits.digest == known, kRejectedDigitFile),
                          BoxKind::kWarning);
    return false;
  }

  const ElapsedText t = FormatElapsed(e);
  char head[32];
  std::snprintf(head, sizeof head, "%4d", t.hours);
  window.AppendLine(std::string(head) + "時間 " + t.minutes + "分 " + t.seconds +
                    "秒  計算結果をpi.datに出力しました。");
  window.AppendLine(VerdictLine(elapsed_ms));

  const std::string date = platform.date_text(platform.now());
  std::string line;
  if (!Utf8ToCp932(LogLine(s.digits, e, date), &line)) {
    window.ShowMessageBox(Problem(kLogFile, "に書き込めませんでした。", errno), BoxKind::kWarning);
    return false;
  }
  if (!AppendLogLine(line, &problem)) {
    window.ShowMessageBox(problem, BoxKind::kWarning);
    return false;
  }
  if (!OfferBestTime(&s.best, s.choice, e, &problem)) {
    window.ShowMessageBox(problem, BoxKind::kWarning);
    return false;
  }
  window.ShowMessageBox("計算が終了しました。", BoxKind::kPlain);
  return true;
}

}  // namespace tesmora
