// Game draw environment, game temporary texture, blends and stored images.
#include <cstring>

#include "platform/gs/gs_draw.h"
#include "platform/gs/gs_store.h"
#include "platform/gs/gs_values.h"
#include "src/game/sys/g_graphics.h"
#include "src/game/sys/g_gsprof.h"
#include "tests/src/sys/tex/tex_fixture_local.h"

namespace {

class Env : public TexTest {
protected:
    void SetUp() override {
        TexTest::SetUp();
        // Runs after the base set-up, so each test begins with a fresh environment at stack depth
        // 0.
        gGraphicInitEnvironment();
    }
};

TEST_F(Env, DrawSizeGivesTheAreaAndItsCorners) {
    // The area is centred on 2048: 2048 - 320 = 1728 and 2048 + 320 = 2368. The XYZ corners are in
    // sixteenths of a pixel and moved back by half a pixel, so 1728 * 16 - 8 = 27640.
    gGraphicSetDrawSize(640, 448);
    EXPECT_EQ(gGraphicDrawX0(), 1728);
    EXPECT_EQ(gGraphicDrawX1(), 2368);
    EXPECT_EQ(gGraphicDrawY0(), 1824);
    EXPECT_EQ(gGraphicDrawY1(), 2272);
    EXPECT_EQ(gGraphicDrawXYZ0(), 27640ul | (29176ul << 16));
    EXPECT_EQ(gGraphicDrawXYZ1(), static_cast<u_long>(2368 * 16 - 8) | (static_cast<u_long>(2272 * 16 - 8) << 16));
    gGraphicSetDrawSize(101, 51);
    // 101 / 2 gives 50, so the left edge is 2048 - 50; the buffer width itself keeps the odd
    // value.
    EXPECT_EQ(gGraphicDrawX0(), 1998) << "halves truncated";
    EXPECT_EQ(gGraphicBufferW(), 101);
}

TEST_F(Env, PushPopRestoresEveryFieldAndTheStackIsBounded) {
    // The upper 32 bits of FRAME are the write mask. Only the lower half is stored, and the mask
    // is supplied again by the argument of the getter.
    gGraphicSetFrameBuffer(0xffffffff00001234ul);
    EXPECT_EQ(gGraphicGetFrameBufferMask(0), 0x1234u) << "mask bits dropped";
    gGraphicSetZBuffer(0x100000123ul);
    gGraphicSetZpsm(TEX_PSMZ16S);
    gGraphicSetDrawBufferSize(640, 448);
    gGraphicSetDrawPosition(3, 4);
    gGraphicSetDrawSize(640, 448);
    gGraphicSetXYOffset(0x55);
    gGraphicSetScissor(0x66);
    gGraphicSetPartFrame(1);
    G_ENV before{};
    // Reads the state through the getters into one vector, so a single comparison covers all the
    // fields set above. A new environment field needs its getter added here, or a push or pop that
    // loses it goes unnoticed.
    auto snap = [] {
        return std::vector<u_long>{gGraphicGetFrameBufferMask(7), gGraphicGetZBufferMask(1), gGraphicGetXYOffset(),
                                   gGraphicGetScissor(), gGraphicDrawXYZ0(), gGraphicDrawXYZ1(),
                                   static_cast<u_long>(gGraphicDrawBufferW()), static_cast<u_long>(gGraphicDrawBufferH()),
                                   static_cast<u_long>(gGraphicBufferX()), static_cast<u_long>(gGraphicBufferY()),
                                   static_cast<u_long>(gGraphicIsPartFrame()), static_cast<u_long>(gGraphicGetZpsm())};
    };
    (void)before;
    std::vector<u_long> first = snap();
    // ZMSK is bit 32 of ZBUF, so asking with mask 1 gives the base 0x123 with that bit set.
    EXPECT_EQ(first[1], 0x100000123ul);
    gGraphicPushEnvironment();
    EXPECT_EQ(snap(), first) << "a push copies";
    // Each field gets a different value at the inner level; otherwise a pop that restored nothing
    // would still compare equal.
    gGraphicSetFrameBuffer(1);
    gGraphicSetZBuffer(2);
    gGraphicSetZpsm(0);
    gGraphicSetDrawBufferSize(64, 32);
    gGraphicSetDrawPosition(0, 0);
    gGraphicSetDrawSize(64, 32);
    gGraphicSetXYOffset(1);
    gGraphicSetScissor(1);
    gGraphicSetPartFrame(0);
    gGraphicPushEnvironment();
    gGraphicPushEnvironment();
    EXPECT_EQ(gGraphicEnvironmentDepth(), 3);
    // Depth counts from 0, so the four entries end at depth 3. The refused push must not raise the
    // depth, or the three pops below would stop one level short of the first entry.
    gGraphicPushEnvironment();   // a fifth entry does not exist
    EXPECT_EQ(gGraphicEnvironmentDepth(), 3);
    gGraphicPopEnvironment();
    gGraphicPopEnvironment();
    gGraphicPopEnvironment();
    EXPECT_EQ(snap(), first);
    gGraphicPopEnvironment();   // below the first: ignored
    EXPECT_EQ(gGraphicEnvironmentDepth(), 0);
    EXPECT_EQ(snap(), first);
}

TEST_F(Env, FrameAndZBufferAsTextures) {
    // FBW sits at bit 16 of FRAME and counts 64 pixels, so 10 means 640. It becomes TBW unchanged,
    // while TW and TH are powers of two that cover the size: 640 needs 1024 = 2^10 and 448 needs
    // 512 = 2^9.
    gGraphicSetFrameBuffer(0x0 | (10ul << 16));
    gGraphicSetDrawBufferSize(640, 448);
    u_long t = gGetDrawBufTex0();
    EXPECT_EQ((t >> 14) & 0x3f, 10u) << "TBW";
    EXPECT_EQ((t >> 26) & 0xf, 10u) << "TW";
    EXPECT_EQ((t >> 30) & 0xf, 9u) << "TH";
    EXPECT_EQ((t >> 34) & 7, 3u) << "TCC 1, TFX decal";
    gGraphicSetZBuffer(0x8c);
    gGraphicSetZpsm(TEX_PSMZ16S);
    gGraphicSetDrawBufferSize(640, 224);
    u_long z = gGetZBufTex0();
    // ZBUF counts pages and TBP0 counts blocks, 32 to a page.
    EXPECT_EQ(z & 0x3fff, 0x8cu * 32);
    EXPECT_EQ((z >> 20) & 0x3f, static_cast<u_long>(TEX_PSMZ16S));
    EXPECT_EQ((z >> 30) & 0xf, 8u) << "224 rounds to 256";
}

TEST_F(Env, RenderingIntoATextureAndBack) {
    u_int tmp = TexTmpAlloc(128, 64, 1, 0);
    u_int zt = TexTmpAlloc(128, 64, 1, TEX_PSMZ16);
    TexTmpLock(tmp);
    TexTmpLock(zt);
    u_long screen_frame = gGraphicGetFrameBufferMask(0);
    std::vector<GsPrim> prims = SendVif1([&](sceVif1Packet* pk) {
        // An unregistered target is refused before anything is pushed: the single reset below
        // brings the depth back to 0.
        EXPECT_EQ(gGraphicSetTexTmpFrameBuffer(pk, 0x999, 0), 1);
        EXPECT_EQ(gGraphicSetTexTmpFrameBuffer(pk, tmp, zt), 0);
        EXPECT_EQ(gGraphicGetFrameBufferMask(0), TexRegFRAME(tmp));
        // The draw area follows the target: 128 pixels wide, centred on 2048.
        EXPECT_EQ(gGraphicDrawX0(), 2048 - 64);
        gGraphicResetTexTmpFrameBuffer(pk);
    });
    EXPECT_EQ(gGraphicGetFrameBufferMask(0), screen_frame);
    EXPECT_EQ(gGraphicEnvironmentDepth(), 0);
    uint64_t regs[GS_REG_MAX];
    const GsFrame& f = GsRecordCurrent();
    // Replays all the recorded writes, so regs holds the state the GS is left in after the reset.
    GsRegsAt(f, static_cast<uint32_t>(f.writes.size()), regs);
    EXPECT_EQ(regs[GS_FRAME_1], screen_frame);
    EXPECT_EQ(regs[GS_TEST_1], G_ENV_TEST_DEFAULT);
    bool saw_target = false;
    // The final state shows the screen again, so only the list of writes can prove that the target
    // was ever selected.
    for (const GsWrite& w : f.writes)
        if (w.reg == GS_FRAME_1 && w.value == TexRegFRAME(tmp)) saw_target = true;
    EXPECT_TRUE(saw_target);
}

TEST_F(Env, VideoModeAndClearColour) {
    // The mode is display type * 3 + Z depth, here 1 * 3 + 2. A display type out of range gives
    // -1.
    EXPECT_EQ(screen_mode(1, 2), 5);
    EXPECT_EQ(screen_mode(3, 0), -1);
    // A new mode takes effect at the next frame swap.
    gGraphicModeSetDisplayType(1);
    Swap();
    EXPECT_EQ(zuGraphicMode(), 3);
    gGraphicModeSetZDepth(1);
    Swap();
    EXPECT_EQ(zuGraphicMode(), 4);
    // Movie mode works through the Z depth: it becomes 2 while the display type stays 1, which
    // makes mode 5 after the swap.
    gGraphicModeSetMovieMode(1);
    Swap();
    EXPECT_EQ(gGraphicModeGetZDepth(), 2);
    EXPECT_EQ(gGraphicModeGetDisplayType(), 1);
    gGraphicModeSetZDepth(9);   // from a damaged save: ignored
    gGraphicModeSetDisplayType(-1);
    // The swap would apply a pending change, so mode 5 afterwards shows that neither bad value was
    // taken over.
    Swap();
    EXPECT_EQ(zuGraphicMode(), 5);
    gGraphicModeSetDisplayType(0);
    Swap();
    gGraphicModeSetZDepth(0);
    Swap();
    EXPECT_EQ(zuGraphicMode(), 0);
    gSetClearColor(1, 2, 3, 0x80);
    // Red is the lowest byte and alpha the highest.
    EXPECT_EQ(gGetClearColor(), 0x80030201u);
}

TEST_F(Env, GameTemporaryTextureSitsBehindASixteenBitZBuffer) {
    // The rest of the test depends on this: the temporary lies at a fixed offset from the start of
    // the Z buffer.
    ASSERT_EQ(zuGraphicBufferZpsm(), TEX_PSMZ16S);
    EXPECT_EQ(gTexTmpAlloc(64, 64, TEX_PSMT8), 0u) << "format";
    EXPECT_EQ(gTexTmpAlloc(2048, 2048, 0), 0u) << "too big";
    u_int no = gTexTmpAlloc(256, 128, 0);
    ASSERT_EQ(no, G_TEX_TMP_NO);
    EXPECT_EQ(gTexTmpAlloc(64, 64, 0), 0u) << "only one";
    EXPECT_EQ(TexTBufBaseAddress(no), zuGraphicZBufferAddress() + G_TEX_TMP_ZOFFSET);
    EXPECT_EQ(gTexTmpLock(no), 0);
    // This lock is a flag, not a count. The second call is refused, so the one unlock below is
    // enough to let the texture be freed.
    EXPECT_EQ(gTexTmpLock(no), 1);
    gTexTmpFree(no);
    EXPECT_NE(TexAddress(no), nullptr) << "locked: kept";
    gTexTmpUnlock(no);
    gTexTmpFree(no);
    EXPECT_EQ(TexAddress(no), nullptr);
    EXPECT_EQ(gTexTmpLock(no), 1);
}

TEST_F(Env, ZClearAndProfilingLabel) {
    gGraphicSetDrawBufferSize(640, 448);
    gGraphicSetDrawSize(640, 448);
    // Drops what the set-up recorded, so that the clear is the only primitive counted below.
    GsRecordClear();
    gGraphicClearZbufferByAlphaMask(0x40);
    gGsProfSendLabel(0x1234);
    std::vector<GsPrim> prims = PrimsNow();
    ASSERT_EQ(prims.size(), 1u);
    const GsFrame& f = GsRecordCurrent();
    // FBMSK fills the upper half of FRAME; all ones keep the colour buffer as it is, so the sprite
    // changes Z alone. The alpha test with reference 0x40 picks the pixels, and Z ALWAYS lets the
    // new value replace any old depth.
    EXPECT_EQ(GsPrimReg(f, prims[0], GS_FRAME_1) >> 32, 0xffffffffu) << "colour masked";
    u_long test = GsPrimReg(f, prims[0], GS_TEST_1);
    EXPECT_EQ((test >> 4) & 0xff, 0x40u);
    EXPECT_EQ((test >> 1) & 7, 5u) << "GEQUAL";
    EXPECT_EQ((test >> 17) & 3, 1u) << "Z ALWAYS";
    // Texture coordinates are in sixteenths of a texel, so the sprite reads the full 640 width.
    EXPECT_EQ(prims[0].v[1].u, 640 * 16);
    uint64_t regs[GS_REG_MAX];
    GsRegsAt(f, static_cast<uint32_t>(f.writes.size()), regs);
    EXPECT_EQ(regs[GS_TEST_1], G_ENV_TEST_DEFAULT);
    EXPECT_EQ(regs[GS_LABEL], 0x1234u);
}

// ---- blends -------------------------------------------------------------------

class Blend : public Env {
protected:
    // Primitives of the queued blend packet.
    std::vector<GsPrim> Run(u_int& out, u_int (*f)()) {
        GsRecordClear();
        out = f();
        return PrimsNow();
    }
    // Gives the register value in force when that primitive was drawn, not the one at the end of
    // the recording.
    static uint64_t R(const GsPrim& p, int reg) { return GsPrimReg(GsRecordCurrent(), p, reg); }
};

TEST_F(Blend, TintAndBackgroundColourDrawIntoANewTemporary) {
    Make({1, 32, 32, TEX_PSMCT32});
    Make({2, 128, 64, TEX_PSMT8});
    GsRecordClear();
    const float white[4] = {1, 1, 1, 1};
    const float bg[4] = {0.5f, 2.0f, -1.0f, 1.0f};
    // The four calls only queue their drawing, and PrimsNow runs it in call order. Tint is
    // primitive 0, the background blend 1 and 2, the first cross-fade 3 and 4, the second 5 and 6.
    u_int tint = gGraphicTextureColorPre(1, white);
    u_int back = gGraphicTextureBGColorPre(1, bg, 0.25f);
    u_int cross = gGraphicTextureBlendPre(1, 2, 0.5f);
    u_int cross2 = gGraphicTextureBlend2Pre(2, 1, 1.0f);
    std::vector<GsPrim> prims = PrimsNow();
    ASSERT_NE(tint, 0u);
    ASSERT_NE(back, 0u);
    ASSERT_NE(cross, 0u);
    ASSERT_NE(cross2, 0u);
    EXPECT_EQ(TexAddress(tint)->w, 64) << "narrow textures stretch to 64";
    ASSERT_EQ(prims.size(), 1u + 2u + 2u + 2u);
    // Tint: one textured sprite, Cs x As, white at 128, into the target.
    EXPECT_EQ(R(prims[0], GS_ALPHA_1), 0x88u);
    // 0x88 reads as (Cs - 0) * As + 0. A colour of 1.0 becomes 128, which the GS treats as one.
    EXPECT_EQ(R(prims[0], GS_FRAME_1), TexRegFRAME(tint));
    EXPECT_EQ(prims[0].v[1].r, 128);
    // 32 source texels are spread over the 64 pixels of the target, which is centred on 2048 with
    // the usual half-pixel shift.
    EXPECT_EQ(prims[0].v[1].u, 32 * 16);
    EXPECT_EQ(prims[0].v[0].x, (2048 - 32) * 16 - 8);
    EXPECT_EQ(prims[0].v[1].x, (2048 + 32) * 16 - 8);
    EXPECT_EQ(R(prims[0], GS_TEST_1), GS_TEST_PASS_ALL);
    // Background: a plain fill of the clamped colour, then the texture at
    // 1 - blend.
    EXPECT_EQ(prims[1].prim & 7, GS_PRIM_SPRITE);
    EXPECT_EQ(prims[1].prim & 0x10, 0) << "untextured";
    // The fill scales colours by 255 and cuts off the fraction: 0.5 gives 127, while 2.0 is held
    // at 255 and -1.0 at 0. Alpha is scaled by 128 instead.
    EXPECT_EQ(prims[1].v[1].r, 127);
    EXPECT_EQ(prims[1].v[1].g, 255);
    EXPECT_EQ(prims[1].v[1].b, 0);
    EXPECT_EQ(prims[1].v[1].a, 128);
    // 0x44 reads as (Cs - Cd) * As + Cd, so the vertex alpha is the weight of the texture: (1 -
    // 0.25) * 128 = 96.
    EXPECT_EQ(R(prims[2], GS_ALPHA_1), 0x44u);
    EXPECT_EQ(prims[2].v[1].a, 96);
    EXPECT_EQ(R(prims[2], GS_FRAME_1), TexRegFRAME(back));
    // Cross-fades: the first drawn as it is, the second over it by FIX.
    EXPECT_EQ(R(prims[3], GS_ALPHA_1), 0u);
    // 0x64 is the same mix with the constant FIX, from bit 32 up, as weight: 0.5 * 128 = 64.
    EXPECT_EQ(R(prims[4], GS_ALPHA_1), 0x64u | (64ul << 32));
    EXPECT_EQ(R(prims[4], GS_TEX0_1) & 0x3fff, TexTBufRegTEX0(2) & 0x3fff);
    EXPECT_EQ(prims[4].v[1].u, 128 * 16) << "each by its own size";
    // 0xA8 with FIX 0x80 multiplies the source by 1.0 and ignores what is in the target.
    EXPECT_EQ(R(prims[5], GS_ALPHA_1), 0x80000000A8u);
    EXPECT_EQ(R(prims[5], GS_TEX1_1), 0x61u) << "bilinear";
    EXPECT_EQ(R(prims[6], GS_ALPHA_1), 0x64u | (128ul << 32));
    uint64_t regs[GS_REG_MAX];
    const GsFrame& f = GsRecordCurrent();
    GsRegsAt(f, static_cast<uint32_t>(f.writes.size()), regs);
    EXPECT_EQ(regs[GS_FRAME_1], gGraphicGetFrameBufferMask(0)) << "the game's state restored";
    EXPECT_EQ(regs[GS_CLAMP_1], 5u);
    // Every successful blend leaves its temporary allocated for the caller, who has to give it
    // back through this call.
    for (u_int t : {tint, back, cross, cross2}) gGraphicTextureBlendPost(t);
    EXPECT_EQ(TexTmpCount(), 0);
    gGraphicTextureBlendPost(0);
}

TEST_F(Blend, RefusedWithoutSourcesOrAFreeTemporary) {
    Make({1, 64, 32, TEX_PSMCT32});
    const float white[4] = {1, 1, 1, 1};
    EXPECT_EQ(gGraphicTextureColorPre(9, white), 0u);
    // The second source is missing although the first exists; both must be checked before a
    // temporary is taken.
    EXPECT_EQ(gGraphicTextureBlendPre(1, 9, 0.5f), 0u);
    EXPECT_EQ(TexTmpCount(), 0) << "nothing allocated";
    std::vector<u_int> all;
    // Uses up all the temporaries, while the source itself stays registered.
    for (int i = 0; i < TEX_TMP_MAX; i++) all.push_back(TexTmpAlloc(64, 32, 1, 0));
    GsRecordClear();
    EXPECT_EQ(gGraphicTextureColorPre(1, white), 0u);
    EXPECT_EQ(TaskQueueLength(TASK_CHANNEL_VIF1), 0) << "nothing queued to draw over the screen";
    EXPECT_TRUE(PrimsNow().empty());
    for (u_int t : all) TexTmpFree(t);
    // Page area full of locked runs: the target cannot be placed.
    u_int big = TexTmpAlloc(640, 448, 1, 0);
    // 640 x 448 at 32 bits takes 10 x 14 = 140 pages, the whole texture area, and the lock keeps
    // it from being evicted.
    TexTmpLock(big);
    EXPECT_EQ(gGraphicTextureColorPre(1, white), 0u);
    // The one left is the big texture: the blend gave back the temporary that it could not place.
    EXPECT_EQ(TexTmpCount(), 1);
}

TEST_F(Blend, MessageBlendCopiesTheTextureAndRestores) {
    Make({1, 96, 40, TEX_PSMCT32});
    GsRecordClear();
    u_int t = gGraphicTextureMessageBlendPre(1, 0, 3, 10, 10, 0.0f);
    std::vector<GsPrim> prims = PrimsNow();
    ASSERT_NE(t, 0u);
    ASSERT_EQ(prims.size(), 1u);
    EXPECT_EQ(R(prims[0], GS_FRAME_1), TexRegFRAME(t));
    // 0x156 is a sprite (6) with texturing (0x10), blending (0x40) and texel coordinates (0x100).
    EXPECT_EQ(prims[0].prim & 0x1ff, 0x156 & 0x1ff);
    EXPECT_EQ(gGraphicEnvironmentDepth(), 0);
    uint64_t regs[GS_REG_MAX];
    const GsFrame& f = GsRecordCurrent();
    GsRegsAt(f, static_cast<uint32_t>(f.writes.size()), regs);
    EXPECT_EQ(regs[GS_FRAME_1], gGraphicGetFrameBufferMask(0));
    gGraphicTextureBlendPost(t);
    EXPECT_EQ(gGraphicTextureMessageBlendPre(5, 0, 0, 0, 0, 0), 0u);

    // Called with the environment stack full: the copy is still made, and the
    // caller's environment stays current and is what the GS is left with.
    for (int i = 0; i < 3; i++) gGraphicPushEnvironment();
    // A value found nowhere else in this test, so that finding it again in the environment and in
    // the GS proves it was restored and not merely reset to a default.
    gGraphicSetXYOffset(0x12340000ul | 0x560);
    const u_long frame = gGraphicGetFrameBufferMask(0);
    GsRecordClear();
    t = gGraphicTextureMessageBlendPre(1, 0, 3, 10, 10, 0.0f);
    prims = PrimsNow();
    ASSERT_NE(t, 0u);
    ASSERT_EQ(prims.size(), 1u);
    EXPECT_EQ(R(prims[0], GS_FRAME_1), TexRegFRAME(t));
    // Neither pushed nor popped on balance: an unmatched pop after a refused push would show here
    // as depth 2.
    EXPECT_EQ(gGraphicEnvironmentDepth(), 3);
    EXPECT_EQ(gGraphicGetXYOffset(), 0x12340000ul | 0x560);
    const GsFrame& g = GsRecordCurrent();
    GsRegsAt(g, static_cast<uint32_t>(g.writes.size()), regs);
    EXPECT_EQ(regs[GS_FRAME_1], frame);
    EXPECT_EQ(regs[GS_XYOFFSET_1], 0x12340000ul | 0x560);
    gGraphicTextureBlendPost(t);
}

// ---- stored images -------------------------------------------------------------

using Store = Env;

TEST_F(Store, HeaderBlocksRoundToPages) {
    u_int no = gGraphicTexAlloc(320, 224, 0);
    ASSERT_EQ(no, G_STORE_IMAGE_NO0);
    const TexHeader* hp = TexAddress(no);
    // A 32-bit page covers 64 x 32 pixels, so 320 x 224 takes 5 x 7 = 35 pages. That is 35 * 512 =
    // 17920 quadwords, or 286720 bytes, plus the 128 bytes in front of the image.
    EXPECT_EQ(hp->n_pages, 35);
    EXPECT_EQ(hp->tqwc, 17920u);
    EXPECT_EQ(hp->size, 286848u);
    EXPECT_EQ(hp->id, G_STORE_IMAGE_ID);
    EXPECT_EQ(hp->tex_offset, 128);
    EXPECT_EQ(hp->tbw, 5);
    EXPECT_EQ(hp->tw, 9);
    EXPECT_EQ(hp->th, 8);
    u_int s16 = gGraphicTexAlloc(100, 10, TEX_PSMCT16S);
    // Pages of this 16-bit format are 64 lines high, so 10 lines round up to 64.
    EXPECT_EQ(TexAddress(s16)->dh, 64);
    EXPECT_EQ(gGraphicTexAlloc(64, 64, TEX_PSMT8), 0u);
    EXPECT_EQ(gGraphicTexAlloc(0, 64, 0), 0u);
    // Starts at 2 because the two successful calls above hold a slot each; the refused ones took
    // none.
    for (int i = 2; i < G_STORE_IMAGE_MAX; i++) EXPECT_NE(gGraphicTexAlloc(64, 32, 0), 0u);
    EXPECT_EQ(gGraphicTexAlloc(64, 32, 0), 0u) << "a ninth";
    gGraphicTexFree(no);
    EXPECT_EQ(TexAddress(no), nullptr);
    EXPECT_EQ(gGraphicTexAlloc(64, 32, 0), no);
    for (int i = 0; i < G_STORE_IMAGE_MAX; i++) gGraphicTexFree(G_STORE_IMAGE_NO0 + i);
    gGraphicTexFree(G_STORE_IMAGE_NO0);
    // A soft reset empties the registry and the heap: every slot is free again.
    for (int i = 0; i < G_STORE_IMAGE_MAX; i++) gGraphicTexAlloc(64, 32, 0);
    ASSERT_NE(gTexTmpAlloc(64, 64, 0), 0u);
    // The registry goes first because its headers lie in the heap that zuFreeAll then takes back.
    // The slots must also come free without a gGraphicTexFree for each, or the loop below would
    // get 0.
    TexQuit();
    zuFreeAll();
    TexInit();
    for (int i = 0; i < G_STORE_IMAGE_MAX; i++) EXPECT_EQ(gGraphicTexAlloc(64, 32, 0), G_STORE_IMAGE_NO0 + i);
    EXPECT_EQ(gTexTmpAlloc(64, 64, 0), G_TEX_TMP_NO);
    for (int i = 0; i < G_STORE_IMAGE_MAX; i++) gGraphicTexFree(G_STORE_IMAGE_NO0 + i);
    gTexTmpFree(G_TEX_TMP_NO);
    // A caller image its header block cannot reach by a 16-bit offset.
    void* far_image = zuMalloc(16);
    EXPECT_EQ(gGraphicTexAlloc2(64, 32, 0, far_image), 0u);
    zuFree(far_image);
}

TEST_F(Store, ReadBackRunsInStripsAndCopiesGsMemory) {
    // A 640 x 448 32-bit picture at the first page of the texture area.
    u_int src = TexTmpAlloc(640, 448, 1, 0);
    ASSERT_EQ(TexTmpLock(src), 0);
    // Writes a sparse grid of pixels. y stays below 1000, so x * 1000 + y is different at each of
    // them and a shifted line or column can't pass for the right one.
    for (int y = 0; y < 448; y += 7)
        for (int x = 0; x < 640; x += 13) GsMemWritePixel(0, 372 * 32, 10, x, y, static_cast<uint32_t>(x * 1000 + y));
    u_int dst = gGraphicTexAlloc(640, 448, 0);
    ASSERT_NE(dst, 0u);
    GsRecordClear();
    // Only queues the read-back; the destination is filled when PrimsNow runs the queue.
    gGraphicTexStoreImageByTask(src, dst);
    gGraphicTexStoreImageByTask(src, 0);   // refused
    PrimsNow();
    std::vector<uint64_t> rrh;
    for (const GsWrite& w : GsRecordCurrent().writes)
        if (w.reg == GS_TRXREG) rrh.push_back(w.value >> 32);
    // RRH, the upper half of TRXREG, is the height of each transfer: 204 + 204 + 40 = 448 lines.
    EXPECT_EQ(rrh, (std::vector<uint64_t>{204, 204, 40}));
    const TexHeader* hp = TexAddress(dst);
    const auto* img = reinterpret_cast<const uint32_t*>(reinterpret_cast<const u_char*>(hp) + hp->tex_offset);
    // The steps are multiples of those used for writing (63 = 9 * 7, 91 = 7 * 13), so only pixels
    // that were written get compared.
    for (int y = 0; y < 448; y += 7 * 9)
        for (int x = 0; x < 640; x += 13 * 7) EXPECT_EQ(img[y * 640 + x], static_cast<uint32_t>(x * 1000 + y));

    u_int other = gGraphicTexAlloc(320, 224, 0);
    GsRecordClear();
    gGraphicTexStoreImageByTask(src, other);   // sizes differ: refused
    EXPECT_EQ(TaskQueueLength(TASK_CHANNEL_VIF1), 0);
    gGraphicStoreImage(0, 10, 0, const_cast<uint32_t*>(img), 0, 0, 0, 10);   // no width: nothing
    gGraphicTexFree(dst);
    gGraphicTexFree(other);
}

}  // namespace

