/*
 * Keeps a fixed set of slots for registered battle characters and turns 64-bit status masks into
 * what is seen on them: icons at the head, body effects, a bucket model and balloons. Adding or
 * removing a status runs the mask through a table that maps a bit to its handler. Icons and
 * balloons are advanced and drawn from a post-draw hook on the character's model, while the bucket
 * is a model with hooks of its own. A slot is in use exactly while its scp is set, and the
 * post-draw hooks compare scp with their character before touching the slot.
 */
#include "src/game/efct/slg/slg_status_efct.h"

#include <bit>
#include <cmath>

#include "platform/vu0/libvu0.h"
#include "src/game/efct/efct_basic.h"
#include "src/game/efct/efct_dar_table.h"
#include "src/game/efct/efct_loading_data.h"
#include "src/game/efct/efct_magic_control.h"
#include "src/game/efct/efct_tree.h"
#include "src/game/slg/slg_camera.h"
#include "src/game/slg/slg_data.h"
#include "src/game/slg/sys/slg_model.h"
#include "src/game/sys/g_dt.h"
#include "src/map3d/m3_scutil.h"
#include "src/sys/s_dar.h"
#include "src/sys/s_model_draw.h"
#include "zu/graph/zu_graphic.h"
#include "zu/scene/zu_scene.h"
#include "zu/vu0/zu_vu0.h"

