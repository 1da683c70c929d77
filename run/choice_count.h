// How many digit choices a run knows: choice c computes 2^(c + 14) digits.
#ifndef TESMORA_RUN_CHOICE_COUNT_H_
#define TESMORA_RUN_CHOICE_COUNT_H_

#include <cstdint>

namespace tesmora {

// Choices 0 .. kLastChoice compute 2^(choice + 14) digits.
constexpr int kChoiceCount = 17;
constexpr int kLastChoice = kChoiceCount - 1;

// The digits of a choice: requires 0 <= choice <= kLastChoice.
constexpr std::int64_t ChoiceDigits(int choice) { return std::int64_t{1} << (choice + 14); }

}  // namespace tesmora

#endif  // TESMORA_RUN_CHOICE_COUNT_H_
