// The result output: pi from the iteration becomes the raw decimal text
// "pai.dat", the grouped digit file "pi.dat", a completion line, a line of the
// log "pi.log" and an offer of the time to the records.  Every line end written is CR LF.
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
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <new>
#include <utility>

#include "bignum/text.h"
#include "host/files.h"
#include "host/platform.h"
#include "host/texts.h"
#include "host/window.h"
#include "run/digest.h"
#include "run/directory.h"
#include "run/digit_layout.h"
#include "run/log_line.h"
#include "run/output_internal.h"
#include "run/plan.h"
#include "run/self_check.h"
#include "run/tail_words.h"

namespace tesmora {

namespace {

constexpr char kRawFile[] = "pai.dat";
constexpr const char* kDigitFile = kDigitFileName;
constexpr char kLogFile[] = "pi.log";

// sentence (a format taking the file's name and the system's reason) filled
// in: the text of a warning box.
std::string Problem(const char* file, const char* sentence, int err) {
  return Format(sentence, file, std::strerror(err));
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

namespace {

constexpr const char* kRecordsFile = kRecordsFileName;

// A file to be replaced by rename: only a regular file or a symbolic link.
bool CheckReplaceable(const char* name, std::string* problem) {
  struct stat st {};
  if (::lstat(name, &st) != 0 || S_ISREG(st.st_mode) || S_ISLNK(st.st_mode)) return true;
  *problem = S_ISDIR(st.st_mode)
                 ? Problem(name, Tr("%sを置き換えられませんでした。（%s）"), EISDIR)
                 : OpenProblem(name, Tr("%sを置き換えられませんでした。（%s）"), OpenedNotRegular(st.st_mode));
  return false;
}

// Another user's regular file under name can be replaced only by a file of
// the same owner.
bool CheckOwner(const char* name, SignalSlot slot, std::string* problem) {
  struct stat st {};
  if (::lstat(name, &st) != 0 || !S_ISREG(st.st_mode) || MayKeepOwner(name, slot, st)) return true;
  *problem = OtherUsersFile(name);
  return false;
}

std::string HardLinked(const char* name) {
  return Format(Tr("%sには別の名前（ハードリンク）もあるため、書き込みません。"), name);
}

}  // namespace

bool PrepareResultFiles(std::string* problem) {
  struct stat st {};
  if (::lstat(kRawFile, &st) == 0) {
    if (!S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode)) {
      *problem = OpenProblem(kRawFile, Tr("%sを作成できませんでした。（%s）"), OpenedNotRegular(st.st_mode));
      return false;
    }
    // Left by a run that was killed; removing it now shows that the output
    // can create it again.
    if (::unlink(kRawFile) != 0 && errno != ENOENT) {
      *problem = Problem(kRawFile, Tr("%sを削除できませんでした。（%s）"), errno);
      return false;
    }
  }
  if (!CheckReplaceable(kDigitFile, problem) || !CheckReplaceable(kRejectedDigitFile, problem)) {
    return false;
  }
  if (::lstat(kLogFile, &st) == 0) {
    const OpenedFile log = OpenRegularFile(kLogFile, O_WRONLY | O_APPEND);
    if (!log.ok()) {
      *problem = OpenProblem(kLogFile, Tr("%sを開けませんでした。（%s）"), log);
      return false;
    }
    struct stat opened {};
    const bool linked = ::fstat(log.fd, &opened) == 0 && opened.st_nlink > 1;
    ::close(log.fd);
    if (linked) {
      *problem = HardLinked(kLogFile);
      return false;
    }
  }
  return CheckOwner(kDigitFile, SignalSlot::kDigits, problem) &&
         CheckOwner(kRecordsFile, SignalSlot::kRecords, problem);
}

int WriteRawFile(const char* text, std::string* problem) {
  const int fd = CreateFreshFile(kRawFile, SignalSlot::kRaw, problem);
  if (fd < 0) return -1;
  const std::size_t size = std::strlen(text);
  int err = 0;
  for (const auto& [data, length] : {std::pair<const char*, std::size_t>{text, size},
                                     std::pair<const char*, std::size_t>{"\r\n", 2}}) {
    std::size_t done = 0;
    while (err == 0 && done < length) {
      const ssize_t got = ::write(fd, data + done, length - done);
      if (got < 0) {
        if (errno != EINTR) err = errno;
      } else {
        done += static_cast<std::size_t>(got);
      }
    }
  }
  if (err == 0 && ::lseek(fd, 0, SEEK_SET) != 0) err = errno;
  if (err != 0) {
    *problem = Problem(kRawFile, Tr("%sに書き込めませんでした。（%s）"), err);
    ::close(fd);
    RemoveRawFile();
    return -1;
  }
  return fd;
}

namespace {

// Feeds the SHA-256 with what the file open on fd holds, read back from its
// start in pieces through buffer; false with errno set when it cannot be read.
bool HashFileContents(int fd, char* buffer, std::size_t size, Sha256* sha) {
  off_t at = 0;
  for (;;) {
    const ssize_t got = ::pread(fd, buffer, size, at);
    if (got < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (got == 0) return true;
    sha->Update(buffer, static_cast<std::size_t>(got));
    at += got;
  }
}

}  // namespace

bool CopyToDigitFile(int raw_fd, const std::string& known_digest, bool trusted,
                     std::string* problem, DigitFileResult* result,
                     const std::function<void()>& before_placing) {
  // The scratch comes first: a run short of memory stops before any file is
  // made.  A laid-out piece is at most twice the raw one.
  constexpr std::size_t kPiece = 1 << 16;
  std::string laid_out;
  try {
    laid_out.reserve(2 * kPiece);
  } catch (const std::bad_alloc&) {
    *problem = Tr("メモリが不足です。");
    ::close(raw_fd);
    RemoveRawFile();
    return false;
  }
  std::FILE* in = Stream(raw_fd, "rb");
  if (in == nullptr) {
    *problem = Problem(kRawFile, Tr("%sを読み込めませんでした。（%s）"), errno);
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
    *problem = Problem(kDigitFile, Tr("%sを作成できませんでした。（%s）"), errno);
    std::fclose(in);
    RemoveRawFile();
    return false;
  }
  // The raw text in pieces, each laid out and written as it comes.
  char piece[kPiece];
  DigitLayout layout;
  bool written = true;
  std::size_t got;
  while (!layout.ended() && (got = std::fread(piece, 1, kPiece, in)) > 0) {
    laid_out.clear();
    layout.Feed(piece, got, &laid_out);
    if (std::fwrite(laid_out.data(), 1, laid_out.size(), out) != laid_out.size()) {
      written = false;
      break;
    }
  }
  int err = errno;
  bool ok = true;
  if (!written) {
    *problem = Problem(kDigitFile, Tr("%sに書き込めませんでした。（%s）"), err);
    ok = false;
  } else if (std::ferror(in)) {
    *problem = Problem(kRawFile, Tr("%sを読み込めませんでした。（%s）"), err);
    ok = false;
  } else if (!layout.ended()) {
    *problem = Format(Tr("%sが途中で切れています。（文字eがありません）"), kRawFile);
    ok = false;
  }
  std::fclose(in);
  // On the disk before anything is renamed, so that a power cut never
  // leaves an empty "pi.dat" where a good one was.
  if (ok && (std::fflush(out) != 0 || !SyncFile(fileno(out)))) {
    *problem = Problem(kDigitFile, Tr("%sに書き込めませんでした。（%s）"), errno);
    ok = false;
  }
  // The digest is of what the file holds, read back: a bit that flipped in
  // memory between the layout and the write shows as a wrong digest, never
  // as a wrong file that passed.
  Sha256 sha;
  if (ok && !HashFileContents(fileno(out), piece, kPiece, &sha)) {
    *problem = Problem(kDigitFile, Tr("%sを読み込めませんでした。（%s）"), errno);
    ok = false;
  }
  result->digest = HexText(sha.Finish());
  result->checked = ok;
  result->placed = ok && trusted && result->digest == known_digest;
  // Digits that fail a check never replace "pi.dat"; they are kept beside it.
  const char* destination = result->placed ? kDigitFile : kRejectedDigitFile;
  if (ok) {
    struct stat old {};
    if (::lstat(destination, &old) == 0) {
      if (S_ISREG(old.st_mode)) {
        if (!KeepOwnerAndMode(fileno(out), old)) {
          *problem = OtherUsersFile(destination);
          ok = false;
        }
      } else if (!S_ISLNK(old.st_mode)) {
        // Only a regular file or a link is replaced; a FIFO, a device or a
        // directory stays.
        *problem = S_ISDIR(old.st_mode)
                       ? Problem(destination, Tr("%sを置き換えられませんでした。（%s）"), EISDIR)
                       : OpenProblem(destination, Tr("%sを置き換えられませんでした。（%s）"),
                                     OpenedNotRegular(old.st_mode));
        ok = false;
      }
    }
  }
  const bool closed = Close(out);
  if (!closed && ok) {
    *problem = Problem(kDigitFile, Tr("%sに書き込めませんでした。（%s）"), errno);
    ok = false;
    result->checked = false;
    result->placed = false;
  }
  if (::unlink(kRawFile) != 0 && ok) {
    *problem = Problem(kRawFile, Tr("%sを削除できませんでした。（%s）"), errno);
    ok = false;
  }
  ForgetOnSignal(SignalSlot::kRaw);
  if (ok && result->placed && before_placing) before_placing();
  if (ok && std::rename(temp, destination) != 0) {
    *problem = Problem(destination, Tr("%sを置き換えられませんでした。（%s）"), errno);
    ok = false;
  }
  if (!ok) ::unlink(temp);
  ForgetOnSignal(SignalSlot::kDigits);
  if (ok && !SyncDirectory()) {
    *problem = Problem(destination, Tr("%sに書き込めませんでした。（%s）"), errno);
    ok = false;
  }
  return ok;
}

bool AppendLogLine(const std::string& line, std::string* problem) {
  // Opened for reading too, to see how the log ends; a log that may only be
  // written is appended to without that look.
  OpenedFile log = OpenRegularFile(kLogFile, O_RDWR | O_APPEND | O_CREAT);
  bool readable = true;
  if (!log.ok() && log.other == 0 && log.error == EACCES) {
    log = OpenRegularFile(kLogFile, O_WRONLY | O_APPEND | O_CREAT);
    readable = false;
  }
  if (!log.ok()) {
    *problem = OpenProblem(kLogFile, Tr("%sを開けませんでした。（%s）"), log);
    return false;
  }
  const int fd = log.fd;
  struct stat before {};
  if (::fstat(fd, &before) != 0) {
    *problem = Problem(kLogFile, Tr("%sを開けませんでした。（%s）"), errno);
    ::close(fd);
    return false;
  }
  // A second name of the same file may lie outside the directory: the run's
  // line is not written there.
  if (before.st_nlink > 1) {
    *problem = HardLinked(kLogFile);
    ::close(fd);
    return false;
  }
  // A last line without its line end (cut off by someone else) gets one, so
  // that this run's line is a line of its own.
  std::string text;
  if (readable && before.st_size > 0) {
    char last = '\n';
    if (::pread(fd, &last, 1, before.st_size - 1) == 1 && last != '\n') {
      text = last == '\r' ? "\n" : "\r\n";
    }
  }
  text += line;
  std::size_t done = 0;
  int err = 0;
  while (done < text.size()) {
    const ssize_t got = ::write(fd, text.data() + done, text.size() - done);
    if (got < 0) {
      if (errno == EINTR) continue;
      err = errno;
      break;
    }
    done += static_cast<std::size_t>(got);
  }
  // The line is on the disk before the run calls itself logged.
  if (err == 0 && !SyncFile(fd)) err = errno;
  // Take back a part of the line that reached the file.
  if (err != 0 && done > 0) {
    [[maybe_unused]] const int taken_back = ::ftruncate(fd, before.st_size);
  }
  if (::close(fd) != 0 && err == 0) err = errno;
  if (err != 0) {
    *problem = Problem(kLogFile, Tr("%sに書き込めませんでした。（%s）"), err);
    return false;
  }
  return true;
}

bool WriteResult(Window& window, const Platform& platform, RunState* state,
                 const OfferTime& offer_time) {
  RunState& s = *state;
  s.ReleaseSampleBuffers();
  // One reading serves the completion line, the verdict, the log and the
  // records: the whole seconds are the milliseconds cut down.
  const std::int64_t elapsed_ms = platform.monotonic_ms() - s.start_ms;
  const std::int32_t e = WholeSeconds(elapsed_ms);
  s.elapsed_ms = elapsed_ms;
  PatchTailWords(s.n, s.choice, s.T.get());

  std::string problem;
  bool ok = true;
  int raw_fd = -1;
  {
    std::unique_ptr<char[]> text(new (std::nothrow) char[TextBytes(s.n)]);
    if (text == nullptr) {
      problem = Tr("メモリが不足です。");
      ok = false;
    } else {
      BigToText(s.n - 1, kDigitsPerWord, s.T.get(), text.get());
      raw_fd = WriteRawFile(text.get(), &problem);
      ok = raw_fd >= 0;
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

  // The digits replace "pi.dat" only when both checks pass.  Their log line
  // is appended just before the rename, so that a kill or a power cut in
  // between leaves a line without its digits, never digits without their
  // line; a log that cannot be written still lets the digits in.
  const std::string known = KnownPiDatDigest(s.choice);
  DigitFileResult digits;
  bool logged = false;
  std::string log_problem;
  const auto append_log = [&] {
    const std::string date = platform.date_text(platform.now());
    std::string line;
    if (!Utf8ToCp932(LogLine(s.digits, e, date), &line)) {
      log_problem = Problem(kLogFile, Tr("%sに書き込めませんでした。（%s）"), errno);
    } else {
      logged = AppendLogLine(line, &log_problem);
    }
  };
  if (ok) {
    ok = CopyToDigitFile(raw_fd, known, s.roundoff_stage.empty(), &problem, &digits, append_log);
  }
  if (digits.checked) {
    s.known_digits = digits.digest == known ? CheckVerdict::kPassed : CheckVerdict::kFailed;
  }
  // The verdict on digits that fail a check comes first, whatever then
  // happened to the file that keeps them.
  if (digits.checked && !digits.placed) {
    std::string text = CheckFailureText(s, digits.digest == known, ok ? kRejectedDigitFile : nullptr);
    if (!ok) text += "\n" + problem;
    window.ShowMessageBox(text, BoxKind::kWarning);
    return false;
  }
  if (!ok) {
    // A line logged for digits that then could not be placed stays: the
    // log only ever has a line too many, never one too few.
    window.ShowMessageBox(problem, BoxKind::kWarning);
    return false;
  }

  const ElapsedText t = FormatElapsed(e);
  window.AppendLine(Format(Tr("%4d時間 %s分 %s秒  %s"), t.hours, t.minutes.c_str(),
                           t.seconds.c_str(), Tr("計算結果をpi.datに出力しました。")));
  window.AppendLine(VerdictLine(elapsed_ms));
  if (!logged) {
    window.ShowMessageBox(log_problem, BoxKind::kWarning);
    return false;
  }
  if (offer_time && !offer_time(s.choice, e, &problem)) {
    window.ShowMessageBox(problem, BoxKind::kWarning);
    return false;
  }
  window.ShowMessageBox(Tr("計算が終了しました。"), BoxKind::kPlain);
  return true;
}

}  // namespace tesmora