namespace {

constexpr int HEAD_NULL = 14;
constexpr float PI = 3.1415925f;

slgStatusEfctWork slgStatusEfctWork_;

constexpr int statusEfctPartsDarIDTable[2] = {55401, 48254};
EfctInitData* statusEfctPartsInitDataTable[2];

typedef void (*StatusFunc)(slgStatusEfct* e, int bit);
struct StatusFuncRecord {
    u64 mask;
    StatusFunc func;
};

// The gate for calls by id: an id out of range, such as the -1 of a failed add, and a free slot
// both give null.
slgStatusEfct* slot_of(int id) {
    if (id < 0 || id >= SLG_STATUS_EFCT_NUMS) return nullptr;
    slgStatusEfct* e = &slgStatusEfctWork_.statusEfct[id];
    return e->scp ? e : nullptr;
}

// ---- icons ----

void icon_stop(SlgStatusEfctIcon* icon) {
    if (icon->currentData) GCtrl2DSingleDataQuit(&icon->icon);
    icon->currentData = nullptr;
}

void icon_show(SlgStatusEfctIcon* icon, const void* data) {
    if (data != icon->currentData) {
        icon_stop(icon);
        if (GCtrl2DSingleDataInit(&icon->icon, data)) icon->currentData = data;
    }
    icon->time = 0.0f;
}

const void* icon_data(int bit) {
    const int dar = EfctGetSlgStatusEfctIcon(u64{1} << bit);
    return dar > 0 ? DarDataAddress(static_cast<u_int>(dar)) : nullptr;
}

// Searches from the bit after the current one and wraps at 64. With current bit 5 and bits 3 and 5
// set, i = 62 gives (5 + 62) & 63 = 3, and the next call finds 5 again. The last step, i = 64, is
// the current bit itself, so a lone status repeats. Bits without icon data are passed over.
void slgStatusEfctIconNext(SlgStatusEfctIcon* icon) {
    icon->time = 0.0f;
    for (int i = 1; i <= 64; i++) {
        const int bit = (icon->currentStatusBit + i) & 63;
        if (!(icon->status & (u64{1} << bit))) continue;
        const void* data = icon_data(bit);
        if (!data) continue;
        icon->currentStatusBit = static_cast<u8>(bit);
        icon_show(icon, data);
        return;
    }
}

void slgStatusEfctSetIcon(slgStatusEfct* e, int bit) {
    SlgStatusEfctIcon* icon = &e->icon;
    icon->eventIcon = 0;
    icon->status |= u64{1} << bit;
    if (!icon->currentData) slgStatusEfctIconNext(icon);
}

void slgStatusEfctResetIcon(slgStatusEfct* e, int bit) {
    SlgStatusEfctIcon* icon = &e->icon;
    icon->status &= ~(u64{1} << bit);
    if (icon->currentStatusBit == bit && icon->currentData) {
        // Stopped first because slgStatusEfctIconNext leaves the current picture alone when it
        // finds no other, and the removed status would stay on screen.
        icon_stop(icon);
        slgStatusEfctIconNext(icon);
    }
}

void icon_update(SlgStatusEfctIcon* icon, float dt) {
    if (!icon->scp || !icon->status || !icon->currentData) return;
    // The frame is set from the time before dt is added, so an icon begins at frame 0; the next
    // one takes over once the advanced time reaches total_frame.
    GCtrl2DSingleSetDataFrame(&icon->icon, gGetTtoF(icon->time) * gGetIPF());
    icon->time += dt;
    if (gGetTtoF(icon->time) * gGetIPF() >= icon->icon.total_frame) slgStatusEfctIconNext(icon);
}

void icon_draw(SlgStatusEfctIcon* icon) {
    if (!icon->scp || !icon->currentData) return;
    const zuMat* m = zuGetWorldScreenMatrix();
    if (!m) return;
    zuFVec p = {};
    SCGetNullPos(&p, icon->scp, HEAD_NULL);
    p.w = 1.0f;
    zuFVec s = {};
    const float* r = &m->m[0][0];
    for (int c = 0; c < 4; c++) (&s.x)[c] = p.x * r[c] + p.y * r[4 + c] + p.z * r[8 + c] + r[12 + c];
    const float q = s.w != 0.0f ? 1.0f / s.w : 1.0f;
    // Positions behind or far off the screen stay inside the drawing space so
    // that the integer conversions below are defined.
    auto clamp = [](float v) { return std::isnan(v) ? 0.0f : std::fmin(std::fmax(v, -65536.0f), 65536.0f); };
    // The division by 16 turns sixteenths into whole pixels: 32768 becomes 2048, from which the
    // drawing origin is then taken off. The clamp limits the divided value to 4096 either way.
    const int sx = static_cast<int>(clamp(s.x * q)) / 16 - zuGraphicDrawX0();
    const int sy = static_cast<int>(clamp(s.y * q)) / 16 - zuGraphicDrawY0();
    const float depth = s.z * q;
    const int z = static_cast<int>(std::isnan(depth) ? 0.0f : std::fmin(std::fmax(depth, 0.0f), 16777215.0f));
    const float rate = SlgCamera_GetCamera2DRate();
    GCtrl2DSingleSetObjectOffsetPos(&icon->icon, sx, sy);
    GCtrl2DSingleSetObjectZ(&icon->icon, z);
    GCtrl2DSingleSetObjectScale(&icon->icon, rate, rate);
    GCtrl2DSingleDraw(2, &icon->icon);
}

void icon_clear(SlgStatusEfctIcon* icon, SubCharacter* scp) {
    // Must come before the reset, which wipes the currentData that tells icon_stop there is
    // something to quit.
    icon_stop(icon);
    *icon = {};
    icon->scp = scp;
}

// ---- body effects ----

void slgStatusEfctSetPartsEfct(slgStatusEfct* e, int bit) {
    // Bit 9 is also routed here by the tables but gives -1, so no body effect starts for it.
    const int k = bit == 8 ? 0 : bit == 16 ? 1 : -1;
    if (k < 0 || e->partsEfct.partsEfct[k] || !statusEfctPartsInitDataTable[k]) return;
    EfctHeader* h = EfctBasicCreate(statusEfctPartsInitDataTable[k]);
    if (!h) return;
    if (k == 0)
        EfctFrameAttachSkeltonPos(h->frame, e->scp, 0);
    else
        EMCAddSourceChara(h, e->scp);
    EfctBasicStartInst(h);
    EfctBasicSetRenderCheckSC2AllChild(h, e->scp, 1);
    e->partsEfct.partsEfct[k] = h;
}

void slgStatusEfctResetPartsEfct(slgStatusEfct* e, int bit) {
    const int k = bit == 8 ? 0 : bit == 16 ? 1 : -1;
    if (k < 0) return;
    EfctHeader* h = e->partsEfct.partsEfct[k];
    if (!h) return;
    // The effect is stopped, not destroyed, and the slot's pointer is not nulled here; its address
    // goes along with the auto-destroy request. While the pointer is set,
    // slgStatusEfctSetPartsEfct starts no second effect.
    EfctBasicSetAutoDestroy(h, &e->partsEfct.partsEfct[k]);
    EfctBasicStop(h);
}

void parts_clear(slgStatusEfct* e) {
    for (EfctHeader*& h : e->partsEfct.partsEfct)
        if (h) {
            EfctBasicDestroy(h, 1, 0);
            h = nullptr;
        }
}

// ---- bucket ----

void bucketFrame(SubCharacter* scp) {
    SCDisplaySwitch(scp, scp->parent && SCGetDisplaySwitch(scp->parent) ? 1 : 0);
    SCUpdate(scp);
}

void bucketPreDraw(SubCharacter* scp) {
    EfctBucket* b = SlgStatusEfctWorkGetEfctBucket(scp);
    if (!b || !b->scp) return;
    zuMat head, m;
    SCGetNullMat(&head, b->scp, HEAD_NULL);
    zuVu0MulMatrix(&m, &b->mat, &head);
    // The combined matrix is split: the upper part, rotation with scale, goes to SCSetRotMat and
    // the translation to pos, so the offset is not carried in both.
    zuMat rot = m;
    rot.m[3][0] = rot.m[3][1] = rot.m[3][2] = 0.0f;
    rot.m[3][3] = 1.0f;
    SCSetRotMat(scp, &rot);
    scp->pos = zuFVec{m.m[3][0], m.m[3][1], m.m[3][2], 1.0f};
    SCUpdate(scp);
    SCDisplaySwitch(scp, SCGetDisplaySwitch(b->scp) ? 1 : 0);
}

// Makes at most one bucket per slot. bucketPreDraw finds its slot by comparing b->bucket with the
// model, and bucketFrame takes visibility from the parent, so both links have to be set here.
void slgStatusEfctSetBucket(slgStatusEfct* e, int) {
    EfctBucket* b = &e->bucket;
    if (b->bucket) return;
    SubCharacter* m = gSlgModelCreate(EfctBucketGetDarID(), 0, bucketFrame);
    if (!m) return;
    b->bucket = m;
    b->scp = e->scp;
    m->parent = e->scp;
    SlgStatusEfctBucketMatrix(&b->mat, static_cast<int>(e->scp->chara_id), e->scp->scale);
    SCDisplaySwitch(m, 1);
    m->pre_draw_function = bucketPreDraw;
}

void slgStatusEfctClearBucket(slgStatusEfct* e, int) {
    if (e->bucket.bucket) gSlgModelDelete(e->bucket.bucket);
    e->bucket = {};
}

// ---- balloons ----

void slgStatusEfctAddBalloon(slgStatusEfct* e, int) {
    // Adding this status again adds another balloon, up to the maximum, where the other handlers
    // keep one of each.
    SlgBalloons* b = &e->balloon;
    if (b->balloonNums >= SLG_STATUS_EFCT_BALLOON_MAX) return;
    EfctBalloon* one = &b->balloon[b->balloonNums];
    EfctBalloonInit(one, e->scp, b->balloonNums);
    EfctBalloonDisp(one, 1);
    b->balloonNums++;
}

void slgStatusEfctDelBalloon(slgStatusEfct* e, int) {
    SlgBalloons* b = &e->balloon;
    if (!b->balloonNums) return;
    // Balloons come off in reverse order: with three, the count drops to 2 and balloon[2] is
    // cleared.
    b->balloonNums--;
    EfctBalloonClear(&b->balloon[b->balloonNums]);
    b->balloon[b->balloonNums] = {};
}

void balloons_clear(slgStatusEfct* e) {
    while (e->balloon.balloonNums) slgStatusEfctDelBalloon(e, 26);
    e->balloon = {};
}

// ---- tables ----

constexpr u64 B(int bit) { return u64{1} << bit; }

// Each mask must have a single bit, because run_table derives the bit number from it. Bit 29 has a
// row only in the removal table and bits 31 to 63 have none in either, so adding them does
// nothing.
const StatusFuncRecord statusAddFunc[] = {
    {B(0), slgStatusEfctSetIcon},       {B(1), slgStatusEfctSetIcon},      {B(2), slgStatusEfctSetIcon},
    {B(3), slgStatusEfctSetIcon},       {B(4), slgStatusEfctSetIcon},      {B(5), slgStatusEfctSetIcon},
    {B(6), slgStatusEfctSetIcon},       {B(7), slgStatusEfctSetIcon},      {B(8), slgStatusEfctSetPartsEfct},
    {B(9), slgStatusEfctSetPartsEfct},  {B(10), slgStatusEfctSetIcon},     {B(11), slgStatusEfctSetIcon},
    {B(12), slgStatusEfctSetIcon},      {B(13), slgStatusEfctSetIcon},     {B(14), slgStatusEfctSetIcon},
    {B(15), slgStatusEfctSetIcon},      {B(16), slgStatusEfctSetPartsEfct}, {B(17), slgStatusEfctSetIcon},
    {B(18), slgStatusEfctSetIcon},      {B(19), slgStatusEfctSetIcon},     {B(20), slgStatusEfctSetIcon},
    {B(21), slgStatusEfctSetIcon},      {B(22), slgStatusEfctSetIcon},     {B(23), slgStatusEfctSetIcon},
    {B(24), slgStatusEfctSetIcon},      {B(25), slgStatusEfctSetBucket},   {B(26), slgStatusEfctAddBalloon},
    {B(27), slgStatusEfctSetIcon},      {B(28), slgStatusEfctSetIcon},     {B(30), slgStatusEfctSetIcon},
};
static_assert(sizeof statusAddFunc / sizeof statusAddFunc[0] == 30);

const StatusFuncRecord statusDelFunc[] = {
    {B(0), slgStatusEfctResetIcon},       {B(1), slgStatusEfctResetIcon},      {B(2), slgStatusEfctResetIcon},
    {B(3), slgStatusEfctResetIcon},       {B(4), slgStatusEfctResetIcon},      {B(5), slgStatusEfctResetIcon},
    {B(6), slgStatusEfctResetIcon},       {B(7), slgStatusEfctResetIcon},      {B(8), slgStatusEfctResetPartsEfct},
    {B(9), slgStatusEfctResetPartsEfct},  {B(10), slgStatusEfctResetIcon},     {B(11), slgStatusEfctResetIcon},
    {B(12), slgStatusEfctResetIcon},      {B(13), slgStatusEfctResetIcon},     {B(14), slgStatusEfctResetIcon},
    {B(15), slgStatusEfctResetIcon},      {B(16), slgStatusEfctResetPartsEfct}, {B(17), slgStatusEfctResetIcon},
    {B(18), slgStatusEfctResetIcon},      {B(19), slgStatusEfctResetIcon},     {B(20), slgStatusEfctResetIcon},
    {B(21), slgStatusEfctResetIcon},      {B(22), slgStatusEfctResetIcon},     {B(23), slgStatusEfctResetIcon},
    {B(24), slgStatusEfctResetIcon},      {B(25), slgStatusEfctClearBucket},   {B(26), slgStatusEfctDelBalloon},
    {B(27), slgStatusEfctResetIcon},      {B(28), slgStatusEfctResetIcon},     {B(29), slgStatusEfctResetIcon},
    {B(30), slgStatusEfctResetIcon},
};
static_assert(sizeof statusDelFunc / sizeof statusDelFunc[0] == 31);

// Calls the handler of each listed bit that is set and strikes the bit off, which ends the loop
// early when none is left. Status 0x02000001 runs the handlers for bit 0 and bit 25 (countr_zero
// of 0x02000000 is 25) and returns at the row of bit 26.
template <size_t N>
void run_table(const StatusFuncRecord (&table)[N], s8 stEfctID, u64 status) {
    slgStatusEfct* e = slot_of(stEfctID);
    if (!e) return;
    for (const StatusFuncRecord& r : table) {
        if (!status) return;
        if (!(r.mask & status)) continue;
        r.func(e, std::countr_zero(r.mask));
        status &= ~r.mask;
    }
}

// ---- slot ----

void slgStatusEfctClearMain(slgStatusEfct* e) {
    balloons_clear(e);
    slgStatusEfctClearBucket(e, 25);
    icon_clear(&e->icon, nullptr);
    icon_clear(&e->eventIcon, nullptr);
    parts_clear(e);
    // Frees the slot, so it comes last. The post-draw hook is not removed here; it finds that scp
    // no longer matches and does nothing.
    e->scp = nullptr;
}

void post_draw(SubCharacter* scp, void* work) {
    auto* e = static_cast<slgStatusEfct*>(work);
    // A slot handed to another character no longer belongs to this hook.
    if (!e || e->scp != scp) return;
    const float dt = gGetDT();
    SlgBalloons* b = &e->balloon;
    // All balloons are updated before they are checked against each other, and each pair is
    // checked both ways round: three balloons make six calls.
    for (int i = 0; i < b->balloonNums; i++) EfctBalloonUpdate(&b->balloon[i], dt, 0);
    for (int i = 0; i < b->balloonNums; i++)
        for (int j = 0; j < b->balloonNums; j++)
            if (i != j) EfctBalloonBoundingCheck(&b->balloon[i], &b->balloon[j]);
    icon_update(&e->icon, dt);
    for (int i = 0; i < b->balloonNums; i++) EfctBalloonRender(&b->balloon[i]);
    icon_draw(&e->icon);
    icon_draw(&e->eventIcon);
    ModelEnvReset();
}

// The owner test keeps a character that goes away from clearing a slot since given to another one.
void post_draw_destructor(SubCharacter* scp, void* work) {
    auto* e = static_cast<slgStatusEfct*>(work);
    if (e && e->scp == scp) slgStatusEfctClearMain(e);
}

// Bucket placement by monster kind.
struct BucketRow {
    // A row may fill all six places without a 0, as the one starting with 48 does; the end of the
    // array then stops the search.
    int kinds[6];       // 0-ended (no listed kind is 0)
    bool aboutZ;
    float degrees;
    float scale[3];
    float trans[3];
};
const BucketRow bucketRows[] = {
    {{1, 2, 3, 4, 0}, false, -90, {2, 2, 2}, {0, -20, 17.5f}},
    {{9, 10, 11, 47, 0}, false, -90, {2, 2, 2}, {0, -20, 17.5f}},
    {{102, 103, 162, 163, 164, 0}, false, -90, {2, 2, 2}, {0, -20, 17.5f}},
    {{6, 7, 0}, false, 180, {2, 2, 2}, {0, 30, 0}},
    {{12, 13, 0}, false, 180, {4, 2, 4}, {0, 5, 0}},
    {{14, 15, 16, 0}, false, 180, {1.2f, 1.2f, 1.2f}, {0, 5, 0}},
    {{19, 20, 21, 0}, false, -160, {2, 2, 2}, {0, 15, 17.5f}},
    {{22, 0}, false, -120, {3, 3, 3}, {0, 0, 35}},
    {{23, 24, 25, 26, 27, 0}, false, 180, {5.5f, 4, 5.5f}, {0, 17.5f, 10}},
    {{28, 0}, false, -110, {2, 2, 2}, {0, -5, 75}},
    {{35, 0}, true, 90, {2, 2, 2}, {30, 20, 0}},
    {{48, 137, 138, 139, 140, 165}, false, -90, {4.5f, 2, 4.5f}, {0, -15, 20}},
    {{54, 0}, false, 180, {2, 2, 2}, {0, 30, 0}},
    {{56, 0}, false, -90, {6, 4, 6}, {0, -25, 40}},
    {{63, 0}, true, 90, {3, 3, 3}, {100, 50, 0}},
    {{65, 0}, false, 180, {2, 2, 2}, {0, 25, -15}},
    {{76, 0}, false, -110, {2, 2, 2}, {0, -20, 40}},
    {{100, 0}, true, 90, {5, 4, 5}, {10, 0, 0}},
    {{101, 0}, true, 90, {3, 3, 3}, {80, 20, 0}},
};

void bucket_mat(zuMat* mat, bool aboutZ, float radians, const float scale[3], const float trans[3]) {
    float unit[4][4];
    sceVu0UnitMatrix(unit);
    if (aboutZ)
        sceVu0RotMatrixZ(mat->m, unit, radians);
    else
        sceVu0RotMatrixX(mat->m, unit, radians);
    // Scaling the rows of the rotation scales along the bucket's own axes. The translation is
    // written afterwards and stays unscaled: trans {0, -15, 20} holds as given under scale {4.5,
    // 2, 4.5}.
    for (int i = 0; i < 3; i++)
        for (int c = 0; c < 4; c++) mat->m[i][c] *= scale[i];
    mat->m[3][0] = trans[0];
    mat->m[3][1] = trans[1];
    mat->m[3][2] = trans[2];
    mat->m[3][3] = 1.0f;
}

}  // namespace

