/*
 * Draws a particle list as animated 2D pictures: quads turned by a rotation mode, quads facing the
 * camera, stretched points or plain points. Creation checks the init data and installs the render
 * function only when everything needed is there. A pass refreshes the 2D object, gathers its
 * texture tags, picks the form and walks the linked particles, moving each one's key cursors for
 * picture, colour and scale. The orientation makers supply the quad axes and share one matrix
 * pointer, which is set for the length of a pass and cleared at its end.
 */
#include "src/game/efct/efct_p_r_anim.h"

#include <cmath>
#include <cstring>

#include "platform/ee/ee_addr.h"
#include "platform/vu0/libvu0.h"
#include "src/game/efct/efct_emitter.h"
#include "src/game/efct/efct_frame.h"
#include "src/game/efct/efct_key.h"
#include "src/game/efct/efct_particle.h"
#include "src/game/efct/efct_control.h"
#include "src/game/g_particle.h"
#include "src/sys/s_main.h"
#include "zu/scene/zu_scene.h"
#include "zu/sys/zu_memory.h"
#include "zu/sys/zu_system.h"

// The matrix the emitter-based makers read. The renderer points it at the inverse, the local
// matrix or the frame's matrix before calling them; while it is null they use the unit matrix.
zuMat* efctP2DFasterRotEMat = nullptr;

namespace {

// The float just below the float nearest pi/2.
constexpr float QUARTER_TURN = 1.57079625f;

const zuMat unit_matrix = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
// The inverse of the local-to-world matrix, for the local makers.
zuMat emitter_inverse;

zuFVec sub(const zuFVec& a, const zuFVec& b) { return {a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w}; }
zuFVec scaled(const zuFVec& a, float k) { return {a.x * k, a.y * k, a.z * k, a.w * k}; }
// The result has w 0, so row_times will not add a translation to it.
zuFVec cross(const zuFVec& a, const zuFVec& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x, 0.0f};
}
// x, y, z normalised, w 0; a zero vector stays zero.
zuFVec norm(const zuFVec& v) {
    const float l2 = v.x * v.x + v.y * v.y + v.z * v.z;
    // Written as a negated compare so that a NaN length also ends as a zero vector.
    if (!(l2 > 0.0f)) return {0.0f, 0.0f, 0.0f, 0.0f};
    const float r = 1.0f / std::sqrt(l2);
    return {v.x * r, v.y * r, v.z * r, 0.0f};
}
// right = cos a X + sin a Y, up = -sin a X + cos a Y.
void turn(zuFVec* up, zuFVec* right, const zuFVec& X, const zuFVec& Y, float a) {
    // At a = 0 right is X and up is Y; at a quarter turn right is Y and up is -X.
    const float c = std::cos(a), s = std::sin(a);
    *right = {c * X.x + s * Y.x, c * X.y + s * Y.y, c * X.z + s * Y.z, c * X.w + s * Y.w};
    *up = {c * Y.x - s * X.x, c * Y.y - s * X.y, c * Y.z - s * X.z, c * Y.w - s * X.w};
}
// The axes about a unit direction Z: exactly vertical directions take fixed
// axes, any other X = Z x (0, 1, 0), Y = X x Z.
void axes_about(const zuFVec& Z, zuFVec* X, zuFVec* Y) {
    // A vertical Z is parallel to (0, 1, 0), so the cross product would vanish; hence the fixed
    // axes. Otherwise, Z = (1, 0, 0) gives X = (0, 0, 1) and Y = (0, 1, 0). A zero Z leaves both
    // axes zero.
    const float d = Z.y;
    if (d == 1.0f) {
        *X = {1, 0, 0, 0};
        *Y = {0, 0, 1, 0};
    } else if (d == -1.0f) {
        *X = {1, 0, 0, 0};
        *Y = {0, 0, -1, 0};
    } else {
        *X = norm(cross(Z, zuFVec{0, 1, 0, 0}));
        *Y = norm(cross(*X, Z));
    }
}
// Treats v as a row, so the fourth matrix row is a translation weighted by v.w; a direction with w
// 0 is only turned and scaled.
zuFVec row_times(const zuFVec& v, const zuMat& m) {
    zuFVec r;
    r.x = v.x * m.m[0][0] + v.y * m.m[1][0] + v.z * m.m[2][0] + v.w * m.m[3][0];
    r.y = v.x * m.m[0][1] + v.y * m.m[1][1] + v.z * m.m[2][1] + v.w * m.m[3][1];
    r.z = v.x * m.m[0][2] + v.y * m.m[1][2] + v.z * m.m[2][2] + v.w * m.m[3][2];
    r.w = v.x * m.m[0][3] + v.y * m.m[1][3] + v.z * m.m[2][3] + v.w * m.m[3][3];
    return r;
}

