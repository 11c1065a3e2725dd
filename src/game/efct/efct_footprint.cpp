/*
 * Keeps a fixed pool of prints for one foot of a walking character and draws them as quads that
 * darken the ground. Start takes a free print, probes the ground under the toe and then the heel,
 * and stores a frame and a size. Update moves prints from live through fading to free, and render
 * derives their strength from that state and its timer. The foot is copied at creation from a
 * module-wide setting, so that setting has to be right before each create.
 */
#include "src/game/efct/efct_footprint.h"

#include <cmath>
#include <utility>

#include "src/game/efct/efct_2d_anim.h"
#include "src/game/efct/efct_chara_sub.h"
#include "src/game/efct/efct_control.h"
#include "src/game/efct/efct_emitter.h"
#include "src/game/efct/efct_foot.h"
#include "src/game/efct/efct_footprint_epu.h"
#include "src/game/efct/efct_magic_control.h"
#include "src/game/g_map_hit.h"
#include "src/game/g_particle.h"
#include "zu/sys/zu_memory.h"

namespace {

// A print lies this far above the ground, along its normal.
constexpr float PRINT_LIFT = 2.0f;
// The ground is searched from just above a null, this far down.
constexpr float GROUND_ABOVE = 3.0f;
constexpr float GROUND_REACH = 500.0f;
constexpr float ALPHA_MAX = 1.9f;
constexpr float FORCE_FADE_AGE = 0.333333f;

const EfctBasicFunc footPrintFuncTable = {
    EfctFootPrintCreate,  EfctFootPrintUpdate,      EfctFootPrintRender, nullptr, EfctFootPrintDestroy,
    EfctFootPrintStart,   EfctFootPrintStop,        EfctFootPrintRestart, EfctFootPrintUnserialize,
    nullptr,              nullptr,                  nullptr,             nullptr, 0,
};

struct {
    int lr;   // taken by the next work created
} footPrintModule;

// Works because the header is the first member of the work.
EfctFootPrintWork* fp(EfctHeader* header) { return reinterpret_cast<EfctFootPrintWork*>(header); }

// The prints in use: the first maxNum of the table, never more than it holds.
int live_nums(const EfctFootPrintWork* w) {
    const float m = w->initData->maxNum;
    // Written as a negation so that NaN also gives no prints.
    if (!(m >= 1.0f)) return 0;
    // Compared as floats before the cast, so a huge maxNum is never converted to int. A maxNum of
    // 3.7 gives 3; 8 with a table of 5 gives 5.
    return m >= static_cast<float>(w->footPrintObjMax) ? w->footPrintObjMax : static_cast<int>(m);
}

// Normalises v into out; a zero or non-finite vector leaves out as it was.
void normalise_into(zuFVec* out, const zuFVec& v) {
    const float len = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    // The negated test catches a NaN length, and isfinite catches squares that overflowed.
    if (!(len > 1e-6f) || !std::isfinite(len)) return;
    *out = zuFVec{v.x / len, v.y / len, v.z / len, 0.0f};
}

zuFVec cross(const zuFVec& a, const zuFVec& b) {
    return zuFVec{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x, 0.0f};
}

// The ground point and normal under p; false when nothing is hit.
bool ground_under(const zuFVec& p, zuFVec* point, zuFVec* normal) {
    // Y grows downward, so subtracting starts the search above the foot: for a foot at y 0 it runs
    // from -3 to 497.
    zuFVec from{p.x, p.y - GROUND_ABOVE, p.z, 1.0f};
    zuFVec reach{0.0f, GROUND_REACH, 0.0f, 0.0f};
    bool found = false;
    if (gMapHitDetectByPoint(&from, &reach, nullptr)) {
        HitResult r{};
        gMapHitGetResultNear(&r, 0);
        *point = r.vecPoint;
        *normal = r.vecNormal;
        found = true;
    }
    // Cleared on a miss as well, and only after the point and normal have been copied out.
    gMapHitResultClear();
    return found;
}

// Null without a magic control, a source or a character table; start then lays no print.
SubCharacter* walker(EfctHeader* header) {
    EfctMagicControl* mc = EfctMagicControlOf(header->magicControl);
    if (!mc || mc->sourceNums == 0 || !mc->charaControl) return nullptr;
    return mc->charaControl[0].subChara;
}

}  // namespace

