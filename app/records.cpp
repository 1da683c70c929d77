#include "app/records.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "host/files.h"
#include "host/texts.h"
#include "host/window.h"

namespace tesmora {

namespace {

constexpr const char* kFileName = kRecordsFileName;

// A records file is a few dozen bytes; anything much larger is no records
// file and is left alone.
constexpr std::size_t kMaxFileBytes = 1 << 20;

// The entry of one line without its line end: optional spaces and tabs
// around an optional sign and up to nine decimal digits whose value lies in
// -1 .. kMaxBestTime.  -2 for anything else (an unknown entry).
std::int32_t ParseEntry(std::string_view line) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
  while (!line.empty() && (line.back() == ' ' || line.back() == '\t')) line.remove_suffix(1);
  bool negative = false;
  if (!line.empty() && (line.front() == '+' || line.front() == '-')) {
    negative = line.front() == '-';
    line.remove_prefix(1);
  }
  while (line.size() > 1 && line.front() == '0') line.remove_prefix(1);
  if (line.empty() || line.size() > 9) return -2;
  std::int32_t value = 0;
  for (char c : line) {
    if (c < '0' || c > '9') return -2;
    value = value * 10 + (c - '0');
  }
  if (negative) value = -value;
  return value >= -1 && value <= kMaxBestTime ? value : -2;
}

// The file as read: its lines (without line ends; empty lines at the end of
// the file are no lines), the entries and which lines hold unknown entries.
struct RecordsText {
  std::vector<std::string> lines;
  BestTimes best;
  std::vector<int> unknown;  // line indexes below kChoiceCount, ascending
  bool Unknown(int i) const {
    return std::find(unknown.begin(), unknown.end(), i) != unknown.end();
  }
};

void ParseRecords(const std::string& text, RecordsText* file) {
  file->lines.clear();
  file->unknown.clear();
  file->best.fill(-1);
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    file->lines.emplace_back(text, at, end - at);
    at = end + 1;
  }
  while (!file->lines.empty() &&
         file->lines.back().find_first_not_of(" \t\r") == std::string::npos) {
    file->lines.pop_back();
  }
  const int count = std::min(static_cast<int>(file->lines.size()), kChoiceCount);
  for (int i = 0; i < count; ++i) {
    const std::int32_t entry = ParseEntry(file->lines[static_cast<std::size_t>(i)]);
    if (entry == -2) {
      file->unknown.push_back(i);
    } else {
      file->best[static_cast<std::size_t>(i)] = entry;
    }
  }
}

// "2, 5" : the line numbers (from 1) of the unknown entries.
std::string LineNumbers(const std::vector<int>& lines) {
  std::string text;
  for (int i : lines) {
    if (!text.empty()) text += ", ";
    text += std::to_string(i + 1);
  }
  return text;
}

std::string Reason(int error) { return std::strerror(error); }

std::string WriteProblem(const std::string& reason) {
  return Format(Tr("%s を書き込めませんでした。（%s）"), kFileName, reason.c_str());
}
// The problem of a records file name that is no regular file.
std::string NotRegularProblem(FileKind kind) {
  return Format(Tr("%s は通常のファイルではありません。（%s）"), kFileName, FileKindName(kind));
}

enum class ReadOutcome { kMissing, kRead, kUnusable };

// Reads the file into *file.  kUnusable (with the reason in *problem) when
// the file is there but cannot be read, is no regular file or is too large;
// it must then never be replaced.
ReadOutcome ReadRecords(RecordsText* file, std::string* problem) {
  file->lines.clear();
  file->unknown.clear();
  file->best.fill(-1);
  const OpenedFile opened = OpenRegularFile(kFileName, OpenFor::kReading);
  if (!opened.ok()) {
    if (opened.other_kind() || opened.error == EISDIR) {
      *problem = NotRegularProblem(opened.other_kind() ? opened.other : FileKind::kDirectory);
      return ReadOutcome::kUnusable;
    }
    if (opened.error == ENOENT) return ReadOutcome::kMissing;
    *problem = Format(Tr("%s を読めませんでした。（%s）"), kFileName, Reason(opened.error).c_str());
    return ReadOutcome::kUnusable;
  }
  std::string text;
  char chunk[4096];
  int error = 0;
  for (;;) {
    const std::int64_t got = ReadSome(opened.fd, chunk, sizeof chunk);
    if (got < 0) {
      error = errno;
      break;
    }
    if (got == 0) break;
    text.append(chunk, static_cast<std::size_t>(got));
    if (text.size() > kMaxFileBytes) break;
  }
  CloseFile(opened.fd);
  if (error != 0) {
    *problem = Format(Tr("%s を読めませんでした。（%s）"), kFileName, Reason(error).c_str());
    return ReadOutcome::kUnusable;
  }
  if (text.size() > kMaxFileBytes) {
    *problem = Format(Tr("%s は記録のファイルとしては大きすぎます。（%zuバイトを超えています）"),
                      kFileName, static_cast<std::size_t>(kMaxFileBytes));
    return ReadOutcome::kUnusable;
  }
  ParseRecords(text, file);
  return ReadOutcome::kRead;
}

}  // namespace

std::string UnknownEntryRefusal(int choice) {
  return Format(Tr("%s の %d 行目は記録として読めないため、その行も時間も書き込みません。"),
                kFileName, choice + 1);
}

