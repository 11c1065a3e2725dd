/*
 * Makes and drives the trails that follow characters' weapons: ribbons, flying arrows, bare
 * position recorders and carried effects. One work holds a table of character slots; adding a
 * character fills a slot with a trail per arm, built from that character's table data. Starting or
 * fading an attack gives a trail a short script that the work's update runs; its instructions fade
 * the ribbon and raise the follow and draw flags. Update also flies the arrows, while render
 * samples blade points and draws according to those flags.
 */
#include "src/game/efct/efct_sword_image.h"

#include <cmath>
#include <cstring>

#include "src/game/efct/efct_axis.h"
#include "src/game/efct/efct_chara_sub.h"
#include "src/game/efct/efct_control.h"
#include "src/game/efct/efct_global.h"
#include "src/game/efct/efct_inst_flow.h"
#include "src/game/efct/efct_key.h"
#include "src/game/efct/efct_loading_data.h"
#include "src/game/efct/efct_magic_control.h"
#include "src/game/efct/efct_ostrale.h"
#include "src/game/efct/efct_spad.h"
#include "src/game/efct/slg/slg_sword_image_data.h"
#include "src/map3d/m3_sc.h"
#include "zu/sys/zu_memory.h"

namespace {

constexpr int SWORD_IMAGE_TYPE = 4;
constexpr u8 SWORD_IMAGE_VERSION = 6;
constexpr float PI = 3.14159265358979f;
// The flight lasts one frame at 15 frames a second longer than asked, so a
// time of 0 still has a flight to divide by.
constexpr float ARROW_EXTRA_TIME = 1.0f / 15.0f;
// Acceleration along y for arrows. It is positive, so an arrow falls toward larger y and a level
// shot gets a negative launch speed along y.
constexpr float GRAVITY = 490.0f;
// A homing arrow curves in from the side unless it starts nearly in line.
constexpr float HOMING_NEAR_X = 100.0f;
constexpr float HOMING_ACC_X = 4500.0f;
// Bit of EfctSwordImageEfct::flg: the carried effect's data were attached.
constexpr int EFFECT_TRAIL_ATTACHED = 0x2;

// Script words: an instruction head (operand count low, id high) and operands.
constexpr EfctTag word(u32 v) {
    // A script word is one slot that the instruction reads as integer or float. The writer has to
    // pick word or real to match what the instruction reads.
    EfctTag t{};
    t.u_i = v;
    return t;
}
constexpr EfctTag real(float f) {
    EfctTag t{};
    t.f = f;
    return t;
}
// Packs id and operand count into one word: head(3, 2) gives 0x00030002, and head(INST_END, 0)
// gives plain 0. The count must equal the number of words written after the head.
constexpr EfctTag head(u32 id, u32 operands) { return word(id << 16 | operands); }

constexpr u32 INST_END = 0, INST_SET_FLAG = 3, INST_START = 5;
// These two ids follow the order of efctSwordImageFuncTable, fade in at base + 0 and fade out at
// base + 1, so a change of order there has to be made here too.
constexpr u32 INST_FADE_IN = EFCT_INST_TYPE_BASE + 0, INST_FADE_OUT = EFCT_INST_TYPE_BASE + 1;
constexpr u32 DRAW_FOLLOW = EFCT_SWORD_IMAGE_FLG_DRAW | EFCT_SWORD_IMAGE_FLG_FOLLOW;

// The script of the work itself, reached through instTable. The scripts below it belong to single
// trails.
EfctTag mainInst[] = {head(INST_START, 0), head(INST_SET_FLAG, 2), word(DRAW_FOLLOW), word(1), head(INST_END, 0)};
// A direct start needs no timing table: the ribbon appears with a fade time of 0, and directEnd
// later takes it away with a time of 0.1.
EfctTag directStart[] = {head(INST_SET_FLAG, 2), word(DRAW_FOLLOW), word(1), head(INST_FADE_IN, 1), real(0.0f),
                         head(INST_END, 0)};
EfctTag directEnd[] = {head(INST_FADE_OUT, 1), real(0.1f), head(INST_END, 0)};
EfctTag arrowAttackStart[] = {head(INST_SET_FLAG, 2), word(DRAW_FOLLOW), word(1), head(INST_FADE_IN, 1), real(0.1f),
                              head(INST_END, 0)};
EfctTag arrowAttackEnd[] = {head(INST_FADE_OUT, 1), real(0.0f), head(INST_END, 0)};
// Sets follow but not draw, unlike the attack start. Render hands the draw bit to the arrow's
// display switch, so a counter arrow stays unseen unless draw was already on.
EfctTag arrowCounterStart[] = {head(INST_SET_FLAG, 2), word(EFCT_SWORD_IMAGE_FLG_FOLLOW), word(1),
                               head(INST_FADE_IN, 1), real(0.1f), head(INST_END, 0)};
EfctTag arrowCounterEnd[] = {head(INST_FADE_OUT, 1), real(0.0f), head(INST_END, 0)};

// The order is tied to the fade ids above, so new instructions belong at the end. The count in
// EfctSwordImageBasicFunc comes from sizeof and follows by itself.
const EfctFunc efctSwordImageFuncTable[] = {
    EfctSwordImageFadeInInst,
    EfctSwordImageFadeOutInst,
    EfctSwordImageInstWaitNormalAttackStartTiming,
    EfctSwordImageInstWaitNormalAttackEndTiming,
};

// Callbacks of the work as a whole. The instruction table slot is empty with a count of 0, because
// the instructions of this type act on trails and run through EfctSwordImageBasicFunc instead.
const EfctBasicFunc swordImageFuncTable = {
    EfctSwordImageWorkCreate,  EfctSwordImageWorkUpdate, EfctSwordImageWorkRender,  nullptr,
    EfctSwordImageWorkDestroy, EfctSwordImageWorkStart,  EfctSwordImageWorkStop,    EfctSwordImageWorkRestart,
    nullptr,                   nullptr,                  nullptr,                   nullptr,
    nullptr,                   0,
};

// The trails' own scripts run with this table: their instructions only.
const EfctBasicFunc EfctSwordImageBasicFunc = {
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, efctSwordImageFuncTable,
    nullptr, nullptr, nullptr,
    static_cast<int>(sizeof(efctSwordImageFuncTable) / sizeof(efctSwordImageFuncTable[0])),
};

// The normal attack's start and end timings, in frames.
constexpr int NORMAL_ATTACK_START_TIMING = 0;
constexpr int NORMAL_ATTACK_END_TIMING = 0;

// State that outlives the works. Static storage starts it zeroed, and the filling code relies on
// that: an id of 0 means the description is not built yet, a null bow entry means nothing is
// attached.
struct SwordImageModule {
    EfctInitData swordImageInitData;           // the work's description
    EePtr32<EfctTag> instTable[2];             // its one script, 0-ended
    EfctInitData* bowInitData[EFCT_ARROW_TYPE_NUMS];   // attached with the work
};

SwordImageModule swordImageModule;

EfctSwordImageWork* sword_work(EfctHeader* header) { return reinterpret_cast<EfctSwordImageWork*>(header); }
// A trail begins with a header core, not a full header. Instructions get it as an EfctHeader
// pointer, so they may touch core and must cast back for the rest.
EfctSwordImage* sword_image(EfctHeader* thisEfct) { return reinterpret_cast<EfctSwordImage*>(thisEfct); }

// Reads the kind from the table record, so initData must not be null. The walkers and instructions
// check for that first.
int kind_of(const EfctSwordImage* si) { return si->initData->swordImageType; }
bool is_arrow(const EfctSwordImage* si) {
    return kind_of(si) == EFCT_SWORD_IMAGE_TYPE_ARROW || kind_of(si) == EFCT_SWORD_IMAGE_TYPE_HOMING_ARROW;
}
// Kinds outside 1 to 4 were made as ribbons.
bool is_ribbon(const EfctSwordImage* si) { return kind_of(si) == 0 || kind_of(si) > EFCT_SWORD_IMAGE_TYPE_EFFECT_PARTS; }

// Finds the ribbon to fade or switch, whether the trail is itself a ribbon or an arrow carrying
// one. Recorders and carried effects have none and give null.
EfctOstraleWork* ribbon_of(const EfctSwordImage* si) {
    if (!si->imageWork) return nullptr;
    if (kind_of(si) == EFCT_SWORD_IMAGE_TYPE_OSTRALE) return static_cast<EfctOstraleWork*>(si->imageWork);
    if (is_arrow(si)) return static_cast<EfctArrowWork*>(si->imageWork)->ostrale;
    return nullptr;
}

// Turns a slot number into its record. Null stands for a missing work, a number out of range or a
// free slot, which lets the callers treat all three as nothing to do.
EfctSwordImageChara* chara_of(EfctSwordImageWork* work, int no) {
    if (!work || no < 0 || no >= EFCT_SWORD_IMAGE_CHARA_MAX) return nullptr;
    EfctSwordImageChara* c = &work->swordImageChara[no];
    return c->swordImageNums ? c : nullptr;
}

template <class F>
void for_each_trail(EfctSwordImageWork* work, F f) {
    // Free slots have a count of 0 and drop out by themselves. Trails that could not be made are
    // null and skipped, so f may use si and initData unchecked, but imageWork can still be null.
    for (EfctSwordImageChara& c : work->swordImageChara)
        for (int i = 0; i < c.swordImageNums; i++)
            if (EfctSwordImage* si = c.swordImage[i]; si && si->initData) f(si);
}

// A null script leaves the trail on the one it already has, which is what happens to kinds without
// a timing table.
void set_script(EfctSwordImage* si, EfctTag* script) {
    if (script) EfctHeaderCoreSetInst(&si->headerCore, script);
}

EfctTag* timing_script(const EfctSwordImage* si, int mode) {
    // The table is optional, but mode is not checked: it must be one of the
    // EFCT_SWORD_IMAGE_TIMING values below EFCT_SWORD_IMAGE_TIMING_NUMS.
    EfctTag* const* t = si->initData->timingTable;
    return t ? t[mode] : nullptr;
}

void free_slot(EfctSwordImageChara* c) {
    // Trails go first, while the count still tells how many there are. Zeroing the record
    // afterwards is what marks the slot free.
    for (int i = 0; i < c->swordImageNums; i++) EfctSwordImageDestroy(c->swordImage[i]);
    *c = EfctSwordImageChara{};
}

// x·row0 + y·row1 + z·row2 (+ row3 for a point).
zuFVec transform(const zuMat& m, const zuFVec& v, float w) {
    // With w = 0 the translation row drops out and v is turned as a direction. The result's w is 1
    // either way, so for directions take just x, y and z.
    zuFVec r;
    r.x = v.x * m.v[0].x + v.y * m.v[1].x + v.z * m.v[2].x + w * m.v[3].x;
    r.y = v.x * m.v[0].y + v.y * m.v[1].y + v.z * m.v[2].y + w * m.v[3].y;
    r.z = v.x * m.v[0].z + v.y * m.v[1].z + v.z * m.v[2].z + w * m.v[3].z;
    r.w = 1.0f;
    return r;
}

int null_point(zuFVec* out, SubCharacter* sc, int nullID, const zuFVec* diff) {
    // On failure out is left untouched, and blade_points depends on that for its fallback. diff is
    // an offset in the null's own space, so it turns with the null; without it the null's origin
    // is used.
    if (!out || !sc) return 0;
    zuMat m;
    if (!EfctSCGetNullMat(&m, sc, nullID)) return 0;
    const zuFVec zero{0.0f, 0.0f, 0.0f, 1.0f};
    *out = transform(m, diff ? *diff : zero, 1.0f);
    return 1;
}

// The scratch matrix of the arrow update, or the caller's when the stack is full.
zuMat* push_matrix(zuMat* fallback, bool* pushed) {
    auto* m = static_cast<zuMat*>(EfctPushSPad(sizeof(zuMat)));
    *pushed = m != nullptr;
    // pushed tells the caller whether a pop is owed. Popping after a fallback would remove
    // somebody else's entry from the stack.
    return m ? m : fallback;
}

// Starts the two optional effects of a shot. It copies the velocity and acceleration from the
// work, so EfctArrowWorkSetUpMoveParam has to run first.
void launch_effects(EfctArrowWork* w, const zuFVec* start, const zuFVec* target) {
    if (EfctHeader* bow = w->bowEfct) {
        EfctBasicSetWorldPos(bow, start);
        if (bow->frame) {
            // Points from the target back to the start, the reverse of the flight direction.
            const zuFVec at{start->x - target->x, start->y - target->y, start->z - target->z, 0.0f};
            EfctAtToMatrix2(&at, &bow->frame->matrix);
            EfctFrameUpdateObjects(bow->frame);
        }
        EfctBasicRestart(bow);
    }
    if (EfctHeader* a = w->arrowEfct) {
        EfctBasicRestart(a);
        // Position, motion and flags are written after the restart, so they hold whatever the
        // restart does. The effect starts hidden, and EfctArrowWorkDispSwitch reveals it once
        // render sees the draw flag.
        EfctBasicSetWorldPos(a, start);
        a->vel = w->vel;
        a->acc = w->acc;
        a->core.statusFlg |= EFCT_STATUS_VEL_MOVE | EFCT_STATUS_HIDE;
    }
}

// The blade's tip and root now, each the character's position when its null
// is missing.
void blade_points(const EfctSwordImage* si, zuFVec* peak, zuFVec* root) {
    // Both points are filled with the fallback before the null lookups, which overwrite them on
    // success alone. A missing root null thus still leaves a usable root.
    const zuFVec at = si->subChara ? si->subChara->pos : zuFVec{0.0f, 0.0f, 0.0f, 1.0f};
    *peak = at;
    *root = at;
    EfctSwordImageGetPeakPos(peak, si->initData, si->subChara);
    EfctSwordImageGetRootPos(root, si->initData, si->subChara);
}

}  // namespace