// Characters that are not monsters get one of three fixed placements, listed monster kinds get
// their row, and the remaining monsters a default that depends on the model's scale.
void SlgStatusEfctBucketMatrix(zuMat* mat, int charaID, float modelScale) {
    const float one[3] = {1, 1, 1};
    const float big[3] = {1.2f, 1.2f, 1.2f};
    if (!Slg_IsMonsterID(charaID)) {
        if (charaID == 9 || charaID == 20 || charaID == 32 || charaID == 125) {
            const float t[3] = {0, 0, 2.5f};
            bucket_mat(mat, false, -PI / 2, big, t);
        } else if (charaID == 14) {
            const float t[3] = {0, 5, 0};
            bucket_mat(mat, false, PI, big, t);
        } else {
            const float t[3] = {0, 2.5f, 0};
            bucket_mat(mat, false, PI, one, t);
        }
        return;
    }
    const int kind = charaID & 0xFFFF;
    for (const BucketRow& row : bucketRows)
        for (int k : row.kinds) {
            if (k == 0) break;
            if (k == kind) {
                bucket_mat(mat, row.aboutZ, row.degrees * PI / 180.0f, row.scale, row.trans);
                return;
            }
        }
    const float two[3] = {2, 2, 2};
    const float t[3] = {0, 5, 0};
    // A model scaled below 1 gets the larger factor: 0.8 gives 2, while 1.0 and above give 1.2.
    bucket_mat(mat, false, PI, modelScale < 1.0f ? two : big, t);
}

