/*
 * Builds small animation files in memory, plays them on short bone chains and checks the resulting
 * poses, counters and return values. A description becomes bytes through mk::BuildAnime and goes
 * to the player from the engine heap or from an archive. The player gets its skeleton first, then
 * the data, and each zuExecAnime3d call then advances it by the rate set with zuAnime3dSetDF. That
 * rate belongs to no single player, so the fixture sets it again before each test. Most checks
 * read the root's x translation, which in the simplest data equals the frame number.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "platform/cdvd/cd_darfile.h"
#include "platform/ee/ee_addr.h"
#include "platform/ee/ee_printf.h"
#include "src/map3d/anime.h"
#include "src/map3d/skelton.h"
#include "src/sys/s_dar.h"
#include "tools/lib/anime_builder.h"
#include "zu/sys/zu_memory.h"
#include "zu/vu0/zu_vu0quaternion.h"

namespace {

using mk::AnimeDesc;
using mk::AnimeKey;

// An animation file copied into the engine heap, as a loaded file would be.
struct HeapAnime {
    // Owned by this object and released in the destructor. Copying is deleted because two owners
    // would free the same block twice.
    void* data;
    explicit HeapAnime(const std::vector<u8>& b) {
        data = zuMalloc(static_cast<int>(b.size()));
        std::memcpy(data, b.data(), b.size());
    }
    explicit HeapAnime(const AnimeDesc& d) : HeapAnime(mk::BuildAnime(d)) {}
    ~HeapAnime() { zuFree(data); }
    HeapAnime(const HeapAnime&) = delete;
    HeapAnime& operator=(const HeapAnime&) = delete;
};

AnimeKey RotTrans(float tx, float ty, float tz, float rx, float ry, float rz) {
    AnimeKey k;
    k.type = TYPE_ROT_TRANS;
    k.t[0] = tx;
    k.t[1] = ty;
    k.t[2] = tz;
    k.r[0] = rx;
    k.r[1] = ry;
    k.r[2] = rz;
    return k;
}

// Root translation x = frame number: the frame shown is readable from the
// root matrix.
AnimeDesc Counter(int frames, bool loop, int version = ANIME_VERSION_F) {
    AnimeDesc d;
    d.version = version;
    d.loop = loop;
    d.roots = {true};
    // The y rotation grows by 0.1 a frame as well, which gives the half-speed test a rotation to
    // check between frames 0 and 1. With frames at 0 nothing is added, and the result is a file
    // without frames.
    for (int f = 0; f < frames; f++) d.frames.push_back({RotTrans(static_cast<float>(f), 0, 0, 0, 0.1f * f, 0)});
    return d;
}

// A three-bone chain moving through values every format holds closely.
AnimeDesc Motion(int version, bool extended) {
    AnimeDesc d;
    d.version = version;
    d.extended = extended;
    d.roots = {true, false, false};
    for (int f = 0; f < 12; f++) {
        // Every translation below is a multiple of 0.25 and at most 16.5 (1.5 * 11), so a half
        // float holds it exactly and only the rotations can lose precision.
        float a = 0.25f * f;
        d.frames.push_back({RotTrans(1.5f * f, 10.0f, -2.0f, a, 0.5f, -a),
                            RotTrans(0.0f, 4.0f, 0.5f, 0.0f, a, 0.0f),
                            RotTrans(2.0f, 0.0f, 0.25f * f, -a, 0.0f, 0.3f)});
    }
    if (extended) d.imm_frames = {0, 4, 8};
    return d;
}

class AnimePlayer : public testing::Test {
protected:
    void SetUp() override {
        zuInitAnime3d();
        zuAnime3dSetDF(1.0f);
        std::memset(&ap, 0, sizeof ap);
    }
    // The HeapAnime locals of a test body are already destroyed when this runs, so nothing here
    // may depend on animation data. A test that never calls Bones arrives with ap.top still null
    // from SetUp.
    void TearDown() override {
        FreeSkeltons(ap.top);
        zuAnime3dResetSkeleton(&ap);
    }
    // Each entry is the index of a bone's parent, with -1 for a root. Nothing is freed here, so a
    // test that swaps skeletons must free ap.top before calling this again.
    void Bones(std::vector<s16> parents) {
        zuSkelton* top = GetSkeletons(static_cast<int>(parents.size()), parents.data());
        zuAnime3dSetSkeleton(&ap, top, static_cast<int>(parents.size()));
    }
    float RootX() const { return ap.top->m.m[3][0]; }
    zuAnime3d ap;
};

// Expected model matrices of a chain from the key values of one frame.
std::vector<zuMat> Expected(const std::vector<AnimeKey>& keys) {
    std::vector<zuMat> out;
    for (size_t i = 0; i < keys.size(); i++) {
        zuFVec r{keys[i].r[0], keys[i].r[1], keys[i].r[2], 0};
        zuQuat q;
        zuVu0RotQuatXYZ(&q, &r);
        zuMat local;
        zuVu0QuatToMat(&local, &q);
        local.v[3] = zuFVec{keys[i].t[0], keys[i].t[1], keys[i].t[2], 1};
        if (i == 0) {
            out.push_back(local);
        } else {
            zuMat m;
            zuMulMatrixTrans(&m, &local, &local.v[3], &out[i - 1]);
            out.push_back(m);
        }
    }
    return out;
}

void ExpectNear(const zuMat& a, const zuMat& b, float tol) {
    for (int i = 0; i < 4; i++)
        for (int j = 0; j < 4; j++) EXPECT_NEAR(a.m[i][j], b.m[i][j], tol) << "[" << i << "][" << j << "]";
}

TEST(AnimeData, HalfFloats) {
    struct {
        u16 h;
        float f;
    } cases[] = {{0x3C00, 1.0f}, {0x0000, 0.0f}, {0xC000, -2.0f}, {0x3800, 0.5f}, {0x4900, 10.0f}, {0x3555, 0.333251953f}};
    for (auto& c : cases) EXPECT_EQ(zuSFtoF(c.h), c.f) << std::hex << c.h;
    // Negative zero compares equal to zero, so the sign bit has to be tested on its own.
    EXPECT_TRUE(std::signbit(zuSFtoF(0x8000)));
}

TEST(AnimeData, HeaderOfEitherLayout) {
    AnimeDesc d = Counter(7, true);
    HeapAnime plain(d);
    d.extended = true;
    HeapAnime ext(d);
    for (void* p : {plain.data, ext.data}) {
        EXPECT_EQ(zuGetAnime3dFrames(p), 7);
        EXPECT_EQ(zuGetAnime3dLoopFlag(p), 1);
    }
    EXPECT_EQ(zuGetAnime3dFrames(nullptr), 1);
    EXPECT_EQ(zuGetAnime3dLoopFlag(nullptr), 0);
    // The version number selects the decoding function. A null result marks a version that cannot
    // be played, which is the case the version 0 file below relies on.
    EXPECT_EQ(CheckVersion(0), nullptr);
    EXPECT_EQ(CheckVersion(4), Exec);
    EXPECT_EQ(CheckVersion(2), ExecFF);
    EXPECT_EQ(CheckVersion(7), ExecSF);
}

// Each stream version, plain and extended, decodes to the key values.
class AnimeDecode : public AnimePlayer, public testing::WithParamInterface<std::tuple<int, bool>> {};

TEST_P(AnimeDecode, MatchesKeyValues) {
    auto [version, extended] = GetParam();
    AnimeDesc d = Motion(version, extended);
    HeapAnime a(d);
    Bones({-1, 0, 1});
    zuSetAnime3d(&ap, a.data);
    // The full float version must match closely; the other two get a bound fifty times wider.
    float tol = version == ANIME_VERSION_F ? 2e-4f : 1e-2f;
    for (int f = 0; f < 12; f++) {
        // The first update shows frame 0, so after update f the bones must hold the keys of frame
        // f.
        zuExecAnime3d(&ap, 0);
        std::vector<zuMat> want = Expected(d.frames[f]);
        zuSkelton* sk = ap.top;
        for (int i = 0; i < 3; i++, sk = sk->next) {
            SCOPED_TRACE(testing::Message() << "frame " << f << " bone " << i);
            ExpectNear(sk->m, want[i], tol);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Versions, AnimeDecode,
                         testing::Combine(testing::Values(ANIME_VERSION_F, ANIME_VERSION_FF, ANIME_VERSION_SF),
                                          testing::Bool()));

TEST_F(AnimePlayer, UnplayableDataIsNoData) {
    Bones({-1});
    AnimeDesc d = Counter(4, false);
    std::vector<u8> bytes = mk::BuildAnime(d);
    // Clearing the version bits in byte 2 leaves the rest of the file intact, so the version alone
    // causes the refusal.
    bytes[2] &= static_cast<u8>(~ANIME_FLAG_VERSION);  // version 0
    HeapAnime v0(bytes);
    EXPECT_EQ(zuSetAnime3d(&ap, v0.data), 0);
    EXPECT_EQ(ap.is_ok, 0);
    // Without data an update returns 1, the same value as a finished animation, so a caller
    // waiting for the end does not wait forever.
    EXPECT_EQ(zuExecAnime3d(&ap, 1), 1);

    // The version is valid here, but there is no frame to show. The seek and the blend that follow
    // must also leave the player without data.
    HeapAnime empty(Counter(0, true));
    zuSetAnime3d(&ap, empty.data);
    EXPECT_EQ(ap.is_ok, 0);
    EXPECT_EQ(zuExecAnime3d(&ap, 1), 1);
    zuSetAnime3dFrame(&ap, 3);
    zuInterAnime3d(&ap, empty.data, 4);
    EXPECT_EQ(ap.is_ok, 0);
}

TEST_F(AnimePlayer, NonLoopingPlaysEachFrameAndEnds) {
    HeapAnime a(Counter(10, false));
    Bones({-1});
    zuSetAnime3d(&ap, a.data);
    for (int f = 0; f < 10; f++) {
        int r = zuExecAnime3d(&ap, 0);
        EXPECT_FLOAT_EQ(RootX(), static_cast<float>(f));
        // The end is reported by the update that shows the last frame, not by the one after it.
        // Further updates keep returning 1 and hold frame 9.
        EXPECT_EQ(r, f == 9 ? 1 : 0) << f;
    }
    EXPECT_EQ(zuExecAnime3d(&ap, 0), 1);
    EXPECT_FLOAT_EQ(RootX(), 9.0f);
}

TEST_F(AnimePlayer, HalfSpeedInterpolatesNormalised) {
    HeapAnime a(Counter(10, false));
    Bones({-1});
    zuSetAnime3d(&ap, a.data);
    zuExecAnime3d(&ap, 0);  // the first update shows frame 0
    zuAnime3dSetDF(0.5f);
    zuExecAnime3d(&ap, 0);
    EXPECT_FLOAT_EQ(RootX(), 0.5f);
    // Frames 0 and 1 of the counter have y rotations 0 and 0.1, so the pose halfway is the
    // interpolation of those two quaternions at 0.5, with x at 0.5.
    zuQuat q0, q1, qh;
    zuFVec r0{0, 0, 0, 0}, r1{0, 0.1f, 0, 0};
    zuVu0RotQuatXYZ_(&q0, &r0);
    zuVu0RotQuatXYZ_(&q1, &r1);
    zuVu0InterQuat(&qh, &q0, &q1, 0.5f);
    zuMat want;
    zuVu0QuatToMat(&want, &qh);
    want.v[3] = zuFVec{0.5f, 0, 0, 1};
    ExpectNear(ap.top->m, want, 1e-6f);
    zuExecAnime3d(&ap, 0);
    EXPECT_FLOAT_EQ(RootX(), 1.0f);
}

TEST_F(AnimePlayer, LoopInterpolatesTowardsFrameZero) {
    HeapAnime a(Counter(4, true));
    Bones({-1});
    zuSetAnime3d(&ap, a.data);
    zuExecAnime3d(&ap, 1);
    zuAnime3dSetDF(0.5f);
    std::vector<float> seen;
    for (int i = 0; i < 10; i++) {
        zuExecAnime3d(&ap, 1);
        seen.push_back(RootX());
    }
    // 0.5, 1, ..., 3, then halfway from frame 3 back to frame 0, then 0 again.
    std::vector<float> want = {0.5f, 1, 1.5f, 2, 2.5f, 3, 1.5f, 0, 0.5f, 1};
    // All values are multiples of a half, which floats hold exactly, so the lists can be compared
    // without a tolerance. The 1.5 after 3 is (3 + 0) / 2.
    EXPECT_EQ(seen, want);
}

TEST_F(AnimePlayer, FastPlaybackMakesNoInBetweens) {
    HeapAnime a(Counter(10, true));
    Bones({-1});
    zuSetAnime3d(&ap, a.data);
    zuExecAnime3d(&ap, 1);
    zuAnime3dSetDF(1.5f);
    std::vector<float> seen;
    for (int i = 0; i < 4; i++) {
        zuExecAnime3d(&ap, 1);
        seen.push_back(RootX());
    }
    // Whole frames only (the first fast update still shows the pose saved
    // before it).
    for (float x : seen) EXPECT_EQ(x, std::floor(x));
    // Four updates of 1.5 frames reach 1.5, 3, 4.5 and 6. Rounded down, the last three give 3, 4
    // and 6.
    EXPECT_EQ(std::vector<float>(seen.begin() + 1, seen.end()), (std::vector<float>{3, 4, 6}));
}

TEST_F(AnimePlayer, BlendCountersAndEnd) {
    HeapAnime from(Counter(10, true));
    AnimeDesc to_desc = Counter(3, false);
    for (auto& f : to_desc.frames) f[0].t[0] += 100.0f;
    HeapAnime to(to_desc);
    Bones({-1});
    zuSetAnime3d(&ap, from.data);
    for (int i = 0; i < 3; i++) zuExecAnime3d(&ap, 1);  // at frame 2
    // The player and the bones count down separately. The player's step is 32768 / 5 = 6553 from a
    // start of 32769, which leaves 4 after five updates and so takes a sixth. The bone's step is
    // one larger, and 32768 - 5 * 6554 is below zero, so the bones arrive on the fifth update,
    // before the player ends the blend.
    zuInterAnime3d(&ap, to.data, 5);
    EXPECT_EQ(ap.is_comp, 1);
    EXPECT_EQ(ap.c_count, 32769);
    EXPECT_EQ(ap.c_delta, 6553);
    EXPECT_EQ(ap.top->c_delta, 6554);
    EXPECT_EQ(ap.top->c_count, 32768);

    // The pose eases from frame 2 of the old data to frame 0 of the new one,
    // held there even though the blend is longer than the new data.
    std::vector<float> xs;
    int updates = 0;
    // The limit of 100 updates turns a blend that never finishes into a failed check instead of a
    // hang.
    while (ap.is_comp && updates < 100) {
        zuExecAnime3d(&ap, 0);
        xs.push_back(RootX());
        updates++;
    }
    EXPECT_EQ(updates, 6);
    for (size_t i = 1; i < xs.size(); i++) EXPECT_GE(xs[i], xs[i - 1]);
    // The blend starts from the targets the bones held (frame 3, decoded
    // ahead of the frame 2 on screen).
    float u = 26214.0f / 32768.0f;
    EXPECT_NEAR(xs[0], 3.0f * u + 100.0f * (1.0f - u), 1e-3f);
    EXPECT_FLOAT_EQ(xs.back(), 101.0f);  // the blend's last update goes on to frame 1
    EXPECT_FLOAT_EQ(xs[4], 100.0f);
}

TEST_F(AnimePlayer, VeryLongBlendStillEnds) {
    HeapAnime a(Counter(4, true));
    HeapAnime b(Counter(4, true, ANIME_VERSION_FF));
    Bones({-1});
    zuSetAnime3d(&ap, a.data);
    zuExecAnime3d(&ap, 1);
    zuExecAnime3d(&ap, 1);
    // 32768 / 100000 is 0 in whole numbers, and a step of 0 would never finish, so the step must
    // be at least 1. The high rate set next lets the blend end within the 100 updates allowed.
    zuInterAnime3d(&ap, b.data, 100000);
    EXPECT_GE(ap.c_delta, 1);
    zuAnime3dSetDF(4096.0f);
    int n = 0;
    while (ap.is_comp && n < 100) {
        zuExecAnime3d(&ap, 1);
        n++;
    }
    EXPECT_EQ(ap.is_comp, 0);
}

TEST_F(AnimePlayer, KeyQueries) {
    AnimeDesc d = Counter(6, false);
    d.frames[1][0].flag = true;
    d.frames[2][0].flag = true;
    HeapAnime a(d);
    Bones({-1});
    zuSetAnime3d(&ap, a.data);
    for (int i = 0; i < 3; i++) zuExecAnime3d(&ap, 0);  // decoded frames 0..3
    EXPECT_EQ(zuAnime3dIsKey2(&ap, 0, ANIME_KEY_NORMAL), 0);  // latest decoded frame had no flag
    // Frames 1 and 2 carried the flag, and this query still reports it although the latest frame
    // has none. Asking uses it up: the same query straight afterwards gives 0.
    EXPECT_EQ(zuAnime3dIsKey2(&ap, 0, ANIME_KEY_TRIGGER2), 1);
    EXPECT_EQ(zuAnime3dIsKey2(&ap, 0, ANIME_KEY_TRIGGER2), 0);
    EXPECT_EQ(zuAnime3dIsKey2(&ap, 1, ANIME_KEY_TRIGGER2), 0);
    EXPECT_EQ(zuAnime3dIsKey2(&ap, -1, ANIME_KEY_NORMAL), 0);
    // An index outside the skeleton must not fall back to the first bone. What is returned instead
    // is left open here.
    EXPECT_NE(zuGetAnime3dSkelton(&ap, 1), ap.top);
    EXPECT_NE(zuGetAnime3dSkelton(&ap, -1), ap.top);
    EXPECT_EQ(zuGetAnime3dSkelton(&ap, 0), ap.top);
}

TEST_F(AnimePlayer, SeekRestartsAndClamps) {
    HeapAnime a(Counter(10, false));
    Bones({-1});
    zuSetAnime3d(&ap, a.data);
    for (int i = 0; i < 4; i++) zuExecAnime3d(&ap, 0);
    zuSetAnime3dFrame(&ap, 0);
    // The timer is put one frame before the start, so the next update at rate 1 brings it to 0 and
    // shows frame 0.
    EXPECT_EQ(ap.timer, -1.0f);
    zuExecAnime3d(&ap, 0);
    EXPECT_FLOAT_EQ(RootX(), 0.0f);

    // Frame 50 of 10 is clamped to the last one, and the next update reports the end. The seek to
    // 6 afterwards shows that a finished animation can be moved back.
    zuSetAnime3dFrame(&ap, 50);
    EXPECT_EQ(zuExecAnime3d(&ap, 0), 1);
    EXPECT_FLOAT_EQ(RootX(), 9.0f);

    zuSetAnime3dFrame(&ap, 6);
    zuExecAnime3d(&ap, 0);
    EXPECT_FLOAT_EQ(RootX(), 6.0f);
}

// The deferred 16-bit seek leaves the bones, keys and complements exactly as
// decoding frame by frame does; a seek from an immediate frame gives the same
// poses as one from frame 0.
TEST_F(AnimePlayer, SeekPathsAgree) {
    AnimeDesc d = Motion(ANIME_VERSION_SF, true);
    // Every fourth frame (the immediate ones) is a full key; between them
    // bone 1 has NOPs and complements of each kind.
    for (int f = 0; f < 12; f++) {
        AnimeKey& k = d.frames[f][1];
        if (f % 4 == 1) {
            k.type = TYPE_NOP;
        } else if (f % 4 >= 2) {
            // Frames 2, 6 and 10 get types 3, 4 and 5 from 3 + (f / 4) % 3, while frames 3, 7 and
            // 11 get the named type.
            k.type = f % 4 == 3 ? TYPE_ROT_TRANS_COMP_TRANS : 3 + (f / 4) % 3;
            k.s[0] = 1.0f;
            k.axis[3] = 0.5f;
            // A complement at 3000 of 32768 per frame needs eleven frames, so it is still running
            // when the next key arrives.
            k.c_delta = 3000;
        }
        d.frames[f][2].flag = f % 2;
    }
    // The root starts with a complement from its pose before the seek.
    d.frames[0][0].type = TYPE_ROT_COMP;
    d.frames[0][0].axis[3] = -0.25f;
    d.frames[0][0].c_delta = 5000;
    d.imm_frames = {0, 4, 8};
    struct Result {
        std::vector<zuSkelton> bones;
        std::vector<u8> keys;
    };
    // Builds a new file, player and skeleton for each call, so two results can differ only through
    // the arguments.
    auto run = [&](int exec_type, bool table, int frame) {
        zuAnime3dSetExecType(exec_type);
        std::vector<u8> bytes = mk::BuildAnime(d);
        if (!table) {
            // Only the flag in the 16-bit word at byte 10 is cleared. The table stays in the file,
            // but the seek then has to decode from frame 0.
            u16 flags;
            std::memcpy(&flags, &bytes[10], 2);
            flags &= static_cast<u16>(~ANIME_FLAG_IMM_FRAMES);
            std::memcpy(&bytes[10], &flags, 2);
        }
        HeapAnime h(bytes);
        zuAnime3d p{};
        std::vector<s16> parents = {-1, 0, 1};
        zuSkelton* top = GetSkeletons(3, parents.data());
        zuAnime3dSetSkeleton(&p, top, 3);
        top[2].untouchable = 1;
        // Gives the root a pose that is not zero before the seek, so a path that loses the start
        // of the complement in frame 0 shows up in the comparison.
        top[0].local_t = zuFVec{3, 2, 1, 0};
        zuSetAnime3d(&p, h.data);
        zuSetAnime3dFrame(&p, frame);
        // Bones and keys are copied before the skeleton is freed. Link pointers inside the copies
        // are dead afterwards, so only plain values may be compared.
        Result r{std::vector<zuSkelton>(top, top + 3), std::vector<u8>(p.key, p.key + 3)};
        FreeSkeltons(top);
        zuAnime3dResetSkeleton(&p);
        return r;
    };
    auto same = [](const void* a, const void* b) { return std::memcmp(a, b, sizeof(zuFVec)) == 0; };
    // With immediate frames 0, 4 and 8, the nearest one at or before these targets is 0, 4, 8 and
    // 8.
    for (int frame : {3, 6, 9, 11}) {
        for (bool table : {false, true}) {
            SCOPED_TRACE(testing::Message() << "frame " << frame << " table " << table);
            Result plain = run(ANIME_EXEC_TYPE0, table, frame);
            Result deferred = run(ANIME_EXEC_TYPE1, table, frame);
            EXPECT_EQ(deferred.keys, plain.keys);
            for (int i = 0; i < 3; i++) {
                const zuSkelton& x = deferred.bones[i];
                const zuSkelton& y = plain.bones[i];
                EXPECT_TRUE(same(&x.local_q, &y.local_q)) << i;
                EXPECT_TRUE(same(&x.local_t, &y.local_t)) << i;
                EXPECT_TRUE(same(&x.src_t, &y.src_t)) << i;
                EXPECT_TRUE(same(&x.axis, &y.axis)) << i;
                EXPECT_TRUE(same(&x.base_q, &y.base_q)) << i;
                EXPECT_EQ(x.c_count, y.c_count) << i;
                EXPECT_EQ(x.c_delta, y.c_delta) << i;
                EXPECT_EQ(x.comp, y.comp) << i;
                EXPECT_EQ(x.change, y.change) << i;
            }
        }
        // Only rotations and translations are compared for this pair, not the keys or the
        // complement counters.
        Result from0 = run(ANIME_EXEC_TYPE0, false, frame);
        Result imm = run(ANIME_EXEC_TYPE0, true, frame);
        for (int i = 0; i < 3; i++) {
            SCOPED_TRACE(testing::Message() << "frame " << frame << " bone " << i);
            EXPECT_TRUE(same(&imm.bones[i].local_q, &from0.bones[i].local_q));
            EXPECT_TRUE(same(&imm.bones[i].local_t, &from0.bones[i].local_t));
            EXPECT_TRUE(same(&imm.bones[i].base_q, &from0.bones[i].base_q));
            EXPECT_TRUE(same(&imm.bones[i].base_t, &from0.bones[i].base_t));
        }
    }
}

// Animations from an archive are played only when every read the player can
// make stays inside their entry, for the skeleton they drive.
TEST_F(AnimePlayer, ArchiveEntriesMustHoldTheirFrames) {
    const std::vector<u8> good = mk::BuildAnime(Motion(ANIME_VERSION_SF, true));
    u32 sub;
    std::memcpy(&sub, &good[4], 4);
    // Copies the good file and overwrites one 32-bit word, so each damaged case has a single
    // fault. In the last seek case the value size - sub - 4, counted from the seek record, points
    // four bytes before the end: inside the file, but with no room for a frame.
    auto with = [&](u32 at, u32 value) {
        std::vector<u8> b = good;
        std::memcpy(&b[at], &value, 4);
        return b;
    };
    struct Case {
        const char* what;
        std::vector<u8> bytes;
        const char* message;   // null: played
    } cases[] = {
        {"whole", good, nullptr},
        {"cut short", std::vector<u8>(good.begin(), good.begin() + 40), "frame stream outside"},
        {"seek record past the end", with(4, 0x7FFFFFF0), "seek record outside"},
        {"seek table past the end", with(sub, 0x10000), "seek table outside"},
        {"seek frame near the end", with(sub + 4 + 4 + 8 + 4, static_cast<u32>(good.size() - sub - 4)),
         "seek frame outside"},
        {"four bytes", std::vector<u8>(good.begin(), good.begin() + 4), "no header"},
    };
    Bones({-1, 0, 1});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<unsigned char> dar_bytes;
        std::string error;
        ASSERT_TRUE(CdDarBuild({{77, 0, c.bytes}}, 0, dar_bytes, error)) << error;
        // Exactly the archive's bytes, so a read past its end is caught.
        void* dar = EeMemalign(64, dar_bytes.size());
        std::memcpy(dar, dar_bytes.data(), dar_bytes.size());
        DarInit();
        ASSERT_EQ(DarAddSize(dar, static_cast<u_int>(dar_bytes.size())), 0);
        // Empties the log, so the count below covers only what zuSetAnime3d prints.
        EePrintfClear();
        zuSetAnime3d(&ap, DarDataAddress(77));
        EXPECT_EQ(ap.is_ok, c.message ? 0 : 1);
        if (c.message) {
            ASSERT_EQ(EePrintfLog().size(), 1u) << "said once";
            EXPECT_NE(EePrintfLog()[0].find(c.message), std::string::npos) << EePrintfLog()[0];
            if (c.bytes.size() < sizeof(AnimeData)) {
                // The header queries answer as for no data without reading it.
                EXPECT_EQ(zuGetAnime3dFrames(DarDataAddress(77)), 1);
                EXPECT_EQ(zuGetAnime3dLoopFlag(DarDataAddress(77)), 0);
                EXPECT_EQ(zuAnime3dIsSame(&ap, DarDataAddress(77)), 0);
            }
        } else {
            // Frame 11 is the last of the twelve, so the seek and the update read right up to the
            // end of the stream.
            zuSetAnime3dFrame(&ap, 11);
            zuExecAnime3d(&ap, 1);
        }
        // The player lets go of the data before the archive is unregistered and its memory freed.
        zuSetAnime3d(&ap, nullptr);
        DarDel(dar);
        DarQuit();
        EeMemFree(dar);
    }
    // A skeleton with more bones than the frames hold makes a played
    // animation run past its entry: it is dropped when the bones change.
    std::vector<unsigned char> dar_bytes;
    std::string error;
    ASSERT_TRUE(CdDarBuild({{78, 0, good}}, 0, dar_bytes, error)) << error;
    void* dar = EeMemalign(64, dar_bytes.size());
    std::memcpy(dar, dar_bytes.data(), dar_bytes.size());
    DarInit();
    ASSERT_EQ(DarAddSize(dar, static_cast<u_int>(dar_bytes.size())), 0);
    zuSetAnime3d(&ap, DarDataAddress(78));
    EXPECT_EQ(ap.is_ok, 1);
    FreeSkeltons(ap.top);
    // The frames hold three bones and this skeleton has forty, so the check made when the data was
    // set no longer covers what a frame would read.
    Bones(std::vector<s16>(40, -1));
    EXPECT_EQ(ap.is_ok, 0);
    DarDel(dar);
    DarQuit();
    EeMemFree(dar);
}

TEST_F(AnimePlayer, ComplementEasesFromStartPose) {
    AnimeDesc d;
    d.roots = {true};
    AnimeKey k0 = RotTrans(0, 0, 0, 0, 0, 0);
    AnimeKey k1;
    k1.type = TYPE_ROT_TRANS_COMP_TRANS;
    k1.s[0] = 8.0f;
    k1.t[0] = 0.0f;
    k1.axis[3] = 0.0f;
    // The step is 8192 of 32768, so after the start pose of 8 the x value loses 2 per frame: 6, 4,
    // 2, 0. The default keys after it set no new target, which lets the easing run to its end.
    k1.c_delta = 8192;  // a quarter per frame
    d.frames = {{k0}, {k1}, {AnimeKey{}}, {AnimeKey{}}, {AnimeKey{}}, {AnimeKey{}}};
    HeapAnime a(d);
    Bones({-1});
    zuSetAnime3d(&ap, a.data);
    std::vector<float> xs;
    for (int i = 0; i < 6; i++) {
        zuExecAnime3d(&ap, 0);
        xs.push_back(RootX());
    }
    EXPECT_EQ(xs, (std::vector<float>{0, 8, 6, 4, 2, 0}));
}

}  // namespace