EfctTag* const efctArrowTimingTable[EFCT_SWORD_IMAGE_TIMING_NUMS] = {arrowAttackStart, arrowAttackEnd,
                                                                     arrowCounterStart, arrowCounterEnd};

EfctInitData* EfctSwordImageGetInitData() {
    SwordImageModule& m = swordImageModule;
    // The id doubles as the built mark: the first call finds 0, fills the description and sets 4,
    // and later calls return the same static object. Callers must not free it.
    if (m.swordImageInitData.id != SWORD_IMAGE_TYPE) {
        std::memset(static_cast<void*>(&m.swordImageInitData), 0, sizeof(m.swordImageInitData));
        m.swordImageInitData.id = SWORD_IMAGE_TYPE;
        m.swordImageInitData.priority = -1;
        std::strcpy(m.swordImageInitData.name, "swordImage");
        m.swordImageInitData.version = SWORD_IMAGE_VERSION;
        m.instTable[0].set(mainInst);
        // The empty second entry ends the script list.
        m.instTable[1] = {};
        m.swordImageInitData.instTag.set(m.instTable);
    }
    return &m.swordImageInitData;
}

void EfctSwordImageAttachECW() {
    EfctControlWorkSetFuncTable(SWORD_IMAGE_TYPE, &swordImageFuncTable);
    EfctControlWorkSetFilePrefix(SWORD_IMAGE_TYPE, "swim");
}