void SlgStatusEfctPartsEfctPreparetData() {
    for (int k = 0; k < 2; k++)
        if (!statusEfctPartsInitDataTable[k])
            statusEfctPartsInitDataTable[k] = EfctLoadingDataHeaderAttachAllData(statusEfctPartsDarIDTable[k]);
}

void SlgStatusEfctPartsEfctCleanData() {
    for (int k = 0; k < 2; k++)
        if (statusEfctPartsInitDataTable[k]) {
            EfctLoadingDataHeaderDetachAllData(statusEfctPartsDarIDTable[k]);
            statusEfctPartsInitDataTable[k] = nullptr;
        }
}

// Overwrites the slots without releasing anything, so it must run while none is in use, at first
// or after SlgStatuEfctWorkClear.
void SlgStatusEfctWorkInit() {
    for (slgStatusEfct& e : slgStatusEfctWork_.statusEfct) e = {};
    SlgStatusEfctPartsEfctPreparetData();
}

void SlgStatuEfctWorkClear() {
    // Slots go first, because their body effects were created from the data detached afterwards.
    for (slgStatusEfct& e : slgStatusEfctWork_.statusEfct)
        if (e.scp) slgStatusEfctClearMain(&e);
    SlgStatusEfctPartsEfctCleanData();
}

