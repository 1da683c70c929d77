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

#include <cerrno>
#include <cstring>
#include <functional>
#include <memory>
#include <new>

#include "host/cp932.h"
#include "host/files.h"
#include "host/platform.h"
#include "host/sha256.h"
#include "host/texts.h"
#include "host/window.h"
#include "run/digest.h"
#include "run/directory.h"
#include "run/digit_layout.h"
#include "run/log_line.h"
#include "run/output_internal.h"
#include "run/plan.h"
#include "run/self_check.h"

namespace tesmora {

namespace {

constexpr const char* kRawFile = kRawFileName;
constexpr const char* kDigitFile = kDigitFileName;
constexpr const char* kLogFile = kLogFileName;

void RemoveRawFile() {
  RemoveFile(kRawFile);
  ForgetOnSignal(SignalSlot::kRaw);
}

}  // namespace

int WriteRawFile(const char* text, std::string* problem) {
  const int fd = CreateFreshFile(kRawFile, SignalSlot::kRaw, problem);
  if (fd < 0) return -1;
  int err = 0;
  if (!WriteAll(fd, text, std::strlen(text)) || !WriteAll(fd, "\r\n", 2) || !Rewind(fd)) {
    err = errno;
  }
  if (err != 0) {
    *problem = FileProblem(kRawFile, Tr("%sに書き込めませんでした。（%s）"), err);
    CloseFile(fd);
    RemoveRawFile();
    return -1;
  }
  return fd;
}

namespace {

// Feeds the SHA-256 with what the file open on fd holds, read back from its
// start in pieces through buffer; false with errno set when it cannot be read.
bool HashFileContents(int fd, char* buffer, std::size_t size, Sha256* sha) {
  std::int64_t at = 0;
  for (;;) {
    const std::int64_t got = ReadSomeAt(fd, buffer, size, at);
    if (got < 0) return false;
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
  // made.
  std::string laid_out;
  std::unique_ptr<char[]> piece;
  try {
    laid_out.reserve(2 * kLayoutPiece);
    piece.reset(new char[kLayoutPiece]);
  } catch (const std::bad_alloc&) {
    *problem = Tr("メモリが不足です。");
    CloseFile(raw_fd);
    RemoveRawFile();
    return false;
  }
  FileReplacement out(kDigitFile, SignalSlot::kDigits);
  if (!out.created()) {
    *problem = FileProblem(kDigitFile, Tr("%sを作成できませんでした。（%s）"), out.error());
    CloseFile(raw_fd);
    RemoveRawFile();
    return false;
  }
  // The raw text in pieces, each laid out and written as it comes.
  int err = 0;
  const LayoutEnd end = LayOut(
      [&](const char** data, std::size_t* size) {
        const std::int64_t got = ReadSome(raw_fd, piece.get(), kLayoutPiece);
        if (got < 0) {
          err = errno;
          return false;
        }
        *data = piece.get();
        *size = static_cast<std::size_t>(got);
        return true;
      },
      &laid_out,
      [&](const std::string& text) {
        if (WriteAll(out.fd(), text.data(), text.size())) return true;
        err = errno;
        return false;
      });
  bool ok = end == LayoutEnd::kEnded;
  if (end == LayoutEnd::kNotTaken) {
    *problem = FileProblem(kDigitFile, Tr("%sに書き込めませんでした。（%s）"), err);
  } else if (end == LayoutEnd::kNotRead) {
    *problem = FileProblem(kRawFile, Tr("%sを読み込めませんでした。（%s）"), err);
  } else if (end == LayoutEnd::kCut) {
    *problem = Format(Tr("%sが途中で切れています。（文字eがありません）"), kRawFile);
  }
  CloseFile(raw_fd);
  // On the disk before anything is renamed, so that a power cut never
  // leaves an empty "pi.dat" where a good one was.
  if (ok && !SyncFile(out.fd())) {
    *problem = FileProblem(kDigitFile, Tr("%sに書き込めませんでした。（%s）"), errno);
    ok = false;
  }
  // The digest is of what the file holds, read back: a bit that flipped in
  // memory between the layout and the write shows as a wrong digest, never
  // as a wrong file that passed.
  Sha256 sha;
  if (ok && !HashFileContents(out.fd(), piece.get(), kLayoutPiece, &sha)) {
    *problem = FileProblem(kDigitFile, Tr("%sを読み込めませんでした。（%s）"), errno);
    ok = false;
  }
  result->digest = HexText(sha.Finish());
  result->checked = ok;
  result->placed = ok && trusted && result->digest == known_digest;
  // Digits that fail a check never replace "pi.dat"; they are kept beside it.
  const char* destination = result->placed ? kDigitFile : kRejectedDigitFileName;
  if (ok && !out.TakeOver(destination, problem)) ok = false;
  const bool closed = out.Close();
  if (!closed && ok) {
    *problem = FileProblem(kDigitFile, Tr("%sに書き込めませんでした。（%s）"), errno);
    ok = false;
    result->checked = false;
    result->placed = false;
  }
  if (!RemoveFile(kRawFile) && ok) {
    *problem = FileProblem(kRawFile, Tr("%sを削除できませんでした。（%s）"), errno);
    ok = false;
  }
  ForgetOnSignal(SignalSlot::kRaw);
  if (ok && result->placed && before_placing) before_placing();
  // Right digits that cannot take the old file's place (another program
  // holds it open) stay under their temporary name, never lost.
  out.KeepWhenNotPlaced();
  if (ok && !out.Place(destination)) {
    *problem = out.renamed()
                   ? FileProblem(destination, Tr("%sに書き込めませんでした。（%s）"), errno)
                   : FileProblem(destination, Tr("%sを置き換えられませんでした。（%s）"), errno);
    if (out.kept()) *problem += Format(Tr("新しい計算結果は%sに残しました。"), out.name());
    ok = false;
  }
  return ok;
}

bool AppendLogLine(const std::string& line, std::string* problem) {
  // Opened for reading too, to see how the log ends; a log that may only be
  // written is appended to without that look.
  OpenedFile log = OpenRegularFile(kLogFile, OpenFor::kReadingAndAppendingOrCreating);
  bool readable = true;
  if (!log.ok() && !log.other_kind() && log.error == EACCES) {
    log = OpenRegularFile(kLogFile, OpenFor::kAppendingOrCreating);
    readable = false;
  }
  if (!log.ok()) {
    *problem = OpenProblem(kLogFile, Tr("%sを開けませんでした。（%s）"), log);
    return false;
  }
  const int fd = log.fd;
  const FileStatus before = LookAtOpen(fd);
  if (!before.exists()) {
    *problem = FileProblem(kLogFile, Tr("%sを開けませんでした。（%s）"), before.error);
    CloseFile(fd);
    return false;
  }
  // A second name of the same file may lie outside the directory: the run's
  // line is not written there.
  if (before.links > 1) {
    *problem = HardLinked(kLogFile);
    CloseFile(fd);
    return false;
  }
  // A last line without its line end (cut off by someone else) gets one, so
  // that this run's line is a line of its own.
  std::string text;
  if (readable && before.size > 0) {
    char last = '\n';
    if (ReadSomeAt(fd, &last, 1, before.size - 1) == 1 && last != '\n') {
      text = last == '\r' ? "\n" : "\r\n";
    }
  }
  text += line;
  std::size_t done = 0;
  int err = 0;
  if (!WriteAll(fd, text.data(), text.size(), &done)) err = errno;
  // The line is on the disk before the run calls itself logged.
  if (err == 0 && !SyncFile(fd)) err = errno;
  // Take back a part of the line that reached the file.
  if (err != 0 && done > 0) TruncateFile(fd, before.size);
  if (!CloseFile(fd) && err == 0) err = errno;
  if (err != 0) {
    *problem = FileProblem(kLogFile, Tr("%sに書き込めませんでした。（%s）"), err);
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

  std::string problem;
  bool ok = true;
  int raw_fd = -1;
  {
    std::unique_ptr<char[]> text(new (std::nothrow) char[TextBytes(s.n)]);
    if (text == nullptr) {
      problem = Tr("メモリが不足です。");
      ok = false;
    } else {
      ResultText(&s, text.get());
      raw_fd = WriteRawFile(text.get(), &problem);
      ok = raw_fd >= 0;
    }
  }
  // The text buffer is gone; the numbers and tables follow.
  s.ReleaseAll();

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
      log_problem = FileProblem(kLogFile, Tr("%sに書き込めませんでした。（%s）"), errno);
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
    std::string text = CheckFailureText(s, digits.digest == known, ok ? kRejectedDigitFileName : nullptr);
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
