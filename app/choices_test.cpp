// The texts of the digit choices as the catalogue gives them.
#include "app/choices.h"

#include <gtest/gtest.h>

#include <string>

namespace tesmora {
namespace {

TEST(ChoicesTest, WithoutCatalogueTheChoiceTextsAreTheJapaneseOnes) {
  for (int i = 0; i < kChoiceCount; ++i) {
    EXPECT_EQ(ChoiceItem(i), kChoiceItems[i]);
    EXPECT_EQ(DigitLabel(i), kDigitLabels[i]);
  }
  EXPECT_EQ(ChoiceBlank(), "\u3000\u3000\u3000\u3000\u3000\u3000");
}

}  // namespace
}  // namespace tesmora
