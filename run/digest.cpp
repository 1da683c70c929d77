/*
 * Holds a constant table of SHA-256 digests as hex text and hands out one row by index. The row
 * number is the choice itself, so the rows must stay in order: row 3 belongs to 2^(3 + 14) =
 * 131072 digits.
 */
#include "run/digest.h"

#include "run/choice_count.h"

namespace tesmora {

namespace {

// Written by bench/pi_digests 0 12 (MPFR) and, for 13 to 16, by
// bench/pi_digests --oracle chudnovsky --keep DIR 13 16.
constexpr const char* kKnownPiDat[kChoiceCount] = {
    "a6c218625e3fb8a26d7f80ef59235af4003f6f8850234eb5e9f6a06b6508d830",  //  0: 16384 digits
    "6e25a0436510605087e8c84999567dc0ba47c0ec0a3593601810fe141dbb9baf",  //  1: 32768 digits
    "e1a93a9743b6c9508680ccb7b9c73a4bf0a20fe474a0c93203bc29b87f79eb73",  //  2: 65536 digits
    "54dab931d1b2c2913764d709e1269648b921e40550d763569bd83b085c707d98",  //  3: 131072 digits
    "de9558c00e25b015f766f40db22826d1dc8bbfa95c0a98833b9276075021555f",  //  4: 262144 digits
    "951a3fb777bc80649e62cfc9ed4a2aa6d9f8dbf07dc92e9ffc203ab644c93902",  //  5: 524288 digits
    "c4be8faa7364d1f1d2f7a856aa0c72756df76dbbc4186c9d927b0be01b8abbc8",  //  6: 1048576 digits
    "09b3a9bd758aa4392d842b7df7edb523d7971d0e7f30739c5e7c630f3723073f",  //  7: 2097152 digits
    "2a62bfb7b06a05f63697f3cee1c9e1135350c7596cb3bfa60206e4491740fe1f",  //  8: 4194304 digits
    "728ea74974f292a6f35f1b7f2106130acbf183e4b6860be5015cfc0c3937c22d",  //  9: 8388608 digits
    "3675e3406b18975b817b1a6aabc03ab3521035bcedecb32d2b0e7c587698ab22",  // 10: 16777216 digits
    "875b93e9a26b12517ccb6da2c926da27b778ad96316c863395aaa378d7151b6b",  // 11: 33554432 digits
    "1e947ccd068437f35ace595892ae485e16cb270272804d11d138b9714d2028f6",  // 12: 67108864 digits
    "be591e2398fc4234c78b70fb5294be8a64d031e13ac981ce703afacde39394f1",  // 13: 134217728 digits
    "0167b8626a019572d6d81543c1c98393a381905d120a2c6e2b35fb752e151e51",  // 14: 268435456 digits
    "3675befcbffc6df6519ed6c5485a7bb36944bd62eb8d8db6d3aaa5905fd0506b",  // 15: 536870912 digits
    "4b27befcd50aa0b42fba3fd49a64878a8833392a954c65f274155dd3f2983a42",  // 16: 1073741824 digits
};

}  // namespace

// The index is not checked here, so the caller must keep choice within 0 .. kLastChoice. The
// result points to a string literal, valid for the whole program and not to be freed. kChoiceCount
// sizes the table: raising it without adding a row still compiles, but the new choice would then
// yield a null pointer.
const char* KnownPiDatDigest(int choice) { return kKnownPiDat[choice]; }

}  // namespace tesmora
