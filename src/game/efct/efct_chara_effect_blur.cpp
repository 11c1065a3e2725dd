/*
 * Starts, advances and draws the effects that show blurred copies of a character. A start claims a
 * slot from the work, fills its colour, alpha, scale or position keys from a built-in record, and
 * sets how many copies to draw and when the effect is over. The update functions move the slot's
 * timer and clear a finished slot, while the render functions capture the character into a texture
 * and draw that texture several times. The slot is the state they share, so a start has to run
 * before its update and render. The warps also use a table of effect data that is filled and
 * emptied separately.
 */
#include "src/game/efct/efct_chara_effect_blur.h"

#include <algorithm>
#include <cmath>

#include "zu/libc/zu_libc.h"
#include "src/game/efct/efct_blur.h"
#include "src/game/efct/efct_dar_table.h"
#include "src/game/efct/efct_emitter.h"
#include "src/game/efct/efct_loading_data.h"
#include "src/game/efct/efct_script.h"
#include "src/game/efct/efct_tree.h"
#include "src/game/g_bezier.h"
#include "src/game/g_effect.h"

// In the built-in records time is a fraction of the effect's length, which set_color_keys turns
// into real time. A colour part of 1 stands for 128 in the slot's integer colour.
struct EfctCharaEffectColorKey {
    float time;
    u16 inTanType, outTanType;
    zuFVec color;
};
struct EfctCharaEffectAlphaKey {
    float time;
    u16 inTanType, outTanType;
    float alpha;
};
struct EfctCharaEffectScaleKey {
    float time;
    u16 inTanType, outTanType;
    float x, y;
};

// The key counts say how many of the six places are in use; the places behind them are not read.
struct charaShinigTypeData {
    int colorKeyNums;
    EfctCharaEffectColorKey color[6];
    int charaAlphaKeyNums;
    EfctCharaEffectAlphaKey charaAlpha[6];
};
// With autoDestroy at 0 the effect stays on its last colour and does not end by its timer.
struct charaOptionBlurTypeData {
    int colorKeyNums;
    EfctCharaEffectColorKey colorKey[6];
    int autoDestroy;
};
struct warpBlurTypeDataType {
    zuFVec startColor, centerColor, endColor;
    float startCharaAlpha, endCharaAlpha;
};
struct warpTypeDataType {
    int colorKeyNums;
    EfctCharaEffectColorKey color[6];
    int charaAlphaKeyNums;
    EfctCharaEffectAlphaKey charaAlpha[6];
    int scaleKeyNums;
    EfctCharaEffectScaleKey scale[6];
    int blendMode;
};

namespace {

constexpr zuFVec WHITE{1, 1, 1, 1};
constexpr zuFVec DOUBLE{2, 2, 2, 2};

// The copies brighten in each type; the types differ in the character's own alpha. Type 0 keeps it
// at 1, type 1 fades it out and type 2 fades it in. Type 3 holds copies and character at alpha 0
// until 0.8 of the time, so with a time of 10 both appear between 8 and 10.
const charaShinigTypeData shiningTypeData[4] = {
    {2, {{0, 2, 4, {1, 1, 1, 0}}, {1, 3, 2, DOUBLE}}, 2, {{0, 2, 4, 1}, {0, 3, 2, 1}}},
    {2, {{0, 2, 4, {1, 1, 1, 0}}, {1, 3, 2, {2, 2, 2, 0}}}, 2, {{0, 2, 4, 1}, {1, 3, 4, 0}}},
    {2, {{0, 2, 4, {1, 1, 1, 0}}, {1, 3, 2, DOUBLE}}, 2, {{0, 2, 4, 0}, {1, 3, 2, 1}}},
    {3,
     {{0, 2, 2, {2, 2, 2, 0}}, {0.8f, 2, 4, {2, 2, 2, 0}}, {1, 3, 2, DOUBLE}},
     3,
     {{0, 2, 2, 0}, {0.8f, 3, 2, 0}, {1, 3, 2, 1}}},
};

// Record 0 fades the trail in to 0.8 and keeps it there; record 1 fades it from 0.5 to 0 and then
// ends the effect.
const charaOptionBlurTypeData optionBlurTypeData[2] = {
    {2, {{0, 2, 3, {1, 1, 1, 0}}, {1, 4, 2, {1, 1, 1, 0.8f}}}, 0},
    {2, {{0, 2, 3, {1, 1, 1, 0.5f}}, {1, 4, 2, {1, 1, 1, 0}}}, 1},
};

const warpBlurTypeDataType warpBlurTypeData[4] = {
    {{1, 1, 1, 0.5f}, {1, 1, 1, 0.5f}, {1, 1, 1, 0}, 1, 1},
    {},
    {},
    {},
};

// Type 2 stores two further scale keys at time 0 behind its last one; a
// curve running back in time is not what the warp means, so only its first
// two are used.
const warpTypeDataType warpTypeData[5] = {
    {2, {{0, 2, 3, WHITE}, {1, 4, 2, {1, 1, 1, 2}}}, 2, {{0, 2, 2, 1}, {0, 2, 2, 1}}, 4,
     {{0, 2, 4, 1, 1}, {0.3f, 3, 3, 1.5f, 0.3f}, {0.6f, 3, 3, 1, 1}, {1, 3, 2, 0, 2}}, 1},
    {2, {{0, 2, 3, WHITE}, {0.4f, 4, 2, {1, 1, 1, 0.5f}}}, 2, {{0, 2, 2, 1}, {0, 2, 2, 1}}, 2,
     {{0, 2, 4, 1, 1}, {0.8f, 3, 2, 0, 2}}, 0},
    {2, {{0, 2, 3, {1, 1, 1, 2}}, {1, 4, 2, WHITE}}, 2, {{0, 2, 2, 1}, {0, 2, 2, 1}}, 2,
     {{0, 2, 4, 2, 0}, {1, 3, 2, 1, 1}, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}}, 1},
    {2, {{0, 2, 3, {1, 1, 1, 0.5f}}, {1, 4, 2, WHITE}}, 2, {{0, 2, 2, 1}, {0, 2, 2, 1}}, 2,
     {{0, 2, 4, 0, 2}, {0.8f, 3, 2, 1, 1}}, 0},
    {0, {}, 0, {}, 0, {}, 0},
};