EfctHeader* EfctSwordImageWorkCreate(void*) {
    // The cleared allocation matters: a slot with a count of 0 is free, so a new work starts with
    // its whole table available.
    auto* w = static_cast<EfctSwordImageWork*>(EfctControlWorkCalloc(1, sizeof(EfctSwordImageWork), __func__));
    if (!w) return nullptr;
    EfctHeaderInit(&w->header, nullptr, 0, 0, 0);
    w->header.core.flg |= EFCT_FLG_KEEP;
    return &w->header;
}

// Runs a trail's script before moving its arrow. The flight does not depend on the follow flag, so
// an arrow keeps moving whatever its script has set.
int EfctSwordImageWorkUpdate(EfctHeader* header, float realTime) {
    if (!header) return 0;
    for_each_trail(sword_work(header), [realTime](EfctSwordImage* si) {
        if (si->subChara) EfctHeaderCoreUpdateInst(&si->headerCore, &EfctSwordImageBasicFunc, realTime);
        if (is_arrow(si)) {
            EfctArrowWorkUpdate(static_cast<EfctArrowWork*>(si->imageWork), realTime);
        } else if (kind_of(si) == EFCT_SWORD_IMAGE_TYPE_EFFECT_PARTS && si->imageWork) {
            // A carried effect draws on its own, so the character's display switch is copied onto
            // its hide flag each update.
            EfctHeader* e = static_cast<EfctSwordImageEfct*>(si->imageWork)->efct;
            if (e && si->subChara) {
                if (SCGetDisplaySwitch(si->subChara))
                    e->core.statusFlg &= ~EFCT_STATUS_HIDE;
                else
                    e->core.statusFlg |= EFCT_STATUS_HIDE;
            }
        }
    });
    return 1;
}