const EfctAnimKey* anim_keys(const EfctP2DAnimRenderInitData* d) { return d->keys.animNoKey.get(); }

// The segment j from key k0 among n keys for time t: the last key whose
// time t has reached, an inner key applying only after its exact time.
template <class Key>
int key_segment(const Key* keys, int k0, int n, float t) {
    if (n <= 1) return 0;
    // The result counts from k0, not from the table's start. With key times 0, 1 and 2 and k0 = 0,
    // t = 1 gives 0, t = 1.5 gives 1 and t = 2 gives 2.
    if (keys[k0 + n - 1].time <= t) return n - 1;
    for (int j = 0; j <= n - 2; j++)
        if (t <= keys[k0 + j + 1].time) return j;
    // Reached by a NaN time, for which every compare above is false.
    return n - 1;
}

// The scale key value at t, moving the particle's cursor forward.
int scale_at(const EfctIntKey* keys, int nums, EfctParticle* p, float t) {
    // The cursor is clamped to the table, so at least one key is left. The search starts there, so
    // the cursor never moves back here.
    int k0 = p->noIndex < nums ? p->noIndex : nums - 1;
    const int n = nums - k0;
    const int j = key_segment(keys, k0, n, t);
    p->noIndex = static_cast<u8>(k0 + j);
    const EfctIntKey& a = keys[k0 + j];
    // Type 0 holds its value, and the last key has no successor to blend with.
    if (a.interType == 0 || j == n - 1) return a.i;
    const EfctIntKey& b = keys[k0 + j + 1];
    const float span = b.time - a.time;
    // A zero span holds the key.
    if (!(span > 0.0f)) return a.i;
    // Example: from 100 at time 0 to 200 at time 1, t = 0.25 gives 125.
    return EfctFloatToInt(static_cast<float>(a.i) + static_cast<float>(b.i - a.i) * (t - a.time) / span);
}

// The picture of one part at one frame number under one animation key,
// taken from the 2D object once a draw: the particles of a pass share few
// frames. The object is brought to the last particle's frame only where its
// state is read (the 2D colours, the end of the pass).
struct FramePick {
    int key;     // the animation key's index; -1: empty
    int frame;   // Efct2DAnimFrameOfTime of the time
    int inside;
    zuFVec st, diff;
};
constexpr int FRAME_PICKS = 64;

// A table with one place per hash: a different key or frame falling on a used place overwrites it.
// It lives for one draw, so a later refresh of the 2D object cannot meet stale pictures. A
// returned reference holds only until the next call of at.
struct FramePicks {
    FramePick pick[FRAME_PICKS];
    // The last particle's query when it was answered here, not by the object.
    const EfctAnimKey* owedKey = nullptr;
    float owedTime = 0.0f;

