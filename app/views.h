// The two views that only write text: the explanation and the records.
#ifndef TESMORA_APP_VIEWS_H_
#define TESMORA_APP_VIEWS_H_

#include <string>

#include "app/records.h"

namespace tesmora {

class Window;

// Resets the output area and writes the 30 lines of the explanation, an
// empty line and the facts of this version (CurrentFacts).
void ShowExplanation(Window& window);

// The paragraph on this version that follows the explanation, its lines
// separated by line feeds: the largest digit count with the memory it needs,
// the system the program runs on, and where to read more.
std::string CurrentFacts();

// No milliseconds known for any best time.
BestMillis NoBestMillis();

// Resets the output area and writes one line per digit choice from best;
// where millis knows the milliseconds of a best time, a second column after
// the line shows them as seconds.
void ShowRecords(Window& window, const BestTimes& best, const BestMillis& millis = NoBestMillis());

}  // namespace tesmora

#endif  // TESMORA_APP_VIEWS_H_
