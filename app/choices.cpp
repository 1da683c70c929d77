// The texts of the digit choices.  \u3000 is the ideographic space, written
// as an escape so that it cannot be mistaken for a look-alike.
#include "app/choices.h"

#include <algorithm>

#include "host/texts.h"

namespace tesmora {

const char* const kChoiceItems[kChoiceCount] = {
    // TRANSLATORS: the digit counts of the list; the program pads them.
    N_("\u3000１．６万桁"), N_("\u3000３．２万桁"), N_("\u3000６．５万桁"),
    N_("\u3000\u3000１３万桁"), N_("\u3000\u3000２６万桁"), N_("\u3000\u3000５２万桁"),
    N_("\u3000１０４万桁"), N_("\u3000２０９万桁"), N_("\u3000４１９万桁"), N_("\u3000８３８万桁"),
    N_("１６７７万桁"), N_("３３５５万桁"), N_("６７１０万桁"), N_("\u3000１．３億桁"),
    N_("\u3000２．６億桁"), N_("\u3000５．３億桁"), N_("\u3000\u3000１０億桁"),
};

const char* const kDigitLabels[kChoiceCount] = {
    // TRANSLATORS: the digit counts of the records view; the program pads them.
    N_("    1.6万桁"), N_("    3.2万桁"), N_("    6.5万桁"), N_("     13万桁"), N_("     26万桁"),
    N_("     52万桁"), N_("    104万桁"), N_("    209万桁"), N_("    419万桁"), N_("    838万桁"),
    N_("   1677万桁"), N_("   3355万桁"), N_("   6710万桁"), N_("    1.3億桁"), N_("    2.6億桁"),
    N_("    5.3億桁"), N_("     10億桁"),
};

namespace {

// The widest of the translated texts, and at least least.
std::size_t WidestOf(const char* const (&texts)[kChoiceCount], std::size_t least) {
  std::size_t widest = least;
  for (const char* text : texts) widest = std::max(widest, DisplayWidth(Tr(text)));
  return widest;
}

}  // namespace

std::string ChoiceItem(int choice) {
  return PadLeft(Tr(kChoiceItems[choice]), WidestOf(kChoiceItems, 0));
}

std::string ChoiceBlank() {
  // TRANSLATORS: the empty item before a digit count is chosen (any blank;
  // the program pads it to the width of the items).
  return PadRight(Tr("\u3000\u3000\u3000\u3000\u3000\u3000"), WidestOf(kChoiceItems, 0));
}

std::string DigitLabel(int choice) {
  return PadLeft(Tr(kDigitLabels[choice]), WidestOf(kDigitLabels, 11));
}

}  // namespace tesmora
