// The digit choices: how many there are and the texts that name them.
#ifndef TESMORA_APP_CHOICES_H_
#define TESMORA_APP_CHOICES_H_

#include <string>

#include "run/choice_count.h"

namespace tesmora {

// The first kFirstChoiceCount of the kChoiceCount choices are those of the
// records files of earlier versions, which hold one line for each of them.
constexpr int kFirstChoiceCount = 13;

// The items of the digit-count list ("　１．６万桁"), indexed by choice.
extern const char* const kChoiceItems[kChoiceCount];

// The 11-cell label of each choice in the records view ("    1.6万桁").
extern const char* const kDigitLabels[kChoiceCount];

// The item of a choice as the catalogue gives it, right-aligned to the width
// of the widest item, so that the items line up in every language.
std::string ChoiceItem(int choice);
// The blank shown in place of an item when no choice is selected: as wide as
// ChoiceItem.
std::string ChoiceBlank();
// The records-view label of a choice as the catalogue gives it, right-aligned
// to the width of the widest label (at least 11 cells).
std::string DigitLabel(int choice);

}  // namespace tesmora

#endif  // TESMORA_APP_CHOICES_H_