constexpr int WARP_TYPE_NUMS = 5;
// Effect data by warp type, attached by EfctCharaEffectWarpPrepare. A null entry lets the warp run
// without an accompanying effect.
EfctInitData* efctCharaEffectWarpTable[WARP_TYPE_NUMS];

// Option blurs and warps squeeze their keys into this part of the requested time: with a time of 2
// the last key lies at 1.8. The shining uses the full time.
constexpr float KEY_TIME_RATE = 0.9f;
// Subtracted from y to get the far end of the warp's path.
constexpr float WARP_RISE = 150.0f;
// Distance in time between two neighbouring warp copies.
constexpr float WARP_STEP = 1.0f / 90.0f;
constexpr float ALPHA_ZERO = 0.000005f;

// Scale is the effect's length, so a key at 0.4 with a scale of 5 lands at time 2.
void set_color_keys(EfctCharaEffect* slot, const EfctCharaEffectColorKey* keys, int n, float scale) {
    for (int i = 0; i < n; i++)
        EfctCharaEffectSetColorKey(slot, i, &keys[i].color, keys[i].inTanType, keys[i].outTanType,
                                   keys[i].time * scale);
    // An empty record leaves the count alone, so the slot keeps what EfctCharaEffectInit gave it.
    if (n > 0) EfctCharaEffectSetColorKeyNums(slot, n);
}

void set_alpha_keys(EfctCharaEffect* slot, const EfctCharaEffectAlphaKey* keys, int n, float scale) {
    for (int i = 0; i < n; i++)
        EfctCharaEffectSetCharaAlphaKey(slot, i, keys[i].alpha, keys[i].inTanType, keys[i].outTanType,
                                        keys[i].time * scale);
    if (n > 0) EfctCharaEffectSetCharaAlphaKeyNums(slot, n);
}

void set_scale_keys(EfctCharaEffect* slot, const EfctCharaEffectScaleKey* keys, int n, float scale) {
    for (int i = 0; i < n; i++)
        EfctCharaEffectSetScaleKey(slot, i, keys[i].x, keys[i].y, keys[i].inTanType, keys[i].outTanType,
                                   keys[i].time * scale);
    if (n > 0) EfctCharaEffectSetScaleKeyNums(slot, n);
}

// Writes the flag both ways, because a claimed slot may have served an earlier effect.
void set_ending(EfctCharaEffect* slot, bool on) {
    if (on)
        slot->flg |= EFCT_CHARA_EFFECT_ENDING;
    else
        slot->flg &= static_cast<u16>(~EFCT_CHARA_EFFECT_ENDING);
}

// The comparison is strict, so a slot whose timer stands exactly on lastTime still gets its last
// key drawn. Without the ENDING flag a slot does not end here, however far its timer runs.
bool ended(const EfctCharaEffect* slot, float margin = 0.0f) {
    return (slot->flg & EFCT_CHARA_EFFECT_ENDING) && slot->timer > slot->lastTime + margin;
}

// Clamps to what a colour byte can hold: a key value of 2 gives 2 * 128 = 256 and becomes 255.
int channel(float v) {
    const int c = EfctFloatToInt(v);
    return c < 0 ? 0 : c > 255 ? 255 : c;
}