    FramePicks() {
        for (FramePick& p : pick) p.key = -1;
    }
    // Makes up the update that a hit in the table skipped, leaving the object as if it had
    // answered the last particle itself.
    void settle(EfctCtrl2DObj* obj) {
        if (!owedKey) return;
        EfctCtrl2DObjUpdate(obj, owedTime, owedKey->loopNums, owedKey->loopStartTime, owedKey->loopEndTime, 0);
        owedKey = nullptr;
    }
    const FramePick& at(EfctCtrl2DObj* obj, const EfctAnimKey* keys, int k, float t) {
        const int frame = Efct2DAnimFrameOfTime(t);
        const EfctAnimKey& key = keys[k];
        // Unsigned arithmetic keeps the index in range for a negative frame too. Frame 10 of key 2
        // goes to 10 + 34 = 44.
        FramePick& p = pick[(static_cast<unsigned>(frame) + static_cast<unsigned>(k) * 17u) % FRAME_PICKS];
        if (p.key == k && p.frame == frame) {
            owedKey = &key;
            owedTime = t;
            return p;
        }
        zuSVec crop;
        p.inside = EfctCtrl2DGetSTAnimData2(obj, key.objNo, t, key.loopNums, key.loopStartTime, key.loopEndTime, &p.st,
                                            &p.diff, &crop);
        p.key = k;
        p.frame = frame;
        // The object has just answered this query itself, so its state is current and nothing is
        // owed.
        owedKey = nullptr;
        return p;
    }
};

// What the renderer relies on without asking again: at least one animation key and one scale key,
// colour keys unless the 2D animation gives the colour, and a normType inside the maker table for
// the oriented form.
bool usable(const EfctP2DAnimRenderInitData* d) {
    if (!d) return false;
    const EfctPRAnimKeyGroups& k = d->keys;
    if (!k.animNoKeyNums || !k.animNoKey || !k.scaleKeyNums || !k.scaleKey || !d->texDataName) return false;
    if (!(d->animInitFlg & EFCT_P_R_ANIM_2D_COLOR) && (!k.colorKeyNums || !k.colorKey)) return false;
    return !(d->animInitFlg & EFCT_P_R_ANIM_ORIENTED) || d->normType < EFCT_P_R_ANIM_ROT_AXIS_NUMS;
}

}  // namespace

// ---- Orientation makers -----------------------------------------------------

void efctP2DFasterNoRot(zuFVec* up, zuFVec* right, zuFVec*, float) {
    const zuMat* C = zuGetViewWorldMatrix();
    *up = C->v[1];
    *right = C->v[0];
}

void efctP2DFasterRotNormal(zuFVec* up, zuFVec* right, zuFVec*, float sheeta) {
    const zuMat* C = zuGetViewWorldMatrix();
    turn(up, right, C->v[0], C->v[1], zuNormalizeRadian(sheeta));
}

void efctP2DFasterRotNormalLocal(zuFVec* up, zuFVec* right, zuFVec* vec, float sheeta) {
    efctP2DFasterRotNormal(up, right, vec, sheeta);
    // The camera axes are in world space while the particles are drawn through the local matrix;
    // its inverse takes the axes into local space, so that the drawing matrix brings them back to
    // the camera's.
    const zuMat& E = efctP2DFasterRotEMat ? *efctP2DFasterRotEMat : unit_matrix;
    *up = row_times(*up, E);
    *right = row_times(*right, E);
}

void efctP2DFasterRotVelXAxisZ(zuFVec* up, zuFVec* right, zuFVec* vec, float sheeta) {
    // At angle 0 the quad's right side runs along the velocity. A zero velocity, or one parallel
    // to the matrix row used below, leaves Y zero.
    const zuFVec X = norm(*vec);
    const zuFVec Y = norm(cross(X, zuGetWorldViewMatrix()->v[2]));
    turn(up, right, X, Y, sheeta);
}

void efctP2DFasterRotVelZAxisZ(zuFVec* up, zuFVec* right, zuFVec* vec, float sheeta) {
    zuFVec X, Y;
    // Both axes are perpendicular to the velocity, so the quad lies across the path. With the
    // quarter turn added, angle 0 gives right close to Y and up close to -X.
    axes_about(norm(*vec), &X, &Y);
    turn(up, right, X, Y, zuNormalizeRadian(sheeta + QUARTER_TURN));
}

