// The catalogue of texts shown on the screen (GNU gettext, domain "tesmora").
// The Japanese texts are the message ids: the C and POSIX locales, and every
// locale without a translation, show them as they are.  Files never go
// through the catalogue.
#ifndef TESMORA_HOST_TEXTS_H_
#define TESMORA_HOST_TEXTS_H_

#include <cstddef>
#include <string>
#include <string_view>

namespace tesmora {

// Selects the language of the user's locale (LC_ALL, LC_MESSAGES, LANG,
// LANGUAGE) for the catalogue only; numbers and everything else stay in the
// C locale.  The catalogue is read from $TEXTDOMAINDIR when it is set, else
// from the installed locale directory.  Call once at the start of main.
void OpenCatalogue();

// The translation of a whole sentence or label; the message id itself when
// the catalogue has none.  The result lives as long as the process.
const char* Tr(const char* message_id) __attribute__((format_arg(1)));

// Marks a message id for the catalogue without translating it (tables).
#define N_(text) text

// printf into a string; the format is normally Tr("...").
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));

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