void begin_capture(SubCharacter* scp) {
    gEffectBlurBegin(scp);
    EfctBlurSetCapsizeByBoundingBox(scp);
}

// The ring of recorded positions takes p as its newest entry.
void record(EfctCharaEffect* slot, const zuFVec& p) {
    // Rendering calls this, but a new entry is taken only once dt has run down; then dt is loaded
    // again with updateDT. This sets the spacing of the trail.
    if (slot->dt > 0.0f) return;
    slot->dt = slot->updateDT;
    // The mask wraps the eight entries, so 7 is followed by 0 and the oldest position is
    // overwritten.
    slot->topIndex = static_cast<u8>((slot->topIndex + 1) & 7);
    slot->pos[slot->topIndex] = p;
    // Counts the entries filled since the start, so the trail grows one copy at a time and no
    // unrecorded position is drawn.
    if (slot->blurNums < slot->blurMaxNums) slot->blurNums++;
}

// Entry 0 is the newest and higher numbers are older. Adding 8 keeps the index from going
// negative: with topIndex 1 and i 3 it gives 6.
const zuFVec& ring(const EfctCharaEffect* slot, int i) { return slot->pos[(slot->topIndex - i + 8) & 7]; }

// The first three rows of the character's matrix made unit length.
void normalise_rows(SubCharacter* scp) {
    for (int r = 0; r < 3; r++) {
        zuFVec& v = scp->mat.v[r];
        const float l = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
        // A row of length zero can't be divided by its length, so only its w is cleared.
        if (l > 0.0f) v = zuFVec{v.x / l, v.y / l, v.z / l, 0.0f};
        else v.w = 0.0f;
    }
}

// Puts the character into the pose of the given frame. The rows are brought to unit length after
// the frame is set and before the two updates work with the matrix. The second option blur uses it
// both to step back in time and to return to the present frame.
void pose_at(SubCharacter* scp, int frame) {
    SCSetAnimeFrame(scp, frame);
    normalise_rows(scp);
    SCUpdate(scp);
    SCAnimeMatrixUpdate(scp);
}

// Common start of both option blurs, which differ only in mode and in the largest number of
// copies. A missing slot also returns 1, so the caller can't tell from the result that nothing
// started.
int option_blur_init_main(EfctCharaEffectWork* work, SubCharacter* scp, const charaOptionBlurTypeData& d,
                          int blendType, float time, int mode, int maxNums) {
    int isNew;
    EfctCharaEffect* slot = EfctCharaEffectWorkClaim(work, scp, &isNew);
    if (!slot) return 1;
    EfctCharaEffectInit(slot, scp, mode, 1, 0, 0, 0);
    set_color_keys(slot, d.colorKey, d.colorKeyNums, KEY_TIME_RATE * time);
    // Requested only when the claim reports a new slot, so that a restart on a slot already in use
    // doesn't ask for it again.
    if (isNew) EfctCharaEffectSetPostDraw(slot);
    // Matches the time of a record's last key, which is at fraction 1, so an ending blur finishes
    // its colour curve first.
    slot->lastTime = KEY_TIME_RATE * time;
    slot->blurMaxNums = static_cast<u8>(maxNums);
    // Empties the trail; otherwise positions of an earlier run would be drawn as copies.
    slot->blurNums = 0;
    // A negative value means the blend type set by EfctCharaEffectInit stays.
    if (blendType >= 0) slot->blendType = static_cast<u8>(blendType);
    set_ending(slot, d.autoDestroy != 0);
    return 1;
}

}  // namespace

// Draws up to five copies, all from one capture of the present pose.
int EfctCharaEffectOptionBlurInitMain(EfctCharaEffectWork* work, SubCharacter* scp,
                                      const charaOptionBlurTypeData* data, int blendType, float time) {
    return option_blur_init_main(work, scp, *data, blendType, time, EFCT_CHARA_EFFECT_MODE_OPTION_BLUR, 5);
}

int EfctCharaEffectOptionBlurInit(EfctCharaEffectWork* work, SubCharacter* scp, int optionBlurType, int blendType,
                                  float time) {
    if (optionBlurType < 0 || optionBlurType > 1) return 0;
    return EfctCharaEffectOptionBlurInitMain(work, scp, &optionBlurTypeData[optionBlurType], blendType, time);
}

// Draws up to four copies, each captured in its own earlier pose.
int EfctCharaEffectOptionBlur2InitMain(EfctCharaEffectWork* work, SubCharacter* scp,
                                       const charaOptionBlurTypeData* data, int blendType, float time) {
    return option_blur_init_main(work, scp, *data, blendType, time, EFCT_CHARA_EFFECT_MODE_OPTION_BLUR2, 4);
}