void efctP2DFasterRotVelXAxisX(zuFVec* up, zuFVec* right, zuFVec* vec, float sheeta) {
    // The right side stays fixed on the velocity and the angle only rolls up about it, from Y
    // towards -Z.
    const zuFVec X = norm(*vec);
    const zuFVec Y = norm(cross(X, zuFVec{0, 0, 1, 0}));
    const zuFVec Z = norm(cross(X, Y));
    *right = X;
    *up = sub(scaled(Y, std::cos(sheeta)), scaled(Z, std::sin(sheeta)));
}

void efctP2DFasterRotVelYAxisZ(zuFVec* up, zuFVec* right, zuFVec* vec, float sheeta) {
    // Here up, not right, runs along the velocity at angle 0.
    const zuFVec Y = norm(*vec);
    const zuFVec X = norm(cross(Y, zuFVec{0, 0, 1, 0}));
    turn(up, right, X, Y, sheeta);
}

void efctP2DFasterRotEmiterYZAxisZ(zuFVec* up, zuFVec* right, zuFVec*, float sheeta) {
    const zuMat& E = efctP2DFasterRotEMat ? *efctP2DFasterRotEMat : unit_matrix;
    zuFVec X, Y;
    // The velocity is not used: the quad lies across the second row of the shared matrix, so
    // particles of one pass differ only by their angle.
    axes_about(norm(E.v[1]), &X, &Y);
    turn(up, right, X, Y, zuNormalizeRadian(sheeta));
}

// Indexed by normType, so the order must follow the rotation mode enum. The local form of the
// normal mode is not listed; the renderer swaps it in when there is a local matrix.
const getUpAndRightVecFunc getUpAndRightVecFuncTable[EFCT_P_R_ANIM_ROT_AXIS_NUMS] = {
    efctP2DFasterRotNormal,    efctP2DFasterRotVelXAxisZ,     efctP2DFasterRotVelZAxisZ, efctP2DFasterRotVelXAxisX,
    efctP2DFasterRotVelYAxisZ, efctP2DFasterRotEmiterYZAxisZ, efctP2DFasterNoRot,
};

// ---- The renderer -----------------------------------------------------------

void* EfctP2DAnimRenderWorkCreate(EfctParticleRenderWork* renderWork) {
    auto* work = EfctPRenderWorkAttach<EfctP2DAnimRenderWork>(renderWork);
    if (!work) return nullptr;
    work->type = EFCT_P_ANIM;
    work->eFrame = renderWork->frame;
    const EfctP2DAnimRenderInitData* d = work->initData;
    // Without animation or scale keys, colour, a 2D animation or a known
    // rotation mode there is nothing sound to draw: the work stays silent.
    if (!usable(d)) return work;
    renderWork->renderFunc = EfctP2DAnimRender;
    // Must come after the check above, which ensures that there is a last key to read.
    work->animNoKeyMaxTime = anim_keys(d)[d->keys.animNoKeyNums - 1].time;
    EfctCtrl2DObjInit(&work->efctCtrl2D, d->texDataName.get());
    work->objNoNums = static_cast<u8>(work->efctCtrl2D.obj_num);
    if (work->objNoNums)
        work->texTransTag = static_cast<u_long*>(
            EfctControlWorkAlloc(static_cast<int>(work->objNoNums * sizeof(u_long)), __func__));
    // Its tags refused by the effects' budget, the work draws nothing.
    if (work->objNoNums && !work->texTransTag) renderWork->renderFunc = nullptr;
    return work;
}

void* EfctP2DAnimRenderWorkDestroy(EfctParticleRenderWork* renderWork) {
    auto* work = EfctPRenderWorkDetach<EfctP2DAnimRenderWork>(renderWork);
    if (!work) return nullptr;
    // The 2D object and the tag table are reached through the work, so they are released before
    // it.
    EfctCtral2DObjClear(&work->efctCtrl2D);
    if (work->texTransTag) EfctControlWorkFree(work->texTransTag);
    EfctControlWorkFree(work);
    return work;
}

