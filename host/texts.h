// The catalogue of texts shown on the screen (domain "tesmora"), read by GNU
// gettext on Linux (texts_gettext.cpp) and, where gettext's runtime is not at
// hand, by the program's own reader of the same compiled catalogue
// (host/mo_catalogue.h; texts_windows.cpp on Windows).  The Japanese texts
// are the message ids: the C and POSIX locales, and every locale without a
// translation, show them as they are.  Files never go through the catalogue.
#ifndef TESMORA_HOST_TEXTS_H_
#define TESMORA_HOST_TEXTS_H_

#include <cstddef>
#include <string>
#include <string_view>

namespace tesmora {

// Takes the language (LC_MESSAGES) and the character set (LC_CTYPE) of the
// user's locale (LC_ALL, LC_MESSAGES, LC_CTYPE, LANG; LANGUAGE for the
// language); numbers and everything else stay in the C locale.  The character
// set lets the C library give its own texts (the reasons of system errors) in
// the user's language instead of question marks.  The catalogue is read from
// CatalogueDirectory of the running executable.  Call once at the start of
// main, after anything (a toolkit) that sets the whole locale.
// On Windows the language is that of the same variables when one is set (as
// a user of MSYS or a script sets them), else the user's display language:
// Japanese shows the message ids, any other English (CatalogueLanguages in
// host/mo_catalogue.h).  Called again, it reads the variables and the
// catalogue afresh.
void OpenCatalogue();

// Where a program whose executable lies in the directory program_dir finds
// its catalogue: the first directory that holds a catalogue of this program
// (LANG/LC_MESSAGES/tesmora.mo for some LANG) of
//   program_dir/../share/locale  an installed or unpacked tree (bin/ beside
//                                share/, as the install prefix lays them out),
//   program_dir/../../locale     a program in the build tree (app/console/ or
//                                app/qt/ beside the build's locale/),
// else the locale directory of the install prefix the program was built for
// (on Windows, where the user chooses where a program lies, none: empty).
// The two relative paths come from the build's layout.
std::string CatalogueDirectory(const std::string& program_dir);

// The translation of a whole sentence or label; the message id itself when
// the catalogue has none.  The result lives as long as the process.
const char* Tr(const char* message_id) __attribute__((format_arg(1)));

// Marks a message id for the catalogue without translating it (tables).
#define N_(text) text

// printf into a string; the format is normally Tr("...").
// (MinGW's C++ library uses MinGW's own printf, which takes %zu and %lld.)
#ifdef __MINGW32__
std::string Format(const char* format, ...) __attribute__((format(gnu_printf, 1, 2)));
#else
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
#endif

// The width of UTF-8 text on a terminal or in a fixed-pitch font: 2 cells
// for full-width and wide characters (CJK, the ideographic space, full-width
// forms), 1 for the others.
std::size_t DisplayWidth(std::string_view text);

// A user's text as it may be echoed to a terminal: control characters (C0,
// DEL and C1, which could move the cursor or set the terminal's title) and
// bytes that are no UTF-8 each written as \xHH ("\x1b]0;T\x07"); the rest
// is kept as it is.
std::string EscapeControls(std::string_view text);

// text with spaces before it up to width cells (right-aligned), or after it
// (left-aligned); text wider than width is returned unchanged.
std::string PadLeft(std::string_view text, std::size_t width);
std::string PadRight(std::string_view text, std::size_t width);

}  // namespace tesmora

#endif  // TESMORA_HOST_TEXTS_H_