int EfctCharaEffectOptionBlur2Init(EfctCharaEffectWork* work, SubCharacter* scp, int optionBlurType, int blendType,
                                   float time) {
    if (optionBlurType < 0 || optionBlurType > 1) return 0;
    return EfctCharaEffectOptionBlur2InitMain(work, scp, &optionBlurTypeData[optionBlurType], blendType, time);
}

// The colour is read before the timer moves, so the first update shows the key at time 0.
int EfctCharaEffectOptionBlurUpdate(EfctCharaEffect* slot, float realTime) {
    EfctCharaEffectUpdateColor(slot, slot->timer);
    if (ended(slot)) EfctCharaEffectClear(slot);
    slot->timer += realTime;
    return 1;
}

// Captures the character once and draws that picture at the recorded positions of its top bone,
// the newest first. The copies therefore share the present pose and differ only in place and
// alpha.
int EfctCharaEffectOptionBlurRender(EfctCharaEffect* slot) {
    SubCharacter* scp = slot->scp;
    zuFVec root;
    SCGetTopSkeletonPos(scp, &root);
    record(slot, root);
    // The capture is taken at full alpha; the fading of the copies comes only from the colour
    // passed to each draw.
    SCSetAlpha(scp, 1.0f);
    begin_capture(scp);
    EfctBlurSetAlphaBlend(slot->blendType);
    gEffectBlurSetZTest(1);
    gEffectBlurMakeTexture();
    const zuFVec zero{};
    gEffectBlurSetOffsetVector(&zero);
    gEffectBlurSetDrawTextureScale(0.99f, 0.99f);
    const int n = slot->blurNums;
    for (int i = 0; i < n; i++) {
        zuIVec c = slot->color;
        // Alpha falls evenly with age. With five copies and a slot alpha of 100 the newest gets
        // 100 and the oldest 20.
        c.w = static_cast<int>(static_cast<float>(static_cast<int>(static_cast<float>(n - i) * slot->color.w)) *
                               (1.0f / n));
        gEffectBlurDraw(&ring(slot, i), &c);
    }
    gEffectBlurEnd();
    SCSetAlpha(scp, 1.0f);
    return 1;
}

// Steps the animation back for each copy and captures it again, so the trail shows past poses at
// past positions. It moves the real character to do so, which is why frame, alpha and speed are
// read first and put back at the end.
int EfctCharaEffectOptionBlur2Render(EfctCharaEffect* slot) {
    SubCharacter* scp = slot->scp;
    const float a = SCAlpha(scp);
    const float spd = SCGetAnimeSpeed(scp);
    record(slot, scp->pos);
    SCSetAlpha(scp, 1.0f);
    begin_capture(scp);
    EfctBlurSetAlphaBlend(0);
    gEffectBlurSetZTest(0);
    const int frame = SCNowAnimeFrame(scp);
    float f = static_cast<float>(frame);
    const int n = slot->blurNums;
    for (int i = 0; i < n; i++) {
        // One copy is one animation step older than the one before. At frame 20 and speed 2 the
        // copies use frames 18, 16, 14 and 12; frames before the start are held at 0.
        f -= spd;
        pose_at(scp, std::max(0, static_cast<int>(f)));
        zuIVec c = slot->color;
        // Includes the character's own alpha, since the capture ignores it. With four copies, a
        // slot alpha of 100 and a character alpha of 0.5, the newest gets 50 and the oldest 12.
        c.w = static_cast<int>(static_cast<float>(slot->color.w * (n - i)) * a / n);
        gEffectBlurMakeTexture();
        gEffectBlurSetDrawTextureScale(0.99f, 0.99f);
        gEffectBlurDraw(&ring(slot, i), &c);
        // A further pose needs a fresh capture with its blend and depth settings made again. After
        // the last copy none is opened, so the single end behind the loop closes the one still
        // open, also when there are no copies at all.
        if (i + 1 < n) {
            gEffectBlurEnd();
            begin_capture(scp);
            EfctBlurSetAlphaBlend(slot->blendType);
            gEffectBlurSetZTest(0);
        }
    }
    gEffectBlurEnd();
    if (frame >= 0) pose_at(scp, frame);
    SCSetAlpha(scp, a);
    SCSetAnimeSpeed(scp, spd);
    return 1;
}

int EfctCharaEffectShiningInit(EfctCharaEffectWork* work, SubCharacter* scp, int shiningType, float time) {
    if (shiningType < 0 || shiningType > 3) return 0;
    return EfctCharaEffectShiningInitMain(work, scp, &shiningTypeData[shiningType], time);
}