// Samples blade points as well as drawing. Trails of a hidden character are left out entirely:
// they gain no points, do not age, and go on from their old points when the character is shown
// again.
int EfctSwordImageWorkRender(EfctHeader* header) {
    if (!header) return 0;
    for_each_trail(sword_work(header), [](EfctSwordImage* si) {
        if (si->subChara && !SCGetDisplaySwitch(si->subChara)) return;
        const u32 flg = si->headerCore.flg;
        const int kind = kind_of(si);
        // Follow and draw are separate: follow gathers points and ages the ribbon, draw puts it on
        // screen, so a ribbon can follow unseen.
        if (flg & EFCT_SWORD_IMAGE_FLG_FOLLOW) {
            zuFVec peak, root;
            if (is_ribbon(si)) {
                auto* r = static_cast<EfctOstraleWork*>(si->imageWork);
                // A point pair is added only if both nulls were found. The ribbon is updated
                // regardless, so its older points keep ageing.
                if (EfctSwordImageGetPeakPos(&peak, si->initData, si->subChara) &&
                    EfctSwordImageGetRootPos(&root, si->initData, si->subChara))
                    EfctOstraleSetPointDirect(r, &peak, &root);
                EfctOstraleUpdate(r, si->headerCore.realTime);
            } else if (kind == EFCT_SWORD_IMAGE_TYPE_NO_EFFECT || kind == EFCT_SWORD_IMAGE_TYPE_EFFECT_PARTS) {
                zuFVec* table = kind == EFCT_SWORD_IMAGE_TYPE_NO_EFFECT
                                    ? static_cast<EfctDummySwordImage*>(si->imageWork)->pos
                                    : static_cast<EfctSwordImageEfct*>(si->imageWork)->posTable;
                // Entry 0 is the newest tip and entry 1 the one before. Copying 0 to 1 has to come
                // before the overwrite, and a failed lookup keeps both as they were.
                if (EfctSwordImageGetPeakPos(&peak, si->initData, si->subChara)) {
                    table[1] = table[0];
                    table[0] = peak;
                }
            }
        }
        if (is_ribbon(si)) {
            if (flg & EFCT_SWORD_IMAGE_FLG_DRAW) EfctOstraleRender(static_cast<EfctOstraleWork*>(si->imageWork));
        } else if (is_arrow(si)) {
            auto* a = static_cast<EfctArrowWork*>(si->imageWork);
            // Carries the draw flag over to the arrow's ribbon and effect on each render, so
            // hiding works as well as showing.
            EfctArrowWorkDispSwitch(a, (flg & EFCT_SWORD_IMAGE_FLG_DRAW) != 0);
            if (flg & EFCT_SWORD_IMAGE_FLG_DRAW) EfctOstraleRender(a->ostrale);
        }
    });
    return 1;
}

int EfctSwordImageWorkDestroy(EfctHeader* header) {
    if (!header) return 0;
    EfctSwordImageWork* w = sword_work(header);
    for (EfctSwordImageChara& c : w->swordImageChara) free_slot(&c);
    // The shared pointer is cleared only if it names this very work, so destroying another one
    // leaves the registered work in place.
    if (EfctBasicControlWorkGetSwordImageWork() == header) EfctBasicControlWorkSetSwordImageWork(nullptr);
    EfctControlWorkFree(w);
    return 1;
}

int EfctSwordImageWorkStart(EfctHeader*) { return 1; }

// Clears the run and display bits of plain ribbons and arrow ribbons. Scripts and arrow flight go
// on in update; the fade-in instruction sets the same bits again.
int EfctSwordImageWorkStop(EfctHeader* header) {
    if (!header) return 0;
    for_each_trail(sword_work(header), [](EfctSwordImage* si) {
        EfctOstraleSetFlg(ribbon_of(si), EFCT_OSTRALE_FLG_RUN | EFCT_OSTRALE_FLG_DISP, 0);
    });
    return 1;
}

int EfctSwordImageWorkRestart(EfctHeader* header) {
    if (!header) return 0;
    for_each_trail(sword_work(header), [](EfctSwordImage* si) { EfctOstraleResetFade(ribbon_of(si)); });
    return 1;
}

// ---- slots ----

int EfctSwordImageWorkAddCharaSwordImage(EfctSwordImageWork* work, SubCharacter* subChara) {
    // Gives the number of the slot taken, which the other slot calls expect, or -1 when nothing
    // was added: no character, an id of 0, no trail data or a full table.
    if (!work || !subChara || subChara->chara_id == 0) return -1;
    const int charaID = static_cast<int>(subChara->chara_id);
    int nums = SlgSwordImageGetArmsNums(charaID);
    // A character without trail data shows none and takes no slot.
    if (nums <= 0) return -1;
    if (nums > EFCT_SWORD_IMAGE_ARMS_MAX) nums = EFCT_SWORD_IMAGE_ARMS_MAX;
    for (int no = 0; no < EFCT_SWORD_IMAGE_CHARA_MAX; no++) {
        EfctSwordImageChara& c = work->swordImageChara[no];
        if (c.swordImageNums) continue;
        c = EfctSwordImageChara{};
        c.swordImageNums = static_cast<u8>(nums);
        // The trails are parts of the live work: what they take is charged.
        EfctControlWorkHeapOpen(work->header.name);
        // A trail that cannot be made stays null in its place, so arm numbers keep matching array
        // indexes. The slot counts as taken even then.
        for (int i = 0; i < nums; i++) c.swordImage[i] = SlgEfctSwordImageCreate(subChara, i);
        EfctControlWorkHeapClose();
        work->nums++;
        return no;
    }
    return -1;
}

void EfctSwordImageWorkDeleteSwordImage(EfctSwordImageWork* work, int no) {
    EfctSwordImageChara* c = chara_of(work, no);
    if (!c) return;
    free_slot(c);
    // Reached only for a slot in use, so deleting the same number twice lowers the count once.
    work->nums--;
}

void EfctSwordImageWorkStartSwordImage(EfctSwordImageWork* work, int no, int attackType) {
    EfctSwordImageChara* c = chara_of(work, no);
    if (!c) return;
    // Opened after the slot check, so an early return never leaves the heap open.
    EfctControlWorkHeapOpen(work->header.name);
    EfctSwordImageCharaStartSwordImage(c, attackType);
    EfctControlWorkHeapClose();
}

void EfctSwordImageWorkStartArrow(EfctSwordImageWork* work, int no, const zuFVec* targetPos, int attackType,
                                  float time) {
    EfctSwordImageChara* c = chara_of(work, no);
    if (!c) return;
    EfctControlWorkHeapOpen(work->header.name);
    EfctSwordImageCharaStartArrow(c, targetPos, time, attackType);
    EfctControlWorkHeapClose();
}