int EfctFootPrintAttachECW() {
    EfctControlWorkSetFuncTable(EFCT_TYPE_FOOT_PRINT, &footPrintFuncTable);
    EfctControlWorkSetFilePrefix(EFCT_TYPE_FOOT_PRINT, "fp00");
    return 1;
}

void EfctFootPrintSetLR(int lr) { footPrintModule.lr = lr ? 1 : 0; }

EfctHeader* EfctFootPrintCreate(void* initData) {
    if (!initData) return nullptr;
    auto* d = static_cast<EfctFootPrintInitData*>(initData);
    auto* w = static_cast<EfctFootPrintWork*>(EfctControlWorkCalloc(1, sizeof(EfctFootPrintWork), __func__));
    if (!w) return nullptr;
    EfctHeaderInit(&w->header, nullptr, 1, 1, 1);
    w->initData = d;
    // Counts beyond what a table could hold are no prints at all.
    w->footPrintObjMax = d->maxNum >= 1.0f && d->maxNum < 4096.0f ? static_cast<int>(d->maxNum) : 0;
    if (w->footPrintObjMax > 0) {
        w->footPrintObj = static_cast<EfctFootPrintObj*>(
            EfctControlWorkCalloc(w->footPrintObjMax, sizeof(EfctFootPrintObj), __func__));
        // Without its table the work still lives, with a capacity of 0, so the loops over the
        // prints do nothing.
        if (!w->footPrintObj) w->footPrintObjMax = 0;
    }
    if (const char* name = d->texName.get()) w->texCtrl2D = EfctCtrl2DObjCreate(name);
    w->lr = footPrintModule.lr;
    return &w->header;
}

int EfctFootPrintDestroy(EfctHeader* header) {
    if (!header) return 0;
    EfctFootPrintWork* w = fp(header);
    if (w->texCtrl2D) EfctCtrl2DObjDestroy(w->texCtrl2D);
    EfctControlWorkFree(w->footPrintObj);
    EfctControlWorkFree(w);
    return 1;
}

// Lays one print in the first free slot. With all slots in use the footfall leaves none, as no
// older print is recycled. The slot is marked live only at the very end, so every early return
// leaves it free.
int EfctFootPrintStart(EfctHeader* header) {
    if (!header) return 1;
    EfctFootPrintWork* w = fp(header);
    SubCharacter* sc = walker(header);
    if (!sc) return 1;
    EfctFootPrintObj* o = nullptr;
    for (int i = 0; i < live_nums(w) && !o; i++)
        if (w->footPrintObj[i].flg == EFCT_FOOT_PRINT_FREE) o = &w->footPrintObj[i];
    if (!o) return 1;
    o->timer = 0.0f;
    const int tNullNo = EFCT_FOOT_TOE_NULL[w->lr], hNullNo = EFCT_FOOT_HEEL_NULL[w->lr];
    zuFVec t{}, b{};
    EfctSCGetNullPos(&t, sc, tNullNo);
    EfctSCGetNullPos(&b, sc, hNullNo);
    zuFVec point{}, normal{};
    // The heel is tried only when there is no ground under the toe. fr records which point anchors
    // the print, and render picks the corners by it.
    if (ground_under(t, &point, &normal))
        o->fr = 0;
    else if (ground_under(b, &point, &normal))
        o->fr = 1;
    else
        return 1;
    // Degenerate vectors keep the axes of the identity (or of the print
    // laid in this slot before) instead of turning the frame into NaNs.
    zuFVec n{0.0f, -1.0f, 0.0f, 0.0f};
    normalise_into(&n, normal);
    zuFVec d{0.0f, 0.0f, 1.0f, 0.0f};
    normalise_into(&d, zuFVec{t.x - b.x, t.y - b.y, t.z - b.z, 0.0f});
    zuFVec side{1.0f, 0.0f, 0.0f, 0.0f};
    // The two cross products lay the heel-to-toe direction into the ground plane. With normal (0,
    // -1, 0) and direction (0, 0.6, 0.8) the side is (-1, 0, 0) and the forward axis (0, 0, 1):
    // the foot's tilt is gone.
    normalise_into(&side, cross(n, d));
    zuFVec forward = d;
    normalise_into(&forward, cross(side, n));
    o->mat.v[0] = side;
    o->mat.v[1] = n;
    o->mat.v[2] = forward;
    // On flat ground at y 0 the normal's y is -1, which puts the print at y -2, above the ground.
    o->mat.v[3] = zuFVec{point.x + PRINT_LIFT * n.x, point.y + PRINT_LIFT * n.y, point.z + PRINT_LIFT * n.z, 1.0f};
    const float dx = t.x - b.x, dy = t.y - b.y, dz = t.z - b.z;
    // Render uses this one distance for both the width and the length of the print.
    o->size = std::sqrt(dx * dx + dy * dy + dz * dz);
    o->flg = EFCT_FOOT_PRINT_LIVE;
    return 1;
}