// Unlike the other starts this returns 0 when no slot is free. It doesn't set the ENDING flag: the
// shining is meant to stay on its last keys until EfctCharaEffectShiningReset lets it fade.
int EfctCharaEffectShiningInitMain(EfctCharaEffectWork* work, SubCharacter* scp, const charaShinigTypeData* data,
                                   float time) {
    const charaShinigTypeData& d = *data;
    int isNew;
    EfctCharaEffect* slot = EfctCharaEffectWorkClaim(work, scp, &isNew);
    if (!slot) return 0;
    EfctCharaEffectInit(slot, scp, EFCT_CHARA_EFFECT_MODE_SHINING, 1, 0, 1, 0);
    set_color_keys(slot, d.color, d.colorKeyNums, time);
    set_alpha_keys(slot, d.charaAlpha, d.charaAlphaKeyNums, time);
    if (isNew) EfctCharaEffectSetPostDraw(slot);
    slot->lastTime = time;
    slot->blurNums = 6;
    slot->timer = 0.0f;
    return 1;
}

// Replaces the keys of a running shining with a fade from its present look to transparent copies
// and a fully visible character. A slot that is showing another mode is left alone and gives 0.
int EfctCharaEffectShiningReset(EfctCharaEffectWork* work, SubCharacter* scp, float time) {
    EfctCharaEffect* slot = EfctCharaEffectWorkSearchCharaEffectByScp(work, scp);
    if (!slot || slot->mode != EFCT_CHARA_EFFECT_MODE_SHINING) return 0;
    // Turns the integer colour back into key values, so 64 becomes 0.5. Starting from the present
    // colour avoids a jump.
    const zuFVec from{slot->color.x / 128.0f, slot->color.y / 128.0f, slot->color.z / 128.0f,
                      slot->color.w / 128.0f};
    const zuFVec to{1, 1, 1, 0};
    EfctCharaEffectSetColorKey(slot, 0, &from, 2, 4, 0.0f);
    EfctCharaEffectSetColorKey(slot, 1, &to, 3, 2, time);
    EfctCharaEffectSetColorKeyNums(slot, 2);
    EfctCharaEffectSetCharaAlphaKey(slot, 0, slot->charaAlpha, 2, 3, 0.0f);
    EfctCharaEffectSetCharaAlphaKey(slot, 1, 1.0f, 4, 2, time);
    EfctCharaEffectSetCharaAlphaKeyNums(slot, 2);
    slot->blurNums = 6;
    // The new keys count from 0, so the timer has to start over with them.
    slot->timer = 0.0f;
    set_ending(slot, true);
    slot->lastTime = time;
    return 1;
}

// The character's alpha is only stored here; the render function applies it once the capture is
// done.
int EfctCharaEffectShiningUpdate(EfctCharaEffect* slot, float realTime) {
    if (ended(slot)) EfctCharaEffectClear(slot);
    EfctCharaEffectUpdateColor(slot, slot->timer);
    EfctCharaEffectGetCharaAlphaKey(slot, &slot->charaAlpha, slot->timer);
    slot->timer += realTime;
    return 1;
}

// Draws the copies around the character's position, the largest first, and leaves the character at
// the alpha of its keys. That alpha must not be set earlier, or it would dim the capture.
int EfctCharaEffectShiningRender(EfctCharaEffect* slot) {
    SubCharacter* scp = slot->scp;
    SCSetAlpha(scp, 1.0f);
    begin_capture(scp);
    EfctBlurSetAlphaBlend(1);
    gEffectBlurSetZTest(0);
    gEffectBlurMakeTexture();
    const int n = slot->blurNums;
    zuIVec c = slot->color;
    // Splits the alpha among the copies, rounding down: 128 over six copies gives 21 each. The
    // test avoids dividing by zero.
    c.w = n > 0 ? slot->color.w / n : 0;
    for (int i = n - 1; i >= 0; i--) {
        // With six copies the sizes run from about 1.083 down to exactly 1.
        const float s = 1.0f + (0.1f / n) * i;
        gEffectBlurSetDrawTextureScale(s, s);
        gEffectBlurDraw(&scp->pos, &c);
    }
    gEffectBlurEnd();
    SCSetAlpha(scp, slot->charaAlpha);
    return 1;
}