namespace {

std::string UnknownEntries(const RecordsText& file) {
  return Format(Tr("%s の %s 行目は記録として読めません。未計算として扱い、その行はそのまま残します。"),
                kFileName, LineNumbers(file.unknown).c_str());
}

// Replaces the file (temporary file beside it, renamed over it) with the
// entries of best, the unknown entries of file and its lines after the last
// choice's, unless the file there is no regular file, is read-only, is
// another user's that cannot be given back, or holds as unknown an entry
// that best gives a time.
bool WriteRecords(const RecordsText& file, const BestTimes& best, std::string* problem) {
  for (int i : file.unknown) {
    if (best[static_cast<std::size_t>(i)] != -1) {
      *problem = UnknownEntryRefusal(i);
      return false;
    }
  }
  const FileStatus old = LookAt(kFileName);
  if (!old.exists() && old.error != ENOENT) {
    *problem = WriteProblem(Reason(old.error));
    return false;
  }
  if (old.exists()) {
    if (old.kind != FileKind::kRegular) {
      *problem = NotRegularProblem(old.kind);
      return false;
    }
    // A file the user made read-only stays as it is, whoever runs the program.
    if ((old.permissions & 0222) == 0) {
      *problem = WriteProblem(Tr("読み取り専用のファイルです"));
      return false;
    }
    if (!MayWrite(kFileName)) {
      *problem = WriteProblem(Reason(errno));
      return false;
    }
  }

  std::string text;
  const std::size_t count = std::max(file.lines.size(), static_cast<std::size_t>(kChoiceCount));
  for (std::size_t i = 0; i < count; ++i) {
    const int index = static_cast<int>(i);
    if (index >= kChoiceCount || file.Unknown(index)) {
      std::string_view line = file.lines[i];
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      text += line;
    } else {
      text += std::to_string(best[i]);
    }
    text += "\r\n";
  }

  // The new file is written beside the old one and renamed over it only when
  // complete, so a crash or a full disk never leaves a half-written file.
  // It keeps the permissions and the owner the file had; another user's file
  // that cannot stay that user's is not taken over.
  FileReplacement out(kFileName, SignalSlot::kRecords);
  if (!out.created()) {
    *problem = WriteProblem(Reason(out.error()));
    return false;
  }
  if (!out.TakeOver(kFileName, problem)) return false;
  int error = 0;
  if (!WriteAll(out.fd(), text.data(), text.size()) || !SyncFile(out.fd())) error = errno;
  if (!out.Close() && error == 0) error = errno;
  if (error == 0 && !out.Place(kFileName)) error = errno;
  if (error != 0) {
    *problem = WriteProblem(Reason(error));
    return false;
  }
  return true;
}

}  // namespace

bool RecordsReplaceable(std::string* problem) {
  return CheckOwnerKept(kFileName, SignalSlot::kRecords, problem);
}

BestTimes LoadBestTimes(Window& window) {
  bool ignored = false;
  return LoadBestTimesForRun(window, -1, &ignored);
}

BestTimes LoadBestTimesForRun(Window& window, int choice, bool* own_unknown) {
  RecordsText file;
  std::string problem;
  *own_unknown = false;
  // Only read: a file that is missing stays missing, a short file and an
  // unknown entry stay as they are.
  switch (ReadRecords(&file, &problem)) {
    case ReadOutcome::kUnusable:
      window.ReportProblem(problem);
      break;
    case ReadOutcome::kMissing:
      break;
    case ReadOutcome::kRead:
      if (file.Unknown(choice)) {
        *own_unknown = true;
        file.unknown.erase(std::find(file.unknown.begin(), file.unknown.end(), choice));
      }
      if (!file.unknown.empty()) window.ReportProblem(UnknownEntries(file));
      break;
  }
  return file.best;
}

std::string UnknownEntryWarning(int choice) {
  RecordsText file;
  file.unknown.push_back(choice);
  return UnknownEntries(file);
}

bool SaveBestTimes(const BestTimes& best, Window& window) {
  RecordsText file;
  std::string problem;
  if (ReadRecords(&file, &problem) == ReadOutcome::kUnusable ||
      !WriteRecords(file, best, &problem)) {
    window.ReportProblem(problem);
    return false;
  }
  return true;
}

bool OfferBestTime(BestTimes* best, int choice, std::int32_t t, std::string* problem) {
  // A time outside 0 .. 35999999 would be stored but load back as unknown
  // (a negative one from a clock set back would even replace a good record).
  if (choice < 0 || choice >= kChoiceCount || t < 0 || t > kMaxBestTime) return true;
  const std::size_t c = static_cast<std::size_t>(choice);
  if ((*best)[c] != -1 && (*best)[c] <= t) return true;

  // The file as it is now, so that only this choice's entry changes.
  RecordsText file;
  switch (ReadRecords(&file, problem)) {
    case ReadOutcome::kUnusable:
      (*best)[c] = t;
      return false;
    case ReadOutcome::kMissing:
      file.best = *best;  // gone since the run began: the entries loaded then
      break;
    case ReadOutcome::kRead:
      break;
  }
  if (file.best[c] != -1 && file.best[c] <= t) {
    *best = file.best;
    return true;
  }
  BestTimes updated = file.best;
  updated[c] = t;
  *best = updated;
  return WriteRecords(file, updated, problem);
}

}  // namespace tesmora
