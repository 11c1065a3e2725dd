// 2D animation data (".2do") as an archive entry: bound by entry (its size
// checked), then every query over every part and over frames -2 to N + 2,
// loops of every kind, fake textures set and reset, released.
#include "fuzz/fuzz_support.h"
#include "src/game/efct/efct_2d_anim.h"
#include "src/game/efct/efct_key.h"
#include "src/sys/s_dar.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzStartData();
    return 0;
}

// The wrapped entry is opened by its number as an animation object; if either step fails, control
// drops straight to the release at the end. Otherwise each frame runs the queries by part, then
// those over the whole object.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    constexpr u32 ENTRY = 9400;
    if (FuzzDarWrap(data, size, ENTRY, 0)) {
        if (EfctCtrl2DObj* obj = EfctCtrl2DObjCreateDirect(static_cast<int>(ENTRY))) {
            // Volatile, so the compiler has to keep the additions and the float results they read.
            volatile float sum = 0.0f;
            const int parts = obj->obj_num, frames = obj->total_frame;
            // Loop counts of zero, two, three and -1 are paired with zero and positive starts and
            // with zero and negative ends. Each part is queried with all five rows at every frame.
            const struct {
                int loops;
                float start, end;
            } loops[] = {{0, 0.0f, 0.0f}, {2, 0.02f, 0.0f}, {-1, 0.02f, 0.0f}, {3, 0.05f, -0.5f}, {-1, 0.0f, -1.0f}};
            for (int f = -2; f <= frames + 2; f++) {
                // Frames become seconds at 60 per second: frame 30 gives 0.5, and frame -2 a time
                // just below zero.
                const float t = static_cast<float>(f) / 60.0f;
                // Part numbers run from one below the first to one past the last: with 3 parts, -1
                // to 3.
                for (int o = -1; o <= parts; o++) {
                    for (const auto& l : loops) {
                        zuFVec st, diff;
                        zuSVec crop;
                        int uv[4];
                        float d4[4];
                        EfctCtrl2DGetSTAnimData(obj, o, t, l.loops, l.start, l.end, &st, &diff, &crop);
                        EfctCtrl2DGetSTAnimData2(obj, o, t, l.loops, l.start, l.end, &st, &diff, &crop);
                        EfctCtrl2DGetSTAnimData3(obj, o, t, l.loops, l.start, l.end, &st, &diff, &crop, 2, 3);
                        EfctCtrl2DGetSTAnimData4(obj, o, t, l.loops, l.start, l.end, &st);
                        EfctCtrl2DGetUVAnimData(obj, o, t, l.loops, l.start, l.end, uv, d4);
                        sum = sum + st.x + diff.w + crop.x + static_cast<float>(uv[0]);
                    }
                    int uv[4];
                    float d4[4];
                    EfctCtrl2DGetUVAnimDataByFrameNo(obj, o, f, 0, 0.0f, 0.0f, uv, d4);
                    zuFVec st[4];
                    // The 4 matches the length of st; change them together.
                    EfctCtrl2DGetSTAnimDataByFrame(obj, o, f, 4, st);
                    u32 rgba = 0;
                    EfctCtrl2DGetCurrentColorAnimDataTag(obj, o, &rgba, 200);
                    EfctColorVector c;
                    EfctCtrl2DGetCurrentEfctColorAnimData(obj, o, &c);
                    // Set after this part's other queries and reset in the next statement, so the
                    // fake texture is not carried into the next frame's pass.
                    EfctCtrl2DSetFakeTex(obj, o, 7);
                    fuzz_sink = fuzz_sink ^ static_cast<int>(rgba) ^ c.a ^
                                static_cast<int>(EfctCtrl2DResetFakeTex(obj, o)) ^
                                static_cast<int>(EfctCtrl2DGetObjectTexID(obj, o));
                }
                zuFVec st[EFCT_CTRL2D_OBJ_MAX], diff[EFCT_CTRL2D_OBJ_MAX];
                zuSVec crop[EFCT_CTRL2D_OBJ_MAX];
                // The count asked for is two more than the arrays hold, so this relies on the call
                // itself stopping at EFCT_CTRL2D_OBJ_MAX. Raising the array sizes to match would
                // no longer exercise that limit.
                EfctCtrl2DGetSTAnimDatas(obj, EFCT_CTRL2D_OBJ_MAX + 2, t, 0, 0.0f, 0.0f, st, diff, crop);
                if (EfctCtrl2DObjGetTopFrame(obj, f)) fuzz_sink = fuzz_sink ^ 1;
            }
            u32 ids[EFCT_CTRL2D_OBJ_MAX];
            // The same kind of request for the texture ids: five more than ids has room for.
            fuzz_sink = fuzz_sink ^ static_cast<int>(EfctCtrl2DGetObjectTexIDs(obj, ids, EFCT_CTRL2D_OBJ_MAX + 5));
            (void)sum;
            // The object is destroyed while the entry it was created from is still in the archive;
            // the release follows.
            EfctCtrl2DObjDestroyDirect(obj);
        }
    }
    FuzzDarRelease();
    return 0;
}