namespace {

// Shared start of both warp directions. The way out and the way back use the same kinds of keys
// and differ in the path, in who holds the accompanying effect, and in whether the character is
// switched on.
int warp_start(EfctCharaEffectWork* work, SubCharacter* scp, const warpTypeDataType& d, EfctInitData* efctData,
               const zuFVec* startPos, float time, bool back, int noClearAlpha) {
    const float T = KEY_TIME_RATE * time;
    int isNew;
    EfctCharaEffect* slot = EfctCharaEffectWorkClaim(work, scp, &isNew);
    if (!slot || !startPos) return 1;
    EfctCharaEffectInit(slot, scp, EFCT_CHARA_EFFECT_MODE_WARP, 1, 1, 1, 1);
    set_color_keys(slot, d.color, d.colorKeyNums, T);
    set_alpha_keys(slot, d.charaAlpha, d.charaAlphaKeyNums, T);
    set_scale_keys(slot, d.scale, d.scaleKeyNums, T);
    const zuFVec raised{startPos->x, startPos->y - WARP_RISE, startPos->z, startPos->w};
    // The way back glides from the raised point to startPos over the whole of T. The way out waits
    // at startPos until 0.3 T and reaches the raised point at 0.5 T; with a time of 1 that is 0.27
    // and 0.45.
    if (back) {
        EfctCharaEffectSetPosKey(slot, 0, &raised, 2, 3, 0.0f);
        EfctCharaEffectSetPosKey(slot, 1, startPos, 4, 2, T);
        EfctCharaEffectSetPosKeyNums(slot, 2);
    } else {
        EfctCharaEffectSetPosKey(slot, 0, startPos, 2, 4, 0.0f);
        EfctCharaEffectSetPosKey(slot, 1, startPos, 3, 3, 0.3f * T);
        EfctCharaEffectSetPosKey(slot, 2, &raised, 3, 2, 0.5f * T);
        EfctCharaEffectSetPosKeyNums(slot, 3);
    }
    if (efctData) {
        EfctHeader* e = EfctBasicCreate(efctData);
        if (e) {
            EfctBasicStartInst(e);
            // On the way back the slot holds the effect and passes the address of that pointer to
            // the auto-destroy call. On the way out the effect runs by itself and the slot keeps
            // no handle.
            if (back) {
                slot->efct = e;
                EfctBasicSetAutoDestroy(e, &slot->efct);
                EfctBasicSetLocalPos(e, startPos);
                zulibc::printf("%s charaEffect->efct:%p\n", "EfctCharaEffectWarpReturnInitMain",
                               static_cast<void*>(slot->efct));
            } else {
                EfctBasicSetLocalPos(e, startPos);
                EfctBasicSetAutoDestroy(e, nullptr);
            }
        }
    }
    // The starting value for a copy's position before its position keys are read.
    slot->pos[0] = *startPos;
    if (isNew) EfctCharaEffectSetPostDraw(slot);
    slot->blurNums = 3;
    slot->lastTime = T;
    set_ending(slot, true);
    if (d.blendMode == 1) slot->flg |= EFCT_CHARA_EFFECT_WARP_ADD;
    if (noClearAlpha) slot->flg |= EFCT_CHARA_EFFECT_WARP_HIDE;
    // From here on only the copies are to be seen; the update decides about the real character
    // when the warp ends.
    SCSetAlpha(scp, 0.0f);
    // A warp out can end with the display switched off, so the way back has to switch it on.
    if (back) SCDisplaySwitch(scp, 1);
    return 1;
}

}  // namespace

int EfctCharaEffectWarpInitMain(EfctCharaEffectWork* work, SubCharacter* scp, const warpTypeDataType* warp,
                                const zuFVec* startPos, float time, EfctInitData* initData, int noClearAlpha) {
    return warp_start(work, scp, *warp, initData, startPos, time, false, noClearAlpha);
}

int EfctCharaEffectWarpInit(EfctCharaEffectWork* work, SubCharacter* scp, int warpType, const zuFVec* startPos,
                            float time) {
    if (warpType < 0 || warpType >= WARP_TYPE_NUMS) return 0;
    // Type 4 plays type 0 and leaves a character still at alpha 0 hidden.
    const int t = warpType == 4 ? 0 : warpType;
    return EfctCharaEffectWarpInitMain(work, scp, &warpTypeData[t], startPos, time, efctCharaEffectWarpTable[t],
                                       warpType == 4 ? 1 : 0);
}

int EfctCharaEffectWarpReturnInitMain(EfctCharaEffectWork* work, SubCharacter* scp, const warpTypeDataType* warp,
                                      const zuFVec* startPos, float time, EfctInitData* initData) {
    return warp_start(work, scp, *warp, initData, startPos, time, true, 0);
}

int EfctCharaEffectWarpReturnInit(EfctCharaEffectWork* work, SubCharacter* scp, int warpType, const zuFVec* startPos,
                                  float time) {
    if (warpType < 0 || warpType >= WARP_TYPE_NUMS) return 0;
    return EfctCharaEffectWarpReturnInitMain(work, scp, &warpTypeData[warpType], startPos, time,
                                             efctCharaEffectWarpTable[warpType]);
}