// Ages each print and makes at most one change of state per call. The comparison is strict: with
// lifeTime 2 and steps of 0.5 a print is still live at 2.0 and starts fading at 2.5.
int EfctFootPrintUpdate(EfctHeader* header, float step) {
    if (!header) return 0;
    EfctFootPrintWork* w = fp(header);
    const EfctFootPrintInitData* d = w->initData;
    for (int i = 0; i < live_nums(w); i++) {
        EfctFootPrintObj& o = w->footPrintObj[i];
        if (o.flg == EFCT_FOOT_PRINT_FREE) continue;
        o.timer += step;
        if (o.flg == EFCT_FOOT_PRINT_LIVE && d->lifeTime < o.timer) {
            o.flg = EFCT_FOOT_PRINT_AWAY;
            // Each state is timed from zero, because render divides the timer by the fade time of
            // that state alone.
            o.timer = 0.0f;
        } else if ((o.flg == EFCT_FOOT_PRINT_AWAY && d->awayTime < o.timer) ||
                   (o.flg == EFCT_FOOT_PRINT_FORCE && o.force_away_time < o.timer)) {
            o.flg = EFCT_FOOT_PRINT_FREE;
            o.timer = 0.0f;
        }
    }
    return 0;
}

// With lifeTime 3 and awayTime 2, live prints about 1 or older begin a fade of length 1. Younger
// prints are left alone, and those already fading keep their pace.
void EfctFootPrintSetForceFadeOut(EfctHeader* header) {
    if (!header || header->core.id != EFCT_TYPE_FOOT_PRINT) return;
    EfctFootPrintWork* w = fp(header);
    const EfctFootPrintInitData* d = w->initData;
    for (int i = 0; i < w->footPrintObjMax; i++) {
        EfctFootPrintObj& o = w->footPrintObj[i];
        if (o.flg != EFCT_FOOT_PRINT_LIVE || o.timer < d->lifeTime * FORCE_FADE_AGE) continue;
        o.flg = EFCT_FOOT_PRINT_FORCE;
        o.timer = 0.0f;
        o.force_away_time = d->awayTime * 0.5f;
    }
}

// Frees the prints at once, without a fade.
int EfctFootPrintStop(EfctHeader* header) {
    if (!header) return 1;
    EfctFootPrintWork* w = fp(header);
    for (int i = 0; i < live_nums(w); i++) w->footPrintObj[i].flg = EFCT_FOOT_PRINT_FREE;
    return 1;
}

int EfctFootPrintRestart(EfctHeader*) { return 0; }

void* EfctFootPrintUnserialize(void* initData, int allocFlg) {
    return initData ? EfctFootPrintInitDataUnserializeMain(initData, allocFlg) : nullptr;
}