namespace {

// What the blends leave in their targets, drawn by the host GS.
TEST_F(Blend, PixelsOfTintAndBackgroundBlends) {
    GsDrawSetEnabled(true);   // reads drawn pixels
    TexHeader* hp = Make({1, 64, 32, TEX_PSMCT32, 21});
    auto* img = reinterpret_cast<uint32_t*>(const_cast<uint8_t*>(TexFixtureImage(hp)));
    // Alpha 0x80 counts as 1.0 in the blend, so neither tint nor mix should change the colours of
    // the source.
    for (int i = 0; i < 64 * 32; i++) img[i] = (img[i] & 0x00ffffffu) | 0x80000000u;
    const float white[4] = {1, 1, 1, 1};
    const float bg[4] = {1.0f, 0.5f, 0.0f, 1.0f};
    u_int copy = gGraphicTextureColorPre(1, white);
    // Blend 0 gives the texture its full weight and blend 1 gives it none, so the two targets show
    // the texture alone and the background alone.
    u_int over = gGraphicTextureBGColorPre(1, bg, 0.0f);
    u_int plain = gGraphicTextureBGColorPre(1, bg, 1.0f);
    // Draws the queued blends; the targets hold nothing to compare before this.
    PrimsNow();
    auto px = [](u_int no, int x, int y) {
        // The base address is in words and the reader wants blocks of 64 words; a buffer width of
        // 1 stands for 64 pixels.
        return GsMemReadPixel(TEX_PSMCT32, TexTBufBaseAddress(no) / 64, 1, static_cast<uint32_t>(x),
                              static_cast<uint32_t>(y));
    };
    for (int y : {0, 9, 31})
        for (int x : {0, 17, 63}) {
            SCOPED_TRACE(testing::Message() << x << "," << y);
            EXPECT_EQ(px(copy, x, y), img[y * 64 + x]) << "an unchanged copy";
            EXPECT_EQ(px(over, x, y) & 0xffffffu, img[y * 64 + x] & 0xffffffu) << "fully opaque over the colour";
            // Red 255 is the low byte, green 0.5 * 255 cut to 127 is 0x7f, and blue is 0.
            EXPECT_EQ(px(plain, x, y) & 0xffffffu, 0x007fffu) << "the plain colour";
        }
    for (u_int t : {copy, over, plain}) gGraphicTextureBlendPost(t);
}

}  // namespace