// Only handles time and the ending, as each copy reads the keys at its own time while rendering.
// The margin gives the most delayed copy, three steps of 1/90 behind, time to reach the last key
// before the slot is cleared.
int EfctCharaEffectWarpUpdate(EfctCharaEffect* slot, float realTime) {
    if (ended(slot, slot->blurNums * WARP_STEP)) {
        SubCharacter* scp = slot->scp;
        if (slot->flg & EFCT_CHARA_EFFECT_WARP_HIDE) {
            // Hides the character only if its alpha is still zero; if other code has raised it
            // meanwhile, the character stays on display.
            if (std::fabs(SCAlpha(scp)) <= ALPHA_ZERO) SCDisplaySwitch(scp, 0);
        } else {
            SCSetAlpha(scp, 1.0f);
        }
        EfctCharaEffectClear(slot);
    }
    slot->timer += realTime;
    return 1;
}

// Raises the alpha to 1 just for the capture and then returns it to 0, so that the real character
// stays unseen during the warp.
int EfctCharaEffectWarpRender(EfctCharaEffect* slot) {
    SubCharacter* scp = slot->scp;
    SCSetAlpha(scp, 1.0f);
    begin_capture(scp);
    EfctBlurSetAlphaBlend((slot->flg & EFCT_CHARA_EFFECT_WARP_ADD) ? 1 : 0);
    gEffectBlurSetZTest(1);
    gEffectBlurMakeTexture();
    // Copy k shows the keys k + 1 steps in the past. The one furthest behind is drawn first and is
    // the strongest.
    for (int k = slot->blurNums - 1; k >= 0; k--)
        EfctCharaEffectWarpRenderMain(slot, slot->timer - (k + 1) * WARP_STEP, k);
    gEffectBlurEnd();
    SCSetAlpha(scp, 0.0f);
    return 1;
}

void EfctCharaEffectWarpRenderMain(EfctCharaEffect* slot, float t, int k) {
    zuFVec c{};
    EfctCharaEffectGetColorKey(slot, &c, t);
    // The factor k * 0.5 weights the three copies: with a key alpha of 1 they get 0, 64 and 128
    // for k of 0, 1 and 2.
    const zuIVec rgba{channel(c.x * 128.0f), channel(c.y * 128.0f), channel(c.z * 128.0f),
                      channel(c.w * 128.0f * k * 0.5f)};
    zuFVec pos = slot->pos[0];
    EfctCharaEffectGetPosKey(slot, &pos, t);
    float scale[2] = {1.0f, 1.0f};
    EfctCharaEffectGetScaleKey(slot, scale, t);
    gEffectBlurSetDrawTextureScale(scale[0], scale[1]);
    gEffectBlurDraw(&pos, &rgba);
}

int EfctCharaEffectWarpBlurInit(EfctCharaEffectWork* work, SubCharacter* scp, int warpBlurType,
                                const zuFVec* startPos, const zuFVec* endPos, float time) {
    if (warpBlurType < 0 || warpBlurType > 3) return 0;
    const warpBlurTypeDataType& d = warpBlurTypeData[warpBlurType];
    return EfctCharaEffectWarpBlurInitMain(work, scp, &d.startColor, &d.centerColor, &d.endColor, d.startCharaAlpha,
                                           d.endCharaAlpha, startPos, endPos, time);
}

// Sets up a glide from startPos to endPos with copies stretched out ahead of the character towards
// the end.
int EfctCharaEffectWarpBlurInitMain(EfctCharaEffectWork* work, SubCharacter* scp, const zuFVec* startColor,
                                    const zuFVec* centerColor, const zuFVec* endColor, float startCharaAlpha,
                                    float endCharaAlpha, const zuFVec* startPos, const zuFVec* endPos, float time) {
    // Positions are read without a check further down, so a missing one
    // drops the request as a missing colour does.
    if (!startPos || !endPos || !startColor || !endColor) return 1;
    const float T = KEY_TIME_RATE * time;
    int isNew;
    EfctCharaEffect* slot = EfctCharaEffectWorkClaim(work, scp, &isNew);
    if (!slot) return 1;
    EfctCharaEffectInit(slot, scp, EFCT_CHARA_EFFECT_MODE_WARP_BLUR, 1, 0, 1, 1);
    EfctCharaEffectSetColorKey(slot, 0, startColor, 2, 3, 0.0f);
    EfctCharaEffectSetColorKey(slot, 1, centerColor, 4, 4, 0.8f * T);
    EfctCharaEffectSetColorKey(slot, 2, endColor, 4, 2, T);
    EfctCharaEffectSetColorKeyNums(slot, 3);
    // The point 70 percent of the way, reached at 0.6 T: from x 0 to x 100 that is 70, which
    // leaves the last 30 for the remaining 0.4 T.
    const zuFVec mid{0.3f * startPos->x + 0.7f * endPos->x, 0.3f * startPos->y + 0.7f * endPos->y,
                     0.3f * startPos->z + 0.7f * endPos->z, 1.0f};
    EfctCharaEffectSetPosKey(slot, 0, startPos, 2, 4, 0.0f);
    EfctCharaEffectSetPosKey(slot, 1, &mid, 4, 4, 0.6f * T);
    EfctCharaEffectSetPosKey(slot, 2, endPos, 3, 2, T);
    EfctCharaEffectSetPosKeyNums(slot, 3);
    // The alpha runs on the unscaled time.
    EfctCharaEffectSetCharaAlphaKey(slot, 0, startCharaAlpha, 2, 4, 0.0f);
    EfctCharaEffectSetCharaAlphaKey(slot, 1, endCharaAlpha, 3, 2, time);
    EfctCharaEffectSetCharaAlphaKeyNums(slot, 2);
    // The fixed end of the row of copies; the update keeps pos[0] at the gliding position.
    slot->pos[1] = *endPos;
    if (isNew) EfctCharaEffectSetPostDraw(slot);
    slot->blurNums = 5;
    set_ending(slot, true);
    slot->lastTime = T;
    return 1;
}

