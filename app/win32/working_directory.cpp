#include "app/win32/working_directory.h"

#include <windows.h>
#include <direct.h>
#include <knownfolders.h>
#include <shlobj.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>

#include "host/files.h"
#include "host/texts.h"
#include "host/windows_text.h"

namespace tesmora {

namespace {

// The folder named in a warning when the user's Documents is not known.
constexpr wchar_t kUnknownDocumentsFolder[] = L"Documents\\Tesmora";

// name in one form: '/' as '\', without separators at the end (a drive's
// root keeps its own).
std::wstring PlainDirectoryName(std::wstring_view name) {
  std::wstring plain(name);
  for (wchar_t& c : plain) {
    if (c == L'/') c = L'\\';
  }
  while (plain.size() > 1 && plain.back() == L'\\' &&
         !(plain.size() == 3 && plain[1] == L':')) {
    plain.pop_back();
  }
  return plain;
}

// The result of a call that writes a path into a buffer of the given size
// and returns its length (or the size it needs, when larger).
template <class Call>
std::wstring PathFrom(Call call) {
  std::wstring path(MAX_PATH, L'\0');
  for (int tries = 0; tries < 8; ++tries) {
    const DWORD length = call(path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return std::wstring();
    if (length < path.size()) {
      path.resize(length);
      return path;
    }
    path.resize(std::max<std::size_t>(length + 1, path.size() * 2));
  }
  return std::wstring();
}

// The long form of path (no 8.3 short names), or path itself.
std::wstring LongName(const std::wstring& path) {
  std::wstring long_name = PathFrom(
      [&](wchar_t* buffer, DWORD size) { return GetLongPathNameW(path.c_str(), buffer, size); });
  return long_name.empty() ? path : long_name;
}

std::wstring CurrentDirectory() {
  return PathFrom([](wchar_t* buffer, DWORD size) { return GetCurrentDirectoryW(size, buffer); });
}

// The folder that holds this program.
std::wstring ProgramDirectory() {
  std::wstring program = PathFrom([](wchar_t* buffer, DWORD size) {
    const DWORD length = GetModuleFileNameW(nullptr, buffer, size);
    // A name cut to the buffer's size asks for a larger one.
    return length >= size ? size : length;
  });
  const std::size_t slash = program.find_last_of(L"\\/");
  return slash == std::wstring::npos ? std::wstring() : program.substr(0, slash);
}

// The user's Documents folder, or empty when the system does not know it.
std::wstring DocumentsDirectory() {
  PWSTR found = nullptr;
  std::wstring documents;
  if (SHGetKnownFolderPath(FOLDERID_Documents, 0, nullptr, &found) == S_OK && found != nullptr) {
    documents = found;
  }
  CoTaskMemFree(found);
  return documents;
}

// Whether a new file can be made in the current directory: one is made
// there under a name no one uses, and goes again when its handle is closed.
bool CanCreateFileHere() {
  for (unsigned attempt = 0; attempt < 16; ++attempt) {
    const std::wstring name = L".tesmora-probe-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                              std::to_wstring(attempt);
    const HANDLE probe = CreateFileW(
        name.c_str(), GENERIC_WRITE | DELETE, 0, nullptr, CREATE_NEW,
        FILE_ATTRIBUTE_TEMPORARY | FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (probe != INVALID_HANDLE_VALUE) {
      CloseHandle(probe);
      return true;
    }
    if (GetLastError() != ERROR_FILE_EXISTS && GetLastError() != ERROR_ALREADY_EXISTS) {
      return false;
    }
  }
  return false;
}

// The warning that the window could not work in folder, for reason.
std::string CannotUse(const std::wstring& folder, const char* reason) {
  const std::string name = WideToUtf8(folder).value_or(std::string());
  // TRANSLATORS: a box at the window's start: the folder under Documents
  // that it works in could not be made or entered; the system's reason.
  return Format(Tr("作業フォルダ%sを作れませんでした。（%s）"), name.c_str(), reason);
}

}  // namespace

bool SameDirectoryName(std::wstring_view a, std::wstring_view b) {
  const std::wstring plain_a = PlainDirectoryName(a);
  const std::wstring plain_b = PlainDirectoryName(b);
  return CompareStringOrdinal(plain_a.data(), static_cast<int>(plain_a.size()), plain_b.data(),
                              static_cast<int>(plain_b.size()), TRUE) == CSTR_EQUAL;
}

std::wstring ChooseWorkingDirectory(std::wstring_view current, std::wstring_view program_dir,
                                    std::wstring_view documents, bool current_writable) {
  const bool own_folder = !program_dir.empty() && SameDirectoryName(current, program_dir);
  if (current_writable && !own_folder && !current.empty()) return std::wstring(current);
  if (documents.empty()) return std::wstring();
  return PlainDirectoryName(documents) + L"\\" + kDocumentsFolder;
}

std::string SettleWorkingDirectory() {
  const std::wstring current = CurrentDirectory();
  const std::wstring chosen = ChooseWorkingDirectory(
      LongName(current), LongName(ProgramDirectory()), DocumentsDirectory(), CanCreateFileHere());
  if (chosen.empty()) return CannotUse(kUnknownDocumentsFolder, std::strerror(ENOENT));
  if (SameDirectoryName(chosen, current) || SameDirectoryName(chosen, LongName(current))) {
    return std::string();
  }
  // Made on first use; a folder already there is used as it is, anything
  // else under its name (a file, a link to elsewhere) is not.
  if (_wmkdir(chosen.c_str()) != 0 && errno != EEXIST) {
    return CannotUse(chosen, std::strerror(errno));
  }
  const std::optional<std::string> name = WideToUtf8(chosen);
  if (!name) return CannotUse(chosen, std::strerror(EINVAL));
  const FileStatus there = LookAt(name->c_str());
  if (there.kind == FileKind::kLink) return CannotUse(chosen, FileKindName(FileKind::kLink));
  if (there.kind != FileKind::kDirectory) {
    return CannotUse(chosen, std::strerror(there.exists() ? ENOTDIR : there.error));
  }
  if (!SetCurrentDirectoryW(chosen.c_str())) return CannotUse(chosen, std::strerror(EACCES));
  return std::string();
}

}  // namespace tesmora