void EfctSwordImageWorkFadeOutSwordImage(EfctSwordImageWork* work, int no) {
    if (EfctSwordImageChara* c = chara_of(work, no)) EfctSwordImageCharaFadeOutSwordImage(c);
}

EfctSwordImage* EfctSwordImageWorkGetSwordImage(EfctSwordImageWork* work, int no, int armsNo) {
    EfctSwordImageChara* c = chara_of(work, no);
    // Even a valid arm number can give null, when that trail could not be made.
    if (!c || armsNo < 0 || armsNo >= c->swordImageNums) return nullptr;
    return c->swordImage[armsNo];
}

void EfctSwordImageCharaStartSwordImage(EfctSwordImageChara* chara, int attackType) {
    if (!chara) return;
    for (int i = 0; i < chara->swordImageNums; i++) {
        EfctSwordImage* si = chara->swordImage[i];
        if (!si || !si->initData) continue;
        // Kept for the fade-out, which picks the end script matching this start.
        si->attackType = static_cast<u8>(attackType);
        // Draw and follow are dropped until the new script raises them again. An unknown attack
        // type therefore ends up with both off and its old script.
        si->headerCore.flg &= ~DRAW_FOLLOW;
        switch (attackType) {
        case EFCT_SWORD_IMAGE_NORMAL_ATTACK: set_script(si, timing_script(si, EFCT_SWORD_IMAGE_TIMING_ATTACK)); break;
        case EFCT_SWORD_IMAGE_COUNTER: set_script(si, timing_script(si, EFCT_SWORD_IMAGE_TIMING_COUNTER)); break;
        case EFCT_SWORD_IMAGE_DIRECT: set_script(si, directStart); break;
        default: break;
        }
        // A wait at the head of the new script starts afresh.
        si->headerCore.flg &= ~EFCT_FLG_WAIT;
    }
}

// Only swaps scripts. The fade itself begins when the next update runs the fade-out instruction,
// so the work must keep being updated.
void EfctSwordImageCharaFadeOutSwordImage(EfctSwordImageChara* chara) {
    if (!chara) return;
    for (int i = 0; i < chara->swordImageNums; i++) {
        EfctSwordImage* si = chara->swordImage[i];
        if (!si || !si->initData) continue;
        switch (si->attackType) {
        case EFCT_SWORD_IMAGE_NORMAL_ATTACK: set_script(si, timing_script(si, EFCT_SWORD_IMAGE_TIMING_ATTACK_END)); break;
        case EFCT_SWORD_IMAGE_COUNTER: set_script(si, timing_script(si, EFCT_SWORD_IMAGE_TIMING_COUNTER_END)); break;
        case EFCT_SWORD_IMAGE_DIRECT: set_script(si, directEnd); break;
        default: break;
        }
    }
}

void EfctSwordImageCharaStartArrow(EfctSwordImageChara* chara, const zuFVec* targetPos, float time, int attackType) {
    // no is the arm whose turn it is to shoot. The last test also rejects an empty slot, since 0
    // >= 0, and so keeps the modulo below from dividing by 0.
    if (!chara || !targetPos || chara->no >= chara->swordImageNums) return;
    EfctSwordImage* si = chara->swordImage[chara->no];
    if (si && si->initData) {
        si->attackType = static_cast<u8>(attackType);
        EfctTag* script = nullptr;
        bool known = true;
        switch (attackType) {
        case EFCT_SWORD_IMAGE_COUNTER: script = timing_script(si, EFCT_SWORD_IMAGE_TIMING_COUNTER); break;
        case EFCT_SWORD_IMAGE_NORMAL_ATTACK:
        case EFCT_SWORD_IMAGE_DIRECT: script = timing_script(si, EFCT_SWORD_IMAGE_TIMING_ATTACK); break;
        default: known = false; break;
        }
        // An unknown attack type changes neither script nor flight, though its value has been
        // stored.
        if (known) {
            set_script(si, script);
            si->headerCore.flg &= ~EFCT_FLG_WAIT;
            auto* a = static_cast<EfctArrowWork*>(si->imageWork);
            if (kind_of(si) == EFCT_SWORD_IMAGE_TYPE_ARROW)
                EfctArrowWorkSetUpArrow(a, si, targetPos, time);
            else if (kind_of(si) == EFCT_SWORD_IMAGE_TYPE_HOMING_ARROW)
                EfctArrowWorkSetUpHomingArrow(a, si, targetPos, time);
        }
    }
    // The turn passes on even if this arm had no trail. With three arms the shots go 0, 1, 2, 0.
    chara->no = static_cast<u8>((chara->no + 1) % chara->swordImageNums);
}

// ---- one trail ----

EfctSwordImage* SlgEfctSwordImageCreate(SubCharacter* subChara, int armsNo) {
    if (!subChara) return nullptr;
    // The record is borrowed from the character tables, not copied: later calls read the kind,
    // nulls and timing table from it, so it must outlive the trail.
    EfctSwordImageData* data = SlgEfctSwordImageGetEfctSwordImageData(static_cast<int>(subChara->chara_id), armsNo);
    if (!data) return nullptr;
    auto* si = static_cast<EfctSwordImage*>(EfctControlWorkCalloc(1, sizeof(EfctSwordImage), __func__));
    if (!si) return nullptr;
    // The kind decides the real type behind the untyped swordImageData and imageWork. The same
    // choice is repeated in EfctSwordImageDestroy, the position getters and render, so a new kind
    // has to be added in all of them.
    switch (data->swordImageType) {
    case EFCT_SWORD_IMAGE_TYPE_ARROW:
    case EFCT_SWORD_IMAGE_TYPE_HOMING_ARROW:
        si->imageWork = EfctArrowWorkCreate(static_cast<EfctArrowWorkInitData*>(data->swordImageData));
        break;
    case EFCT_SWORD_IMAGE_TYPE_NO_EFFECT: si->imageWork =
        EfctControlWorkCalloc(1, sizeof(EfctDummySwordImage), __func__); break;
    case EFCT_SWORD_IMAGE_TYPE_EFFECT_PARTS: si->imageWork = EfctEffectSwordImageCreate(data, subChara); break;
    default: si->imageWork = EfctOstraleCreate(static_cast<EfctOstraleInitData*>(data->swordImageData)); break;
    }
    si->headerCore.id = SWORD_IMAGE_TYPE;
    si->charaID = static_cast<u16>(subChara->chara_id);
    si->armsNo = static_cast<u8>(armsNo);
    si->subChara = subChara;
    si->initData = data;
    return si;
}

