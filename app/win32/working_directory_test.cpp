/*
 * Runs the two path functions over tables of written names and compares the results. Both work on
 * the strings alone, so no folder named here has to exist, and whether the current directory is
 * writable is passed in as a plain flag instead of being probed on disk.
 */
#include "app/win32/working_directory.h"

#include <gtest/gtest.h>

#include <string>

namespace tesmora {
namespace {

constexpr wchar_t kProgram[] = L"C:\\Program Files\\Tesmora\\bin";
constexpr wchar_t kDocuments[] = L"C:\\Users\\hanako\\Documents";
// Spelled out instead of joined from kDocuments and kDocumentsFolder, so a change to that folder
// name fails the rows that expect it.
constexpr wchar_t kInDocuments[] = L"C:\\Users\\hanako\\Documents\\Tesmora";

// One call and its result; an empty chosen means that no directory could be named.
struct Case {
  const wchar_t* what;
  const wchar_t* current;
  const wchar_t* program_dir;
  const wchar_t* documents;
  bool writable;
  const wchar_t* chosen;
};

TEST(ChooseWorkingDirectory, StaysWhereItCanWriteUnlessInItsOwnFolder) {
  // The row with c:/program files/TESMORA/BIN/ first becomes c:\program files\TESMORA\BIN, which
  // equals kProgram without regard to case, so Documents is chosen although writable is true.
  const Case cases[] = {
      {L"a writable folder of the user", L"D:\\Pi runs", kProgram, kDocuments, true,
       L"D:\\Pi runs"},
      {L"a folder with a Japanese name", L"C:\\Users\\hanako\\円周率", kProgram, kDocuments, true,
       L"C:\\Users\\hanako\\円周率"},
      {L"the Start menu: the program's folder", kProgram, kProgram, kDocuments, false,
       kInDocuments},
      {L"its own folder even where it may write (a portable copy)", L"E:\\Tools\\Tesmora\\bin",
       L"E:\\Tools\\Tesmora\\bin", kDocuments, true, kInDocuments},
      {L"its own folder written otherwise", L"c:/program files/TESMORA/BIN/", kProgram,
       kDocuments, true, kInDocuments},
      {L"a folder it cannot write", L"C:\\Windows\\System32", kProgram, kDocuments, false,
       kInDocuments},
      {L"Documents with a separator at its end", kProgram, kProgram,
       L"C:\\Users\\hanako\\Documents\\", false, kInDocuments},
      {L"already in Documents\\Tesmora", kInDocuments, kProgram, kDocuments, true, kInDocuments},
      {L"the folder above its own", L"C:\\Program Files\\Tesmora", kProgram, kDocuments, true,
       L"C:\\Program Files\\Tesmora"},
      {L"its own folder, Documents not known", kProgram, kProgram, L"", false, L""},
      {L"a writable folder, Documents not known", L"D:\\Pi runs", kProgram, L"", true,
       L"D:\\Pi runs"},
      {L"the program's folder not known", L"D:\\Pi runs", L"", kDocuments, true, L"D:\\Pi runs"},
  };
  for (const Case& c : cases) {
    // Names the row in a failure message, since EXPECT_EQ lets the loop go on to the rows after
    // it.
    SCOPED_TRACE(std::wstring(c.what));
    EXPECT_EQ(ChooseWorkingDirectory(c.current, c.program_dir, c.documents, c.writable),
              std::wstring(c.chosen));
  }
}

TEST(SameDirectoryName, IgnoresCaseSeparatorsAndTheEndOnly) {
  struct Pair {
    const wchar_t* a;
    const wchar_t* b;
    bool same;
  };
  // A drive's root keeps its separator: c:/ becomes c:\, three characters with a colon second, and
  // so matches C:\.
  const Pair pairs[] = {
      {L"C:\\Program Files\\Tesmora\\bin", L"c:\\program files\\tesmora\\BIN", true},
      {L"C:\\Program Files\\Tesmora\\bin", L"C:/Program Files/Tesmora/bin/", true},
      {L"C:\\", L"c:/", true},
      {L"C:\\Tesmora\\bin", L"C:\\Tesmora\\bin2", false},
      {L"C:\\Tesmora\\bin", L"C:\\Tesmora", false},
      {L"C:\\", L"D:\\", false},
      {L"C:\\円周率", L"C:\\円周率\\", true},
  };
  for (const Pair& p : pairs) {
    SCOPED_TRACE(std::wstring(p.a) + L" ~ " + p.b);
    EXPECT_EQ(SameDirectoryName(p.a, p.b), p.same);
  }
}

}  // namespace
}  // namespace tesmora
