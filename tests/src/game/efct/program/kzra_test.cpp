// Swallowing and spitting: who is moved, from where and to where.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "src/game/efct/efct_chara_effect.h"
#include "src/game/efct/efct_chara_sub.h"
#include "src/game/efct/efct_kzra.h"
#include "src/game/slg/slg_access.h"
#include "tests/support/wrap_real.h"

namespace {

// Shared by the tests and the wrapped functions below, which can reach it only as a global. Each
// test assigns a fresh record first, which also takes the mount away.
struct Record {
    std::vector<std::string> log;
    SubCharacter charas[3]{};  // swallower, victim, mount
    bool mounted = false;
};
Record krec;

// Characters are told apart by address. -1 means one that is not part of the record, and the
// position and mount wrappers then pass the call on.
int index_of(const SubCharacter* sc) {
    for (int i = 0; i < 3; i++)
        if (sc == &krec.charas[i]) return i;
    return -1;
}

// The number after the name is the character's index. %g prints 10.0 as 10, so the expected lines
// can be written with whole numbers.
std::string call(const char* what, const SubCharacter* sc, float scale, const zuFVec* a, const zuFVec* b) {
    char s[160];
    std::snprintf(s, sizeof s, "%s %d scale %g (%g %g %g) -> (%g %g %g)", what, index_of(sc),
                  static_cast<double>(scale), static_cast<double>(a->x), static_cast<double>(a->y),
                  static_cast<double>(a->z), static_cast<double>(b->x), static_cast<double>(b->y),
                  static_cast<double>(b->z));
    return s;
}

// Node or null n of character c sits at (10c + n, 0, 0).
zuFVec point(const SubCharacter* sc, int n) { return zuFVec{10.0f * index_of(sc) + n, 0.0f, 0.0f, 1.0f}; }

}  // namespace

TEST_WRAP_REAL(EfctCharaEffectCharaSwallow);
TEST_WRAP_REAL(EfctCharaEffectCharaSpit);
TEST_WRAP_REAL(EfctSCGetSkeltonPos);
TEST_WRAP_REAL(EfctSCGetNullPos);
TEST_WRAP_REAL(SlgAccess_GetRideOnChara);

extern "C" {
// The linker's wrap option sends calls to the __wrap_ functions and keeps the originals reachable
// as __real_. Both use mangled C++ names, so a changed parameter type needs a changed name here
// too.
int __real__Z19EfctSCGetSkeltonPosP6zuFVecP12SubCharacteri(zuFVec*, SubCharacter*, int);
int __real__Z16EfctSCGetNullPosP6zuFVecP12SubCharacteri(zuFVec*, SubCharacter*, int);
SubCharacter* __real__Z24SlgAccess_GetRideOnCharaP12SubCharacter(SubCharacter*);
void __wrap__Z27EfctCharaEffectCharaSwallowP12SubCharacterfPK6zuFVecS3_f(SubCharacter* sc, float scale,
                                                                         const zuFVec* a, const zuFVec* b, float) {
    krec.log.push_back(call("swallow", sc, scale, a, b));
}
void __wrap__Z24EfctCharaEffectCharaSpitP12SubCharacterfPK6zuFVecS3_f(SubCharacter* sc, float scale,
                                                                      const zuFVec* a, const zuFVec* b, float) {
    krec.log.push_back(call("spit", sc, scale, a, b));
}
int __wrap__Z19EfctSCGetSkeltonPosP6zuFVecP12SubCharacteri(zuFVec* d, SubCharacter* sc, int n) {
    // Wrapping holds for the whole test program, so a character from elsewhere must still get the
    // real answer.
    if (index_of(sc) < 0) return __real__Z19EfctSCGetSkeltonPosP6zuFVecP12SubCharacteri(d, sc, n);
    *d = point(sc, n);
    return 1;
}
int __wrap__Z16EfctSCGetNullPosP6zuFVecP12SubCharacteri(zuFVec* d, SubCharacter* sc, int n) {
    if (index_of(sc) < 0) return __real__Z16EfctSCGetNullPosP6zuFVecP12SubCharacteri(d, sc, n);
    *d = point(sc, n);
    return 1;
}
SubCharacter* __wrap__Z24SlgAccess_GetRideOnCharaP12SubCharacter(SubCharacter* sc) {
    if (index_of(sc) < 0) return __real__Z24SlgAccess_GetRideOnCharaP12SubCharacter(sc);
    // Only the victim can have a mount. The swallower gets null even while mounted is set.
    return krec.mounted && sc == &krec.charas[1] ? &krec.charas[2] : nullptr;
}
}

using Log = std::vector<std::string>;

TEST(KzraTest, SwallowDrawsTheVictimAndItsMountIntoTheSameMouth) {
    krec = Record{};
    EfctKZRAStartSwallow(&krec.charas[0], &krec.charas[1], 1.0f);
    // The victim is character 1, so its node 0 is at x 10. The mouth is point 2 of character 0, at
    // 10 * 0 + 2. Scale 0 is what the victim shrinks to.
    EXPECT_EQ(krec.log, (Log{"swallow 1 scale 0 (10 0 0) -> (2 0 0)"}));
    krec.log.clear();
    krec.mounted = true;
    EfctKZRAStartSwallow(&krec.charas[0], &krec.charas[1], 1.0f);
    // The mount starts from its own place, 10 * 2 + 0 = 20, and goes to the same point as its
    // rider, after it.
    EXPECT_EQ(krec.log, (Log{"swallow 1 scale 0 (10 0 0) -> (2 0 0)", "swallow 2 scale 0 (20 0 0) -> (2 0 0)"}));
}

TEST(KzraTest, SpitLandsTheVictimAtTheWorldOrigin) {
    krec = Record{};
    EfctKZRAStartSpit(&krec.charas[0], &krec.charas[1], -1, 0, 1.0f);
    // The target scale is 1 here, where a swallow has 0. The start at x 53 is not the victim's own
    // node 0, which is at 10.
    EXPECT_EQ(krec.log, (Log{"spit 1 scale 1 (53 0 0) -> (0 0 0)"}));
}