void EfctSwordImageDestroy(EfctSwordImage* si) {
    if (!si) return;
    // Frees the inner work by the kind it was made with. A trail whose inner work could not be
    // made goes straight to the last free.
    if (si->initData && si->imageWork) {
        switch (si->initData->swordImageType) {
        case EFCT_SWORD_IMAGE_TYPE_ARROW:
        case EFCT_SWORD_IMAGE_TYPE_HOMING_ARROW: EfctArrowWorkDestroy(static_cast<EfctArrowWork*>(si->imageWork)); break;
        case EFCT_SWORD_IMAGE_TYPE_NO_EFFECT: EfctControlWorkFree(si->imageWork); break;
        case EFCT_SWORD_IMAGE_TYPE_EFFECT_PARTS:
            EfctEffectSwordImageDestroy(static_cast<EfctSwordImageEfct*>(si->imageWork));
            break;
        default: EfctOstraleDestroy(static_cast<EfctOstraleWork*>(si->imageWork)); break;
        }
    }
    EfctControlWorkFree(si);
}

void EfctSwordImageGetBladePos(EfctSwordImage* work, zuFVec dests[2]) {
    // When there is nothing to read, dests stays untouched, so the caller should fill it
    // beforehand.
    if (!work || !work->initData || !work->imageWork || !dests) return;
    switch (work->initData->swordImageType) {
    case EFCT_SWORD_IMAGE_TYPE_OSTRALE: {
        auto* r = static_cast<EfctOstraleWork*>(work->imageWork);
        dests[0] = *EfctOstraleGetNewPos(r, 0);
        dests[1] = *EfctOstraleGetNewPos(r, 1);
        break;
    }
    case EFCT_SWORD_IMAGE_TYPE_ARROW:
    case EFCT_SWORD_IMAGE_TYPE_HOMING_ARROW: EfctArrowWorkGetPos(static_cast<EfctArrowWork*>(work->imageWork), dests); break;
    // Recorders and carried effects know one point, not two, so it is given as both ends of the
    // blade.
    case EFCT_SWORD_IMAGE_TYPE_NO_EFFECT:
        EfctDummySwordImageGetPos(static_cast<EfctDummySwordImage*>(work->imageWork), &dests[0], 0);
        dests[1] = dests[0];
        break;
    case EFCT_SWORD_IMAGE_TYPE_EFFECT_PARTS:
        EfctEffectSwordImageGetPos(static_cast<EfctSwordImageEfct*>(work->imageWork), &dests[0], 0);
        dests[1] = dests[0];
        break;
    default: break;
    }
}

int EfctSwordImageGetPeakPos(zuFVec* out, const EfctSwordImageData* data, SubCharacter* subChara) {
    return data ? null_point(out, subChara, data->peakNullID, data->peakDiff) : 0;
}

int EfctSwordImageGetRootPos(zuFVec* out, const EfctSwordImageData* data, SubCharacter* subChara) {
    return data ? null_point(out, subChara, data->rootNullID, data->rootDiff) : 0;
}

// ---- arrows ----

EfctArrowWork* EfctArrowWorkCreate(EfctArrowWorkInitData* initData) {
    if (!initData) return nullptr;
    auto* w = static_cast<EfctArrowWork*>(EfctControlWorkCalloc(1, sizeof(EfctArrowWork), __func__));
    if (!w) return nullptr;
    w->initData = initData;
    w->ostrale = EfctOstraleCreate(initData->ostraleInitData);
    // An arrow cannot do without its ribbon, so this failure undoes the work. Bow and arrow
    // effects are optional, and the code below goes on without them.
    if (!w->ostrale) {
        EfctControlWorkFree(w);
        return nullptr;
    }
    // The bow data belong to the module and are null until EfctArrowSetInitData has run; arrows
    // made before that get no bow effect.
    if (EfctInitData* bow = EfctArrowGetBowInitData(initData->arrowType)) w->bowEfct = EfctBasicCreate(bow);
    const int darID = EfctSlgArrowGetArrowInitDataDarID(initData->arrowType);
    w->arrowInitData = darID ? EfctLoadingDataHeaderAttachAllData(darID) : nullptr;
    if (w->arrowInitData) w->arrowEfct = EfctBasicCreate(w->arrowInitData);
    return w;
}

void EfctArrowWorkDestroy(EfctArrowWork* work) {
    if (!work) return;
    EfctOstraleDestroy(work->ostrale);
    if (work->bowEfct) EfctBasicDestroy(work->bowEfct, 1, 0);
    if (work->arrowEfct) EfctBasicDestroy(work->arrowEfct, 1, 0);
    // The arrow data are released after the effect created from them. The bow data stay attached,
    // since other arrows share them.
    if (work->arrowInitData) EfctLoadingDataHeaderDetachAllData(EfctSlgArrowGetArrowInitDataDarID(work->initData->arrowType));
    EfctControlWorkFree(work);
}

void EfctArrowWorkSetUpArrow(EfctArrowWork* work, const EfctSwordImage* si, const zuFVec* targetPos, float time) {
    if (!work || !si || !targetPos) return;
    zuFVec peak, root;
    blade_points(si, &peak, &root);
    // The offset from tip to tail, fixed at launch. The update turns it along the flight, so the
    // arrow keeps this length however the character moves later.
    work->diff = zuFVec{root.x - peak.x, root.y - peak.y, root.z - peak.z, 0.0f};
    const zuFVec gravity{0.0f, GRAVITY, 0.0f, 0.0f};
    EfctArrowWorkSetUpMoveParam(work, &peak, targetPos, &gravity, time);
    launch_effects(work, &peak, targetPos);
}