int EfctCharaEffectWarpBlurUpdate(EfctCharaEffect* slot, float realTime) {
    EfctCharaEffectUpdateColor(slot, slot->timer);
    EfctCharaEffectGetPosKey(slot, &slot->pos[0], slot->timer);
    EfctCharaEffectGetCharaAlphaKey(slot, &slot->charaAlpha, slot->timer);
    if (ended(slot)) {
        // The slot ends after T, which is 0.9 of the time, while the last alpha key lies at the
        // full time. Its value is therefore fetched directly, or the character would be left short
        // of its end alpha.
        if (slot->charaAlphaKeyControl) gKeyControlGetLastKeyValue(slot->charaAlphaKeyControl, &slot->charaAlpha);
        SCSetAlpha(slot->scp, slot->charaAlpha);
        EfctCharaEffectClear(slot);
    }
    slot->timer += realTime;
    return 1;
}

// Spreads the copies between the gliding position and the end, so they draw together as the glide
// nears its goal. Afterwards the character gets the alpha that the update read from the keys.
int EfctCharaEffectWarpBlurRender(EfctCharaEffect* slot) {
    SubCharacter* scp = slot->scp;
    SCSetAlpha(scp, 1.0f);
    begin_capture(scp);
    EfctBlurSetAlphaBlend(1);
    gEffectBlurSetZTest(0);
    gEffectBlurMakeTexture();
    const int n = slot->blurNums;
    for (int k = n; k >= 1; k--) {
        // With five copies, k = 5 sits on the end position at scale 1.1 with full alpha, while k =
        // 1 is a fifth of the way there at scale 1.02 with a fifth of the alpha.
        const float r = static_cast<float>(k) / n;
        const zuFVec p{slot->pos[1].x * r + slot->pos[0].x * (1 - r), slot->pos[1].y * r + slot->pos[0].y * (1 - r),
                       slot->pos[1].z * r + slot->pos[0].z * (1 - r), 1.0f};
        const float s = 1.1f - (n - k) * (0.1f / n);
        gEffectBlurSetDrawTextureScale(s, s);
        zuIVec c = slot->color;
        c.w = static_cast<int>(static_cast<float>(slot->color.w * k) * (1.0f / n));
        gEffectBlurDraw(&p, &c);
    }
    gEffectBlurEnd();
    SCSetAlpha(scp, slot->charaAlpha);
    return 1;
}

// Entries already attached are skipped, so a repeated call doesn't attach them twice. A type
// without a positive id keeps a null entry.
void EfctCharaEffectWarpPrepare() {
    for (int t = 0; t < WARP_TYPE_NUMS; t++) {
        if (efctCharaEffectWarpTable[t]) continue;
        const int id = EfctCharaEffectWarpGetEfctDarID(static_cast<u_int>(t));
        efctCharaEffectWarpTable[t] = id > 0 ? EfctLoadingDataHeaderAttachAllData(id) : nullptr;
    }
}

// Detaches only what is attached and sets the entry to null, so that EfctCharaEffectWarpPrepare
// can load it again.
void EfctCharaEffectWarpClear() {
    for (int t = 0; t < WARP_TYPE_NUMS; t++) {
        if (!efctCharaEffectWarpTable[t]) continue;
        EfctLoadingDataHeaderDetachAllData(EfctCharaEffectWarpGetEfctDarID(static_cast<u_int>(t)));
        efctCharaEffectWarpTable[t] = nullptr;
    }
}