void EfctP2DAnimRenderWorkInitParticle(EfctParticleRenderWork* renderWork, EfctParticle* particle) {
    if (!renderWork || !particle) return;
    auto* work = static_cast<EfctP2DAnimRenderWork*>(renderWork->renderWork);
    if (!work || !work->initData) return;
    const EfctP2DAnimRenderInitData* d = work->initData;
    // Create also returns works that failed its check, so the keys are tested again here.
    if (!(d->animInitFlg & EFCT_P_R_ANIM_RANDOM_START) || !d->keys.animNoKeyNums || !d->keys.animNoKey) return;
    const EfctAnimKey* keys = anim_keys(d);
    const int n = d->keys.animNoKeyNums;
    const float last = keys[n - 1].time;
    // A negative last time leaves no range to draw from; the first key is taken.
    if (last < 0.0f) {
        particle->dispNo = 0;
        return;
    }
    // Takes the first key whose time is not below the drawn one: with keys at 0, 1 and 2, r = 0.5
    // gives key 1 and r = 1.5 gives key 2. The renderer then leaves this key in place for
    // random-start effects.
    const float r = RandF(last);
    int i = 0;
    while (i <= n - 2 && !(r <= keys[i].time)) i++;
    particle->dispNo = static_cast<u8>(n == 1 ? 0 : i);
}

int EfctP2DAnimSetFakeTex(EfctParticleRenderWork* renderWork, int objNo, u32 fakeTex) {
    auto* work = renderWork ? static_cast<EfctP2DAnimRenderWork*>(renderWork->renderWork) : nullptr;
    return work ? EfctCtrl2DSetFakeTex(&work->efctCtrl2D, objNo, fakeTex) : 0;
}

u32 EfctP2DAnimResetFakeTex(EfctParticleRenderWork* renderWork, int objNo) {
    auto* work = renderWork ? static_cast<EfctP2DAnimRenderWork*>(renderWork->renderWork) : nullptr;
    return work ? EfctCtrl2DResetFakeTex(&work->efctCtrl2D, objNo) : 0;
}

char* EfctP2DAnimUnserialize(u32 offset, char* top, int allocFlg) {
    return EfctPRenderRecordUnserialize(offset, top, allocFlg, EfctP2DAnimRenderInitDataUnserializeMain, "EfctP2DAnimRenderInitData");
}

int EfctP2DAnimRender(void* renderWork, zuMat* lMat, EfctParticle* particleTable, int particleNums) {
    // The count is passed on but not used: the renderer follows the next links until null.
    return EfctPFaster2DAnimRender(renderWork, lMat, particleTable, particleNums);
}