void EfctArrowWorkSetUpHomingArrow(EfctArrowWork* work, const EfctSwordImage* si, const zuFVec* targetPos,
                                   float time) {
    if (!work || !si || !targetPos) return;
    zuFVec peak, root;
    blade_points(si, &peak, &root);
    work->diff = zuFVec{root.x - peak.x, root.y - peak.y, root.z - peak.z, 0.0f};
    float ax = 0.0f;
    // The push goes toward the target, so the launch speed must first lead away from it. From x 0
    // to 300 with a flight of 1 second, vel.x is 300 - 2250 = -1950, which bends the path out to
    // the side and back.
    if (std::fabs(peak.x - targetPos->x) >= HOMING_NEAR_X) ax = peak.x < targetPos->x ? HOMING_ACC_X : -HOMING_ACC_X;
    const zuFVec acc{ax, GRAVITY, 0.0f, 0.0f};
    EfctArrowWorkSetUpMoveParam(work, &peak, targetPos, &acc, time);
    launch_effects(work, &peak, targetPos);
}

// Solves target = start + vel * t + acc * t * t / 2 for vel. A level shot with time 14/15 has t =
// 1, so vel.y = 0 - 490 * 0.5 = -245.
void EfctArrowWorkSetUpMoveParam(EfctArrowWork* work, const zuFVec* start, const zuFVec* target, const zuFVec* acc,
                                 float time) {
    if (!work || !start || !target || !acc) return;
    work->pos = *start;
    work->acc = *acc;
    const float t = time + ARROW_EXTRA_TIME;
    work->vel.x = (target->x - start->x) / t - acc->x * t * 0.5f;
    work->vel.y = (target->y - start->y) / t - acc->y * t * 0.5f;
    work->vel.z = (target->z - start->z) / t - acc->z * t * 0.5f;
    work->vel.w = 0.0f;
}

void EfctArrowWorkUpdate(EfctArrowWork* work, float realTime) {
    if (!work) return;
    const float dt = realTime;
    // dGrad is in degrees per second and rad in radians: 720 over 1/60 second adds 12 degrees,
    // about 0.209. The wrap below keeps the angle from growing without end.
    work->rad += work->initData->dGrad * (PI / 180.0f) * dt;
    if (work->rad >= 2.0f * PI)
        work->rad -= 2.0f * PI;
    else if (work->rad < 0.0f)
        work->rad += 2.0f * PI;
    zuFVec& p = work->pos;
    // v refers to the live velocity, not a copy: the position step uses the speed from before this
    // update, the direction of the tail the one after it.
    const zuFVec& v = work->vel;
    const zuFVec& a = work->acc;
    // The squared term makes the step exact for constant acceleration, so the frame rate does not
    // shift the landing point. With vel.y -245 and two steps of 0.5, y goes to -61.25 and then
    // back to 0.
    p.x += v.x * dt + a.x * dt * dt * 0.5f;
    p.y += v.y * dt + a.y * dt * dt * 0.5f;
    p.z += v.z * dt + a.z * dt * dt * 0.5f;
    work->vel.x += a.x * dt;
    work->vel.y += a.y * dt;
    work->vel.z += a.z * dt;

    zuFVec tail = p;
    const float len = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    // A standing arrow has no direction: its tail stays where it was set.
    if (len > 0.0f) {
        const zuFVec dir{v.x / len, v.y / len, v.z / len, 0.0f};
        zuMat lookLocal, rotLocal;
        bool lookPushed, rotPushed;
        // Both matrices come from the small scratch stack when it has room, otherwise from the
        // locals above, and are valid only until the pops below.
        zuMat* look = push_matrix(&lookLocal, &lookPushed);
        zuMat* rot = push_matrix(&rotLocal, &rotPushed);
        EfctAtToMatrix(&dir, look);
        EfctSetRotateMatrix(rot, &dir, work->rad);
        // The offset is first laid along the flight, then spun around that same direction by rad.
        // Swapping the two would spin it about the wrong axis.
        const zuFVec d = transform(*rot, transform(*look, work->diff, 0.0f), 0.0f);
        tail = zuFVec{p.x + d.x, p.y + d.y, p.z + d.z, 1.0f};
        if (rotPushed) EfctPopSPad();
        if (lookPushed) EfctPopSPad();
    }
    zuFVec head = p;
    EfctOstraleSetPointDirect(work->ostrale, &head, &tail);
    EfctOstraleUpdate(work->ostrale, dt);
}

void EfctArrowWorkDispSwitch(EfctArrowWork* work, int mode) {
    if (!work) return;
    // Switches the ribbon and the arrow effect together; the bow effect is not affected.
    EfctOstraleSetFlg(work->ostrale, EFCT_OSTRALE_FLG_DISP, mode);
    if (work->arrowEfct) {
        if (mode)
            work->arrowEfct->core.statusFlg &= ~EFCT_STATUS_HIDE;
        else
            work->arrowEfct->core.statusFlg |= EFCT_STATUS_HIDE;
    }
}

void EfctArrowWorkFadeOut(EfctArrowWork* work, float time) {
    if (!work) return;
    EfctOstraleFadeOut(work->ostrale, time);
    // The effect gets one more update, with its last frame time, before it is stopped.
    if (EfctHeader* a = work->arrowEfct) {
        EfctBasicUpdate(a, a->core.realTime);
        EfctBasicStop(a);
    }
    if (work->bowEfct) EfctBasicStop(work->bowEfct);
}

void EfctArrowWorkGetPos(EfctArrowWork* work, zuFVec dests[2]) {
    if (!work || !work->ostrale || !dests) return;
    dests[0] = *EfctOstraleGetNewPos(work->ostrale, 0);
    dests[1] = *EfctOstraleGetNewPos(work->ostrale, 1);
}

// Fills only empty entries, so calling it again attaches nothing twice and each entry stands for
// one attach.
void EfctArrowSetInitData() {
    for (int i = 0; i < EFCT_ARROW_TYPE_NUMS; i++)
        if (!swordImageModule.bowInitData[i])
            swordImageModule.bowInitData[i] = EfctLoadingDataHeaderAttachAllData(EfctSlgArrowGetBowInitDataDarID(i));
}

