// The texts of the digit choices.  \u3000 is the ideographic space, written
// as an escape so that it cannot be mistaken for a look-alike.
#include "app/choices.h"

namespace tesmora {

const char* const kChoiceItems[kChoiceCount] = {
    "\u3000１．６万桁", "\u3000３．２万桁", "\u3000６．５万桁", "\u3000\u3000１３万桁",
    "\u3000\u3000２６万桁", "\u3000\u3000５２万桁", "\u3000１０４万桁", "\u3000２０９万桁",
    "\u3000４１９万桁", "\u3000８３８万桁", "１６７７万桁", "３３５５万桁",
    "６７１０万桁", "\u3000１．３億桁", "\u3000２．６億桁", "\u3000５．３億桁",
    "１０．７億桁",
};

const char* const kDigitLabels[kChoiceCount] = {
    "    1.6万桁", "    3.2万桁", "    6.5万桁", "     13万桁", "     26万桁",
    "     52万桁", "    104万桁", "    209万桁", "    419万桁", "    838万桁",
    "   1677万桁", "   3355万桁", "   6710万桁", "    1.3億桁", "    2.6億桁",
    "    5.3億桁", "   10.7億桁",
};

}  // namespace tesmora
