// Attachment, frames, looking and drawing: what follows a character and what
// stays where it was, the children's frames, the look conditions, the draw
// hooks and the forced depth test.
#include "src/game/efct/efct_frame.h"
#include "tests/src/game/efct/inst/inst_fixture.h"

namespace efctinst {
namespace {

using Attach = InstTest;

// Overwrites only x of the translation row and leaves the rest of the matrix as it is. The matrix
// is written directly here, so the update call has to follow for whatever hangs under the frame to
// take the new place.
void MoveFrame(EfctFrame* f, float x) {
    f->matrix.v[3].x = x;
    EfctFrameUpdateObjects(f);
}

// The script attaches the instance to character 1,0, is held by inst 4 until MARK is set, then
// detaches with inst 46. World x goes 5 at the attach, 9 after the character moves, and still 9
// once the character has gone on to 20.
TEST_F(Attach, DetachKeepsThePlace) {
    EfctHeader* h = Run(script({inst(57, 1, 0), inst(4, MARK, 1), inst(46), inst(0)}));
    Own(h, MagicControl(efcttest::TYPE_MAGIC, 1, 1));
    // Has to be set before the first Frames, because the attach runs in that frame and takes the
    // character's place from here.
    calls.charaPos = zuFVec{5.0f, 0.0f, 0.0f, 1.0f};
    Frames(h, 1);
    ASSERT_EQ(calls.charaFrames.size(), 1u);
    EfctFrame* chara = calls.charaFrames[0];
    EXPECT_EQ(World(h).x, 5.0f) << "at the character";
    MoveFrame(chara, 9.0f);
    EXPECT_EQ(World(h).x, 9.0f) << "following it";
    // Releases the wait, so the next frame runs the detach. The later move to 20 then shows
    // whether a link is left.
    h->core.flg |= MARK;
    Frames(h, 1);
    MoveFrame(chara, 20.0f);
    EXPECT_EQ(World(h).x, 9.0f) << "detached where it was carried";
    EXPECT_EQ(h->frame->parent, nullptr);
}

// The operand -1 selects all children. Each must hang under a frame of its own, since a shared one
// would tie the children together.
TEST_F(Attach, EveryChildGetsItsOwnCharacterFrame) {
    EfctHeader* h = Run(script({inst(58, -1, 1, 0), inst(0)}), 3);
    Own(h, MagicControl(efcttest::TYPE_MAGIC, 1, 1));
    Frames(h, 1);
    ASSERT_EQ(calls.charaFrames.size(), 3u);
    for (int i = 0; i < 3; i++) {
        EfctFrame* parent = EfctBasicGetChildByNo(h, i)->frame->parent;
        EXPECT_NE(parent, nullptr);
        // Compares only with the children before this one, which covers each pair once: 1-0, 2-0
        // and 2-1.
        for (int j = 0; j < i; j++) EXPECT_NE(parent, EfctBasicGetChildByNo(h, j)->frame->parent);
    }
    EXPECT_EQ(h->frame->parent, nullptr) << "the instance itself stays";
}

// Inst 13 puts child 0 under the instance, inst 4 holds the script until MARK is set, and inst 14
// takes the child out again.
TEST_F(Attach, ChildFramesUnderAndOutOfTheInstance) {
    EfctHeader* h = Run(script({inst(13, 0, 0), inst(4, MARK, 1), inst(14, 0, 1), inst(0)}), 2);
    h->frame->matrix.v[3].x = 100.0f;
    EfctFrameUpdateObjects(h->frame);
    EfctHeader* c = EfctBasicGetChildByNo(h, 0);
    // A local x of 3 under an instance at 100 gives the world x of 103 expected below, both before
    // and after the removal.
    c->frame->matrix.v[3].x = 3.0f;
    Frames(h, 1);
    EXPECT_EQ(c->frame->parent, h->frame);
    EXPECT_EQ(World(c).x, 103.0f) << "without reset the local place stays";
    EXPECT_EQ(EfctBasicGetChildByNo(h, 1)->frame->parent, nullptr);
    h->core.flg |= MARK;
    Frames(h, 1);
    EXPECT_EQ(c->frame->parent, nullptr);
    EXPECT_EQ(World(c).x, 103.0f) << "taken out keeping its world place";
}

// The expected testFlg is 1 after a first operand of 1 and 2 after 0, while a last operand of 0
// clears. Inst 85 changes the instance alone, inst 86 its child too.
TEST_F(Attach, DepthTestModes) {
    struct Case {
        std::vector<std::vector<u32>> steps;   // instructions in order
        u8 rootFlg, childFlg;
    };
    // The later setting replaces the earlier one, so 1 then 2 leaves 2. Clearing acts only on the
    // mode it names: with 2 set, clearing mode 1 leaves 2.
    const Case cases[] = {
        {{inst(85, 1, 1)}, 1, 0},
        {{inst(85, 1, 1), inst(85, 0, 1)}, 2, 0},
        {{inst(85, 0, 1), inst(85, 0, 0)}, 0, 0},
        {{inst(85, 0, 1), inst(85, 1, 0)}, 2, 0},
        {{inst(86, 1, 1)}, 1, 1},
        {{inst(86, 0, 1)}, 2, 2},
        {{inst(86, 0, 1), inst(86, 1, 1)}, 1, 1},
        {{inst(86, 1, 1), inst(86, 1, 0)}, 0, 0},
    };
    for (const Case& c : cases) {
        std::vector<u32> words;
        for (const auto& s : c.steps) words.insert(words.end(), s.begin(), s.end());
        const std::vector<u32> end = inst(0);
        words.insert(words.end(), end.begin(), end.end());
        EfctHeader* h = Run(words, 1);
        Frames(h, 1);
        EXPECT_EQ(h->core.testFlg, c.rootFlg) << testing::PrintToString(words);
        EXPECT_EQ(EfctBasicGetChildByNo(h, 0)->core.testFlg, c.childFlg) << testing::PrintToString(words);
    }
}

// Either bit, 0x2 or 0x800, in the magic control's flg is enough for inst 40 to look; with
// neither, the log stays empty.
TEST_F(Attach, LookAndDrawHooks) {
    struct Case {
        u32 emcFlg;
        bool looks;
    };
    for (Case c : {Case{0x0, false}, Case{0x2, true}, Case{0x800, true}}) {
        EfctHeader* h = Run(script({inst(40, 1, 0), inst(0)}));
        EfctMagicControl* emc = MagicControl(efcttest::TYPE_MAGIC, 1, 1);
        emc->header.core.flg = c.emcFlg;
        Own(h, emc);
        // Cleared after the setup, so the comparison below covers this one frame only.
        calls.log.clear();
        Frames(h, 1);
        EXPECT_EQ(calls.log, c.looks ? std::vector<std::string>{"look 1,0"} : std::vector<std::string>{}) << c.emcFlg;
    }
    // No character found: still drawn by a hook, so not by the lists.
    EfctHeader* h = Run(script({inst(81, 1, 5), inst(0)}));
    // This instance was given no magic control, so there is no character to find, and the hook
    // flag must be set all the same.
    Frames(h, 1);
    EXPECT_TRUE(h->core.flg & EFCT_FLG_RENDER_HOOK);
}

}  // namespace
}  // namespace efctinst
