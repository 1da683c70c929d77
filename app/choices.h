// The digit choices: how many there are and the texts that name them.
#ifndef TESMORA_APP_CHOICES_H_
#define TESMORA_APP_CHOICES_H_

namespace tesmora {

// Choices 0 .. kLastChoice compute 2^(choice + 14) digits.  The first
// kFirstChoiceCount are those of the records files of earlier versions, which
// hold one line for each of them.
constexpr int kChoiceCount = 17;
constexpr int kFirstChoiceCount = 13;
constexpr int kLastChoice = kChoiceCount - 1;

// The items of the digit-count list ("　１．６万桁"), indexed by choice.
extern const char* const kChoiceItems[kChoiceCount];

// The 11-cell label of each choice in the records view ("    1.6万桁").
extern const char* const kDigitLabels[kChoiceCount];

}  // namespace tesmora

#endif  // TESMORA_APP_CHOICES_H_