void EfctArrowDeleteInitData() {
    for (int i = 0; i < EFCT_ARROW_TYPE_NUMS; i++) {
        if (!swordImageModule.bowInitData[i]) continue;
        EfctLoadingDataHeaderDetachAllData(EfctSlgArrowGetBowInitDataDarID(i));
        // Clearing the entry records the detach, so a repeated call skips it and
        // EfctArrowSetInitData can attach it again.
        swordImageModule.bowInitData[i] = nullptr;
    }
}

EfctInitData* EfctArrowGetBowInitData(int arrowType) {
    if (arrowType < 0 || arrowType >= EFCT_ARROW_TYPE_NUMS) return nullptr;
    return swordImageModule.bowInitData[arrowType];
}

// ---- recorder and carried effect ----

void EfctDummySwordImageGetPos(EfctDummySwordImage* work, zuFVec* dest, int no) {
    // Number 0 is the newest point and 1 the one before; other numbers leave dest as it was.
    if (work && dest && no >= 0 && no < 2) *dest = work->pos[no];
}

EfctSwordImageEfct* EfctEffectSwordImageCreate(const EfctSwordImageData* data, SubCharacter* subChara) {
    if (!data) return nullptr;
    auto* w = static_cast<EfctSwordImageEfct*>(EfctControlWorkCalloc(1, sizeof(EfctSwordImageEfct), __func__));
    if (!w) return nullptr;
    auto* d = static_cast<EfctEfectPartsSwordImageData*>(data->swordImageData);
    w->siEfctInitData = d;
    // Without an effect to carry the work is still returned, because its position table goes on
    // recording the tip.
    if (!d || d->darID < 1) return w;
    if (EfctInitData* init = EfctLoadingDataHeaderAttachAllData(d->darID)) {
        // Set as soon as the data are attached, even if the effect then cannot be made, so the
        // destroy detaches exactly what was attached.
        w->flg |= EFFECT_TRAIL_ATTACHED;
        w->efct = EfctBasicCreate(init);
    }
    // The character is handed over only to magic control types, as source or target by attachSrc.
    // autoStart counts inside this branch alone, so other effects are not started here.
    if (d->autoAttach && w->efct && EfctCheckMagicControlType(w->efct->core.id)) {
        w->flg |= 1;
        if (d->attachSrc)
            EMCAddSourceChara(w->efct, subChara);
        else
            EMCAddTargetChara(w->efct, subChara);
        if (d->autoStart) EfctBasicStartInst(w->efct);
    }
    return w;
}

void EfctEffectSwordImageDestroy(EfctSwordImageEfct* work) {
    if (!work) return;
    // The effect goes before the data it was created from.
    if (work->efct) EfctBasicDestroy(work->efct, 1, 0);
    if ((work->flg & EFFECT_TRAIL_ATTACHED) && work->siEfctInitData)
        EfctLoadingDataHeaderDetachAllData(work->siEfctInitData->darID);
    EfctControlWorkFree(work);
}

void EfctEffectSwordImageGetPos(EfctSwordImageEfct* work, zuFVec* dest, int no) {
    if (work && dest && no >= 0 && no < 2) *dest = work->posTable[no];
}

// ---- trail script instructions ----

int EfctSwordImageFadeInInst(EfctHeader* thisEfct) {
    // An instruction without its operand is passed over, so the script moves on rather than
    // stopping here.
    if (!EfctInstHasArgs(thisEfct, 1)) return EfctInstFinish(&thisEfct->core);
    EfctSwordImage* si = sword_image(thisEfct);
    const float time = EfctInstArg(thisEfct, 1).f;
    if (si->initData && (is_ribbon(si) || is_arrow(si))) {
        EfctOstraleWork* r = ribbon_of(si);
        EfctOstraleFadeIn(r, time, 0);
        // Switches the ribbon back on after the fade is set, which also undoes an earlier stop of
        // the work.
        EfctOstraleSetFlg(r, EFCT_OSTRALE_FLG_RUN | EFCT_OSTRALE_FLG_DISP, 1);
    }
    return EfctInstFinish(&thisEfct->core);
}

int EfctSwordImageFadeOutInst(EfctHeader* thisEfct) {
    if (!EfctInstHasArgs(thisEfct, 1)) return EfctInstFinish(&thisEfct->core);
    EfctSwordImage* si = sword_image(thisEfct);
    const float time = EfctInstArg(thisEfct, 1).f;
    // Arrows take their own path because their bow and arrow effects must be stopped along with
    // the ribbon.
    if (si->initData && is_ribbon(si))
        EfctOstraleFadeOut(static_cast<EfctOstraleWork*>(si->imageWork), time);
    else if (si->initData && is_arrow(si))
        EfctArrowWorkFadeOut(static_cast<EfctArrowWork*>(si->imageWork), time);
    return EfctInstFinish(&thisEfct->core);
}

int EfctSwordImageInstWaitNormalAttackStartTiming(EfctHeader* thisEfct) {
    EfctHeaderCore& c = thisEfct->core;
    // Counts calls in the core's tmp, holding the script until the timing is reached. A timing of
    // 3 would wait three calls and finish on the fourth; the present 0 finishes on the first.
    if (static_cast<int>(c.tmp) < NORMAL_ATTACK_START_TIMING) {
        c.tmp++;
        return EFCT_RET_CONT;
    }
    c.tmp = 0;
    return EfctInstFinish(&c);
}

int EfctSwordImageInstWaitNormalAttackEndTiming(EfctHeader* thisEfct) {
    EfctSwordImage* si = sword_image(thisEfct);
    if (si->counter < NORMAL_ATTACK_END_TIMING) {
        si->counter++;
        return EFCT_RET_CONT;
    }
    // Reset before finishing, so the next wait on this trail counts from 0 again.
    si->counter = 0;
    return EfctInstFinish(&thisEfct->core);
}
