// The character-effect holder: slots claimed per character, twelve at most,
// render hooks, clearing and reset, and the entry points' refusals.
#include "src/game/efct/efct_chara_effect_blur.h"
#include "src/game/efct/efct_global.h"
#include "tests/src/game/efct/chara/chara_fixture.h"

namespace {

using EfctCharaEffectHolder = CharaEfctTest;

int Busy(EfctCharaEffectWork* w) {
    int n = 0;
    for (const EfctCharaEffect& s : w->charaEffect) n += !EfctCharaEffectCheckFree(&s);
    return n;
}

// The first start claims slot 0, and the second finds that slot by its character, so only the mode
// and its settings change and the busy count stays 1.
TEST_F(EfctCharaEffectHolder, TwoModesOnOneCharacterShareASlot) {
    SubCharacter* sc = Chara(0, 0, 500);
    EfctCharaEffectStartBlur1(sc, 1, 1.0f);
    EXPECT_EQ(Slot(0)->mode, EFCT_CHARA_EFFECT_MODE_OPTION_BLUR);
    void* hook = Slot(0)->renderList;
    EXPECT_NE(hook, nullptr);
    EfctCharaEffectStartShining(sc, 0, 1.0f);
    EXPECT_EQ(Busy(Work()), 1);
    EXPECT_EQ(Slot(0)->mode, EFCT_CHARA_EFFECT_MODE_SHINING) << "the second mode replaces the first";
    EXPECT_EQ(Slot(0)->renderList, hook) << "the reused slot keeps its hook";
    EXPECT_EQ(Slot(0)->blendType, 1);
}

TEST_F(EfctCharaEffectHolder, ThirteenthCharacterWaitsForAFreeSlot) {
    std::vector<SubCharacter*> c;
    for (int i = 0; i < 13; i++) c.push_back(Chara(static_cast<float>(i) * 10.0f, 0, 500));
    // Starts run in the order of the vector, so c[0] to c[11] take slots 0 to 11 and c[12] finds
    // none left. The refused start leaves no trace: the search by character returns null.
    for (SubCharacter* s : c) EfctCharaEffectStartBlur1(s, 0, 1.0f);
    EXPECT_EQ(Busy(Work()), 12);
    EXPECT_EQ(EfctCharaEffectWorkSearchCharaEffectByScp(Work(), c[12]), nullptr);
    // c[3] holds slot 3, and releasing it leaves the one gap among the twelve. The start is then
    // called again for c[12] and has to land in that gap.
    EfctCharaEffectCharaAttachCharaEnd(c[3]);
    EfctCharaEffectStartBlur1(c[12], 0, 1.0f);
    EXPECT_EQ(EfctCharaEffectWorkSearchCharaEffectByScp(Work(), c[12]), Slot(3));
}

TEST_F(EfctCharaEffectHolder, ClearingRemovesTheHook) {
    SubCharacter* sc = Chara(0, 0, 500);
    EXPECT_EQ(sc->efct_work, nullptr);
    EfctCharaEffectStartShining(sc, 0, 1.0f);
    EXPECT_NE(sc->efct_work, nullptr) << "drawn through its render hooks";
    EfctCharaEffectCharaAttachCharaEnd(sc);
    EXPECT_EQ(sc->efct_work, nullptr);
    EXPECT_TRUE(EfctCharaEffectCheckFree(Slot(0)));
    EXPECT_EQ(Slot(0)->colorKeyControl, nullptr);
    EfctCharaEffectCharaAttachCharaEnd(Chara(0, 0, 600));   // no slot: nothing
}

TEST_F(EfctCharaEffectHolder, ResetEndsEveryBusySlot) {
    const zuFVec at{0, 0, 500, 1}, to{100, 0, 500, 1};
    EfctCharaEffectStartShining(Chara(0, 0, 500), 1, 1.0f);   // never ends by itself
    EfctCharaEffectStartBlur2(Chara(10, 0, 500), 0, 1.0f);
    // Each effect gets its own character, since modes started on one character would share a slot
    // and the count would be 1 instead of 3.
    EfctCharaEffectStartProtect(Chara(20, 0, 500), &at, &to, 1.0f);
    EXPECT_EQ(Busy(Work()), 3);
    EfctCharaEffectWorkReset(Work());
    EXPECT_EQ(Busy(Work()), 0);
    EfctCharaEffectWorkReset(nullptr);
}

TEST_F(EfctCharaEffectHolder, NullCharacterAndNoHolderDoNothing) {
    const zuFVec at{0, 0, 500, 1};
    // Both refusals run through the same list of entry points: first a null character with the
    // holder registered, then a real character with no holder registered. The ends and returns are
    // called too, although no start has taken hold.
    auto all = [&](SubCharacter* sc) {
        EfctCharaEffectStartShining(sc, 0, 1.0f);
        EfctCharaEffectEndShining(sc, 1.0f);
        EfctCharaEffectStartBlur1(sc, 0, 1.0f);
        EfctCharaEffectEndBlur1(sc, 1.0f);
        EfctCharaEffectStartBlur2(sc, 0, 1.0f);
        EfctCharaEffectEndBlur2(sc, 1.0f);
        EfctCharaEffectStartProtect(sc, &at, &at, 1.0f);
        EfctCharaEffectStartWarp1(sc, &at, 1.0f);
        EfctCharaEffectStartWarp2(sc, &at, 1.0f);
        EfctCharaEffectStartWarp3(sc, &at, 1.0f);
        EfctCharaEffectReturnWarp1(sc, &at, 1.0f);
        EfctCharaEffectReturnWarp2(sc, &at, 1.0f);
        EfctCharaEffectCharaAttachCharaEnd(sc);
        EfctCharaEffectSetCharaEffectFlg(sc, 0x20, 1);
    };
    all(nullptr);
    EXPECT_EQ(Busy(Work()), 0);
    // A free slot alone would not show that a start had made colour keys before refusing, so the
    // key pointer is checked as well.
    for (const EfctCharaEffect& s : Work()->charaEffect) EXPECT_EQ(s.colorKeyControl, nullptr);
    // Only the registration goes away. The fixture still owns the holder through holder_, so
    // Work() keeps reading the same slots.
    EfctBasicControlWorkSetCharaEffectWork(nullptr);
    SubCharacter* sc = Chara(0, 0, 500);
    all(sc);
    EfctBasicControlWorkSetCharaEffectWork(holder_);
    EXPECT_EQ(Busy(Work()), 0);
    EXPECT_EQ(sc->efct_work, nullptr);
}

TEST_F(EfctCharaEffectHolder, FlagsAndModesOutOfRange) {
    SubCharacter* sc = Chara(0, 0, 500);
    EfctCharaEffectStartShining(sc, 7, 1.0f);
    EXPECT_EQ(Busy(Work()), 0) << "shining types are 0 to 3";
    EfctCharaEffectStartBlur1(sc, 0, 1.0f);
    EfctCharaEffectSetCharaEffectFlg(sc, EFCT_CHARA_EFFECT_FADE_KEEP, 1);
    EXPECT_TRUE(Slot(0)->flg & EFCT_CHARA_EFFECT_FADE_KEEP);
    EfctCharaEffectSetCharaEffectFlg(sc, EFCT_CHARA_EFFECT_FADE_KEEP, 0);
    EXPECT_FALSE(Slot(0)->flg & EFCT_CHARA_EFFECT_FADE_KEEP);
    // A mode no table knows dispatches to nothing.
    Slot(0)->mode = 200;
    EXPECT_EQ(EfctCharaEffectUpdate(Slot(0), 0.1f), 0);
    EXPECT_EQ(EfctCharaEffectRender(Slot(0)), 0);
    Slot(0)->mode = EFCT_CHARA_EFFECT_MODE_OPTION_BLUR;
    // Key numbers beyond the six keys are not written.
    const zuFVec c{1, 1, 1, 1};
    EfctCharaEffectSetColorKey(Slot(0), 6, &c, 2, 2, 1.0f);
    EfctCharaEffectSetColorKey(Slot(0), -1, &c, 2, 2, 1.0f);
}

TEST_F(EfctCharaEffectHolder, HolderUpdatesBusySlotsAndEndsWithTheTree) {
    SubCharacter* sc = Chara(0, 0, 500);
    EfctCharaEffectStartBlur1(sc, 0, 1.0f);
    EfctCharaEffectEndBlur1(sc, 1.0f);   // ends after 0.9 s
    // Sixty frames of 1/30 s give 2 s, well over the 0.9 s the ending takes, and the loop stops as
    // soon as the slot is free. The update goes through the holder, which has to pass it on to the
    // slot.
    for (int f = 0; f < 60 && !EfctCharaEffectCheckFree(Slot(0)); f++) EfctBasicUpdate(holder_, 1.0f / 30.0f);
    EXPECT_TRUE(EfctCharaEffectCheckFree(Slot(0)));
    EfctCharaEffectStartShining(sc, 0, 1.0f);
    EfctCharaEffectWorkDestroy(holder_);
    // The test has destroyed the holder itself. TearDown destroys whatever holder_ points to, so
    // the pointer must be null by then, and the registration must not keep the old address.
    holder_ = nullptr;
    EfctBasicControlWorkSetCharaEffectWork(nullptr);
    EXPECT_EQ(sc->efct_work, nullptr) << "destroying the holder clears its slots";
}

}  // namespace