// Takes the first free slot and returns its id, or -1 for a null character or when all are taken.
// It does not look for a slot the character already has.
s8 SlgStatusEfctWorkAdd(SubCharacter* scp) {
    if (!scp) return -1;
    for (int id = 0; id < SLG_STATUS_EFCT_NUMS; id++) {
        slgStatusEfct& e = slgStatusEfctWork_.statusEfct[id];
        if (e.scp) continue;
        e = {};
        e.scp = scp;
        e.icon.scp = scp;
        e.eventIcon.scp = scp;
        // The hook keeps the slot's address, which stays valid because the slots are a static
        // array.
        gSlgModelSetPostDrawFunc(scp, 1, post_draw, post_draw_destructor, &e);
        return static_cast<s8>(id);
    }
    return -1;
}

void SlgStatusEfctWorkDelete(s8 stEfctID) {
    if (slgStatusEfct* e = slot_of(stEfctID)) slgStatusEfctClearMain(e);
}

void SlgStatusEfctWorkAddStatus(s8 stEfctID, u64 status) { run_table(statusAddFunc, stEfctID, status); }
void SlgStatusEfctWorkDelStatus(s8 stEfctID, u64 status) { run_table(statusDelFunc, stEfctID, status); }

// Here status holds the archive id, not status bits. While an event icon is showing, a new id is
// recorded but the picture stays; SlgStatusEfctWorkDelEventIcon has to come first to change it.
void SlgStatusEfctWorkSetEventIcon(s8 stEfctID, int darID) {
    slgStatusEfct* e = slot_of(stEfctID);
    if (!e) return;
    SlgStatusEfctIcon* icon = &e->eventIcon;
    icon->status = static_cast<u64>(static_cast<u32>(darID));
    icon->eventIcon = 1;
    if (!icon->currentData && darID > 0)
        if (const void* data = DarDataAddress(static_cast<u_int>(darID))) icon_show(icon, data);
}

void SlgStatusEfctWorkDelEventIcon(s8 stEfctID, int) {
    slgStatusEfct* e = slot_of(stEfctID);
    if (!e) return;
    e->eventIcon.status = 0;
    e->eventIcon.eventIcon = 1;
    icon_stop(&e->eventIcon);
}

// Searches by the bucket's own model, not by the character wearing it, since the model is what
// bucketPreDraw is given.
EfctBucket* SlgStatusEfctWorkGetEfctBucket(SubCharacter* sc) {
    if (!sc) return nullptr;
    for (slgStatusEfct& e : slgStatusEfctWork_.statusEfct)
        if (e.scp && e.bucket.bucket == sc) return &e.bucket;
    return nullptr;
}

const slgStatusEfct* SlgStatusEfctWorkGetSlot(int stEfctID) { return slot_of(stEfctID); }