int EfctPFaster2DAnimRender(void* renderWork, zuMat* lMat, EfctParticle* particleTable, int) {
    auto* work = static_cast<EfctP2DAnimRenderWork*>(renderWork);
    if (!work || !usable(work->initData)) return 0;
    const EfctP2DAnimRenderInitData* d = work->initData;
    EfctCtrl2DObj* obj = &work->efctCtrl2D;

    // Must precede the tag loop, since a refresh can rebind the object and change its object
    // count.
    EfctCtrl2DCheckRefresh(obj);
    // A rebinding to fewer objects narrows the objects drawn; never more than
    // the tag table holds.
    const int objNums = obj->obj_num < work->objNoNums ? obj->obj_num : work->objNoNums;
    for (int i = 0; i < objNums; i++) work->texTransTag[i] = EfctCtrl2DGetObjectTexID(obj, i);

    const u16 flg = d->animInitFlg;
    enum Form { ORIENTED, CAMERA_QUADS, STRETCHED, CAMERA_POINTS } form;
    // The oriented flag wins over the point flag, and the stretch flag counts only together with
    // the point flag.
    if (flg & EFCT_P_R_ANIM_ORIENTED)
        form = ORIENTED;
    else if (!(flg & EFCT_P_R_ANIM_POINT))
        form = CAMERA_QUADS;
    else if (flg & EFCT_P_R_ANIM_STRETCH)
        form = STRETCHED;
    else
        form = CAMERA_POINTS;
    const bool quads = form == ORIENTED || form == CAMERA_QUADS;
    const int quadType = (flg & EFCT_P_R_ANIM_QUATER) ? G_PARTICLE_ROTATE_QUAD : G_PARTICLE_ROTATE;
    const int drawType = quads ? quadType : (form == STRETCHED ? G_PARTICLE_WITH_VELOCITY : G_PARTICLE_SIMPLE);

    // Paired with gParticleResetBufferSize at the end of the pass, so nothing may return between
    // the two.
    gParticleSetSprPkBuffer(EePtr(EE_SCRATCHPAD + 0x2000), 0x2000, 0x2000);
    gParticleMakeBegin(drawType);
    EfctgParticleAlphaModeSet(d->blendMode);
    EfctgParticleTestModeSet(d->testMode);
    EfctgParticleZWriteModeSet(flg & EFCT_P_R_ANIM_Z_WRITE);
    gParticleSetLWM(lMat);

    // A blurRate of 512 stands for 1.0, one frame's full movement.
    const float blurScale = static_cast<float>(d->blurRate) / 512.0f;
    // blurNums counts the extra copies: 3 makes 4 drawings. The stretched form shows its movement
    // in a single vertex instead.
    const int copies = form != STRETCHED && (flg & EFCT_P_R_ANIM_BLUR) ? d->blurNums + 1 : 1;

    getUpAndRightVecFunc maker = efctP2DFasterNoRot;
    if (form == ORIENTED) {
        maker = getUpAndRightVecFuncTable[d->normType];
        if (lMat && d->normType == EFCT_P_R_ANIM_ROT_AXIS_NORMAL) {
            maker = efctP2DFasterRotNormalLocal;
            sceVu0InversMatrix(emitter_inverse.m, lMat->m);
            efctP2DFasterRotEMat = &emitter_inverse;
        } else if (lMat) {
            // Makers other than the normal one take the local matrix as it is, not inverted.
            efctP2DFasterRotEMat = lMat;
        } else {
            // With no local matrix, the emitter frame's matrix gives the axes, or the unit matrix
            // when there is no frame.
            zuMat* ltm = work->eFrame ? EfctFrameGetLTM(work->eFrame) : nullptr;
            efctP2DFasterRotEMat = ltm ? ltm : const_cast<zuMat*>(&unit_matrix);
        }
    }

    // Camera-facing quads share the view's axes: taken once for the pass.
    zuFVec viewUp, viewRight;
    // The maker is still efctP2DFasterNoRot here, which reads neither the vector nor the angle, so
    // null will do.
    if (form == CAMERA_QUADS) maker(&viewUp, &viewRight, nullptr, 0.0f);

    const EfctAnimKey* keys = anim_keys(d);
    const int keyNums = d->keys.animNoKeyNums;
    const float last = keys[keyNums - 1].time;
    const EfctRGBAKey* colorKeys = d->keys.colorKey.get();
    const EfctIntKey* scaleKeys = d->keys.scaleKey.get();
    FramePicks picks;
    PART_W* w = gParticleTemplate();
    int walked = 0;
    for (EfctParticle* p = particleTable; p; p = p->next) {
        walked++;
        const float t = p->timer;
        if (p->dispNo >= keyNums) p->dispNo = static_cast<u8>(keyNums - 1);
        int objNo;
        // A random start keeps the key chosen at birth, and beyond the last key's time the cursor
        // rests where it is.
        if ((flg & EFCT_P_R_ANIM_RANDOM_START) || t > last) {
            objNo = keys[p->dispNo].objNo;
        } else {
            const int k0 = p->dispNo;
            const int j = key_segment(keys, k0, keyNums - k0, t);
            objNo = keys[k0 + j].objNo;
            p->dispNo = static_cast<u8>(k0 + j);
        }

        EfctColorVector col;
        if (flg & EFCT_P_R_ANIM_2D_COLOR) {
            // The colour is read from the object's current state, so an update still owed has to
            // be made first.
            picks.settle(obj);
            EfctCtrl2DGetCurrentEfctColorAnimData(obj, objNo, &col);
        } else {
            const int nums = d->keys.colorKeyNums;
            const int c0 = p->colNo < nums ? p->colNo : nums - 1;
            // The returned index counts from c0, hence the sum. The cursor moves even for a
            // particle skipped below.
            p->colNo = static_cast<u8>(c0 + EfctGetColorVecFromKey(colorKeys + c0, nums - c0, t, &col));
            // Example: alpha 128 with fadeAlpha 100 becomes 12800 / 255 = 50. The 2D colour above
            // is not faded this way.
            if (p->fadeAlpha != 255) col.a = static_cast<short>(col.a * p->fadeAlpha / 255);
        }
        // An invisible particle leaves before its picture and scale are looked up, so its scale
        // cursor and end flag stay as they were.
        if (col.a == 0) continue;
        // Objects named by the keys are checked against the bound data.
        if (objNo >= objNums) continue;

        zuFVec up, right;
        if (quads) {
            if (form == CAMERA_QUADS)
                up = viewUp, right = viewRight;
            else
                maker(&up, &right, &p->vel, static_cast<float>(p->cRot) / 256.0f);
        }
        const FramePick& pick = picks.at(obj, keys, p->dispNo, t);
        const zuFVec& st = pick.st;
        const zuFVec& diff = pick.diff;
        if (pick.inside)
            p->flag &= static_cast<u8>(~PARTICLE_ANIM_END);
        else
            p->flag |= PARTICLE_ANIM_END;

        const int scale = scale_at(scaleKeys, d->keys.scaleKeyNums, p, t);
        // Only the low 16 bits of the scale count, with 1024 as 1.0; baseScale has 512 as 1.0. A
        // scale of 2048 with baseScale 256 gives 2 x 0.5 = 1.
        const float size = static_cast<float>(scale & 0xFFFF) / 1024.0f * static_cast<float>(p->baseScale) / 512.0f;
        zuFVec pos = p->pos;
        // The size travels in the w of the position.
        pos.w = size;
        gParticleBindTexture(static_cast<u_int>(work->texTransTag[objNo]));

        if (form == STRETCHED) {
            w->uv = st;
            w->color = zuIVec{col.r, col.g, col.b, col.a};
            // The movement of this step times the blur scale; the same field carries the up axis
            // for quads.
            w->velo = scaled(p->vel, p->dt * blurScale);
            gParticleVertex4fv(&pos.x);
            continue;
        }
        if (quads) {
            w->velo = up;
            w->right = right;
            w->diff = diff;
        }
        w->uv = st;
        zuFVec step = {0, 0, 0, 0};
        if (copies >= 2) {
            // The copies divide one movement evenly and trail behind: with 4 copies they stand at
            // 0, 1/4, 2/4 and 3/4 of it.
            step = scaled(p->vel, p->dt * blurScale / static_cast<float>(copies));
            // The subtraction below also covers w, where the size is; clearing it keeps all copies
            // of a quad equally large.
            if (quads) step.w = 0.0f;
        }
        float a = col.a;
        // Fades towards the tail: alpha 128 over 4 copies gives 128, 96, 64 and 32. The running
        // value stays a float, so rounding does not build up.
        const float da = -a / static_cast<float>(copies);
        for (int c = 0; c < copies; c++) {
            w->color = zuIVec{col.r, col.g, col.b, col.a};
            gParticleVertex4fv(&pos.x);
            pos = sub(pos, step);
            a += da;
            col.a = static_cast<short>(a);
        }
    }
    gParticleMakeEnd();
    gParticleResetBufferSize();
    picks.settle(obj);
    // Cleared so that a maker called outside a pass falls back to the unit matrix instead of this
    // pass's one.
    efctP2DFasterRotEMat = nullptr;
    // Counts every particle in the list, including those skipped as invisible or without a bound
    // object.
    return walked;
}