int EfctFootPrintRender(EfctHeader* header) {
    if (!header) return 0;
    EfctFootPrintWork* w = fp(header);
    const EfctFootPrintInitData* d = w->initData;
    gParticleDrawPre();
    gParticleBindTexture(w->texCtrl2D ? EfctCtrl2DGetObjectTexID(w->texCtrl2D, 0) : 0);
    // Frame colour minus the print weighted by its alpha: it darkens.
    gParticleAlphaBlend(2, 0, 0, 1, 0);
    // Negative, NaN and very large strengths are held to 0 .. 1.9.
    float strength = d->alpha > ALPHA_MAX ? ALPHA_MAX : d->alpha;
    if (!(strength > 0.0f)) strength = 0.0f;
    for (int i = 0; i < live_nums(w); i++) {
        const EfctFootPrintObj& o = w->footPrintObj[i];
        if (o.flg == EFCT_FOOT_PRINT_FREE) continue;
        float rate = 0.0f;
        // A fade time of zero or less leaves the rate at 0, which avoids the division.
        if (o.flg == EFCT_FOOT_PRINT_AWAY && d->awayTime > 0.0f) rate = o.timer / d->awayTime;
        if (o.flg == EFCT_FOOT_PRINT_FORCE && o.force_away_time > 0.0f) rate = o.timer / o.force_away_time;
        // With strength 1, awayTime 2 and timer 0.5 the rate is 0.25 and a is 0.75, which becomes
        // a vertex alpha of 96. The cap of 1.9 gives at most 243, below the 256 that 2.0 would
        // reach.
        float a = strength * (1.0f - rate);
        if (!(a > 0.0f)) a = 0.0f;
        zuFVec st{0.0f, 0.0f, 1.0f, 1.0f};
        if (w->texCtrl2D) {
            zuSVec crop{};
            // The texture animation runs on the print's own timer, so it starts again when the
            // print changes state.
            EfctCtrl2DGetSTAnimData2_1(w->texCtrl2D, 0, o.timer, -1, 0.0f, 0.0f, &st, &crop);
        }
        // The right foot's print is the left one mirrored.
        if (w->lr == 0) std::swap(st.x, st.z);
        // Corner offsets along the side and forward axes, in units of the print's size. A toe
        // anchor extends backward from 0 to -1 and a heel anchor forward from 0 to 1, so both
        // cover the stretch between heel and toe.
        static const float CORNERS[2][4][2] = {
            {{0.5f, 0.0f}, {0.5f, -1.0f}, {-0.5f, 0.0f}, {-0.5f, -1.0f}},
            {{0.5f, 1.0f}, {0.5f, 0.0f}, {-0.5f, 1.0f}, {-0.5f, 0.0f}},
        };
        // Listed in the same order as the corners above; change both together.
        const float uv[4][2] = {{st.x, st.y}, {st.x, st.w}, {st.z, st.y}, {st.z, st.w}};
        const int vertexAlpha = EfctFloatToInt(a * 128.0f);
        gParticleMakePacketBegin(G_PARTICLE_TRISTRIP);
        for (int k = 0; k < 4; k++) {
            const float x = CORNERS[o.fr ? 1 : 0][k][0] * o.size;
            const float z = CORNERS[o.fr ? 1 : 0][k][1] * o.size;
            PART_W* v = gParticleTemplate();
            v->pos = zuFVec{o.mat.v[0].x * x + o.mat.v[2].x * z + o.mat.v[3].x,
                            o.mat.v[0].y * x + o.mat.v[2].y * z + o.mat.v[3].y,
                            o.mat.v[0].z * x + o.mat.v[2].z * z + o.mat.v[3].z, 1.0f};
            v->color = zuIVec{128, 128, 128, k < 2 ? 0 : vertexAlpha};
            v->uv = zuFVec{uv[k][0], uv[k][1], 0.0f, 0.0f};
            gParticleMakePacketVertexKick();
        }
        gParticleMakePacketEnd();
    }
    gParticleDrawPost();
    return 0;
}
