/*
 * Gives battle characters effects of their own, held in a table of slots that can be reached only
 * while the battle flag is set. Adding a character finds its record, either its own or that of a
 * character with the same model, copies it into a slot and attaches the data it names. Motions or
 * direct type numbers then start effects there, and flags in the record decide which others stop
 * or restart. A stopped effect keeps its place until the update finds its script ended and
 * destroys it. The last functions fade one character into another for a program part.
 */
#include "src/game/efct/slg/slg_chara_efct_data.h"

#include <cmath>
#include <cstring>

#include "src/game/efct/efct_basic.h"
#include "src/game/efct/efct_control.h"
#include "src/game/efct/efct_global.h"
#include "src/game/efct/efct_loading_data.h"
#include "src/game/efct/efct_magic_control.h"
#include "src/game/efct/efct_program_parts.h"
#include "src/game/efct/efct_tree.h"
#include "src/game/slg/slg_access.h"
#include "src/game/slg/slg_data.h"
#include "src/sys/s_dar.h"
#include "zu/libc/zu_libc.h"
#include "zu/sys/zu_memory.h"

namespace {

constexpr int PARTY_NUMS = 143;
constexpr int MONSTER_KIND_NUMS = 215;
// Monster ids carry this bit above a kind in the low 16 bits: 0x10000041 is monster kind 65.
constexpr int MONSTER_ID_FLAG = 0x10000000;

// Records of the party characters that have one.
struct CharaRecord {
    int id;
    int darID;
};
constexpr CharaRecord slgCharaSpecificEfctCharaDarIDList[] = {{43, 48242}, {69, 44020}};
// Records by monster kind.
constexpr CharaRecord slgEnemySpecificEfctCharaDarIDList[] = {
    {9, 53813},   {10, 60331},  {14, 39949},  {15, 39956},  {16, 39944},  {17, 60330},  {19, 38829},
    {20, 38830},  {21, 38835},  {22, 43883},  {23, 11202},  {24, 11203},  {25, 11204},  {26, 11205},
    {27, 11206},  {28, 8583},   {38, 38572},  {47, 44021},  {49, 8646},   {50, 8647},   {51, 8648},
    {52, 8649},   {53, 8650},   {54, 11207},  {56, 11087},  {57, 8358},   {58, 8360},   {59, 8361},
    {60, 8362},   {61, 8373},   {63, 43417},  {65, 43869},  {69, 43140},  {70, 43116},  {71, 43142},
    {72, 43143},  {73, 43144},  {74, 43139},  {76, 14216},  {100, 14879}, {101, 14876}, {104, 16388},
    {105, 16328}, {151, 47774}, {152, 47775},
};

template <size_t N>
int listed(const CharaRecord (&list)[N], int id) {
    for (const CharaRecord& r : list)
        if (r.id == id) return r.darID;
    return 0;
}

bool is_monster(int charaID) { return (charaID & MONSTER_ID_FLAG) != 0; }
int monster_kind(int charaID) { return charaID & 0xFFFF; }

// The own entry of a battle character; ids outside the lists have none.
int own_entry(int charaID) {
    // An id of -1 has the monster bit set too, but its kind is 65535, beyond the 215 kinds, so it
    // ends as 0.
    if (is_monster(charaID)) {
        const int kind = monster_kind(charaID);
        return kind < MONSTER_KIND_NUMS ? listed(slgEnemySpecificEfctCharaDarIDList, kind) : 0;
    }
    return charaID >= 0 && charaID < PARTY_NUMS ? listed(slgCharaSpecificEfctCharaDarIDList, charaID) : 0;
}

// The record copied out of its loaded entry; false when it is absent or short.
bool read_record(int darID, SlgCharaSpecificEfctInitData* out) {
    if (darID <= 0) return false;
    const void* p = DarDataAddress(static_cast<u_int>(darID));
    if (!p || DarDataSize(static_cast<u_int>(darID)) < sizeof *out) return false;
    std::memcpy(out, p, sizeof *out);
    return true;
}

SlgCharaSpecificEfctWork* work_of(void* w) { return static_cast<SlgCharaSpecificEfctWork*>(w); }

// Finds only slots in use, which scp marks. A free slot, a bad id and a missing table all give
// null, so the public functions can be handed the -1 of a failed add or lookup.
SlgCharaSpecificEfct* slot_of(int id) {
    SlgCharaSpecificEfctWork* w = EfctControlWorkGetSlgCharaSpecificEfctWork();
    if (!w || id < 0 || id >= SLG_CHARA_SP_EFCT_SLOT_NUMS) return nullptr;
    SlgCharaSpecificEfct* s = &w->charaSpecificEfct[id];
    return s->scp ? s : nullptr;
}

int dar_of(const SlgCharaSpecificEfctInitData& r, int type) {
    switch (type) {
    case SLG_CHARA_SP_EFCT_NORMAL: return r.normalEfctDarID;
    case SLG_CHARA_SP_EFCT_GUARD: return r.guardEfctDarID;
    case SLG_CHARA_SP_EFCT_DAMAGE: return r.damageEfctDarID;
    case SLG_CHARA_SP_EFCT_DOWN: return r.downEfctDarID;
    case SLG_CHARA_SP_EFCT_SPECIAL: return r.specialEfctDarID;
    default: return r.extraEfctDarID[type - SLG_CHARA_SP_EFCT_EXTRA1];
    }
}

u32 flg_of(const SlgCharaSpecificEfct* s, int type) {
    // Without a record all flags read as 0, so a slot that holds just a death effect gets the
    // default behaviour.
    if (!s->initDataHeader) return 0;
    const SlgCharaSpecificEfctInitData& r = *s->initDataHeader;
    switch (type) {
    case SLG_CHARA_SP_EFCT_NORMAL: return static_cast<u32>(r.normalEfctFlg);
    case SLG_CHARA_SP_EFCT_GUARD: return static_cast<u32>(r.guardEfctFlg);
    case SLG_CHARA_SP_EFCT_DAMAGE: return static_cast<u32>(r.damageEfctFlg);
    case SLG_CHARA_SP_EFCT_DOWN: return static_cast<u32>(r.downEfctFlg);
    case SLG_CHARA_SP_EFCT_SPECIAL: return static_cast<u32>(r.specialEfctFlg);
    default: return static_cast<u32>(r.extraEfctFlg[type - SLG_CHARA_SP_EFCT_EXTRA1]);
    }
}

// The header stays in its slot after this; update_slot frees it once its script no longer runs.
void fade_stop(EfctHeader* h) {
    EfctBasicStop(h);
    EfctBasicSetFadeAlphaAnime(h, 0.0f, 0.5f);
}

void stop_type(SlgCharaSpecificEfct* s, int type) {
    if (EfctHeader* h = s->efctWork[type]) fade_stop(h);
}

// The root itself gets no stop here, only its direct children. The walk ends at the child count or
// at a null link, whichever comes first.
void stop_children(SlgCharaSpecificEfct* s, int type) {
    EfctHeader* h = s->efctWork[type];
    if (!h) return;
    EfctHeader* c = h->child;
    for (int i = 0; c && i < h->core.childNums; i++, c = c->next) fade_stop(c);
}

EfctHeader* create_started(SlgCharaSpecificEfct* s, EfctInitData* data, bool gate) {
    EfctHeader* h = EfctBasicCreate(data);
    if (!h) return nullptr;
    if (gate) EfctBasicSetRenderCheckSC2AllChild(h, s->scp, 1);
    // Given before the script starts, so that its first instructions already have a source
    // character.
    if (EfctCheckMagicControlType(h->core.id)) EMCAddSourceChara(h, s->scp);
    EfctBasicStartInst(h);
    return h;
}

// Monster kind 76 shows its special level through its resident effect.
int SlgLasaNormalEffectStartEfctType(SlgCharaSpecificEfct* s, int type) {
    if (type != SLG_CHARA_SP_EFCT_NORMAL || !is_monster(s->eUnitID) || monster_kind(s->eUnitID) != 76) return type;
    // Levels 2 and 3 swap the resident effect for an extra one; at other levels the request passes
    // through unchanged.
    switch (SlgAccess_CheckLasaLevel(s->scp)) {
    case 2: return SLG_CHARA_SP_EFCT_EXTRA2;
    case 3: return SLG_CHARA_SP_EFCT_EXTRA3;
    default: return type;
    }
}

void start_type(SlgCharaSpecificEfct* s, int type) {
    if (!s->initDataHeader || type < 0 || type >= SLG_CHARA_SP_EFCT_TYPE_NUMS) return;
    // The swap comes before the flags are read, so a swapped request obeys the extra type's flags
    // and takes the path for other types below.
    type = SlgLasaNormalEffectStartEfctType(s, type);
    const u32 flg = flg_of(s, type);
    if (type == SLG_CHARA_SP_EFCT_NORMAL) {
        EfctHeader*& h = s->efctWork[type];
        if (!h) {
            if (s->initData[type]) h = create_started(s, s->initData[type], true);
        } else if (!(flg & SLG_CSE_FLG_NO_RESTART) && (s->flg & SLG_CSE_SLOT_NORMAL_STOPPED)) {
            // Only a normal effect marked as stopped is restarted; asking again without that mark
            // leaves it as it is, so repeated normal motions do not start it over.
            s->flg &= ~SLG_CSE_SLOT_NORMAL_STOPPED;
            EfctBasicRestart(h);
        }
        // The normal effect stops only types whose own flags allow it, while the same flag on
        // another type, further down, stops every type but itself.
        if (flg & SLG_CSE_FLG_STOP_OTHERS)
            for (int t = 0; t < SLG_CHARA_SP_EFCT_TYPE_NUMS; t++)
                if (t != type && (flg_of(s, t) & SLG_CSE_FLG_STOPPED_BY_NORMAL)) stop_type(s, t);
        return;
    }
    if (flg & SLG_CSE_FLG_STOP_NORMAL) {
        stop_type(s, SLG_CHARA_SP_EFCT_NORMAL);
        // Without this mark a later normal request would find the header still present and not
        // restart it.
        s->flg |= SLG_CSE_SLOT_NORMAL_STOPPED;
    }
    if (flg & SLG_CSE_FLG_STOP_OTHERS)
        for (int t = 0; t < SLG_CHARA_SP_EFCT_TYPE_NUMS; t++)
            if (t != type) stop_type(s, t);
    EfctHeader*& h = s->efctWork[type];
    // A header still in the slot, even one fading out, is restarted rather than created again,
    // unless its flag forbids that.
    if (!h) {
        if (s->initData[type]) h = create_started(s, s->initData[type], false);
    } else if (!(flg & SLG_CSE_FLG_NO_RESTART)) {
        EfctBasicRestart(h);
    }
}

// The number is set only when EfctControlWorkStartDeadEfct attached data from outside the record;
// zeroing it prevents a second detach.
void release_dead_data(SlgCharaSpecificEfct* s) {
    if (!s->deadEfctDarID) return;
    EfctLoadingDataHeaderDetachAllData(s->deadEfctDarID);
    s->deadEfctDarID = 0;
}

// Effects are destroyed before the data they were created from is detached, and the numbers are
// read from the record before the slot is wiped. A failed attach left a null pointer, so it is not
// detached. Wiping scp frees the slot; the count of used slots is left to the caller.
void clear_slot(SlgCharaSpecificEfct* s) {
    for (EfctHeader*& h : s->efctWork)
        if (h) {
            EfctBasicDestroy(h, 1, 0);
            h = nullptr;
        }
    if (s->initDataHeader) {
        for (int t = 0; t < SLG_CHARA_SP_EFCT_TYPE_NUMS; t++)
            if (s->initData[t]) EfctLoadingDataHeaderDetachAllData(dar_of(*s->initDataHeader, t));
        for (int k = 0; k < SLG_CHARA_SP_EFCT_BASHI_NUMS; k++)
            if (s->bashiInitData[k]) EfctLoadingDataHeaderDetachAllData(s->initDataHeader->bashiEfctDarID[k]);
    }
    release_dead_data(s);
    *s = {};
}

bool finished(const SlgCharaSpecificEfct* s, int type, const EfctHeader* h) {
    if (flg_of(s, type) & SLG_CSE_FLG_END_BY_CHILDREN) return EfctBasicCheckAllChildInstEnd(const_cast<EfctHeader*>(h));
    return !(h->core.flg & EFCT_FLG_INST) || (h->core.flg & EFCT_FLG_END);
}

void update_slot(SlgCharaSpecificEfct* s) {
    for (int t = 0; t < SLG_CHARA_SP_EFCT_TYPE_NUMS; t++) {
        EfctHeader* h = s->efctWork[t];
        if (!h) continue;
        if (finished(s, t, h)) {
            // An effect can count as finished while its script flag is still set, for instance
            // through the END flag. It then stays in place until a later update finds the script
            // flag clear.
            if (!(h->core.flg & EFCT_FLG_INST)) {
                EfctBasicDestroy(h, 1, 0);
                s->efctWork[t] = nullptr;
                // The death data goes only with the effect that uses it.
                if (t == SLG_CHARA_SP_EFCT_DOWN) release_dead_data(s);
            }
            continue;
        }
        // The down effect is left out of the steps below, so neither a paused animation nor a
        // hidden character affects it here.
        if (t == SLG_CHARA_SP_EFCT_DOWN) continue;
        const bool paused = IsSCAnimePause(s->scp) != 0;
        if (paused && !(s->flg & SLG_CSE_SLOT_PAUSED)) {
            EfctBasicSetAllChildStatusFlg(h, EFCT_STATUS_PAUSE, 1);
            s->flg |= SLG_CSE_SLOT_PAUSED;
        } else if (!paused && (s->flg & SLG_CSE_SLOT_PAUSED)) {
            EfctBasicSetAllChildStatusFlg(h, EFCT_STATUS_PAUSE, 0);
            s->flg &= ~SLG_CSE_SLOT_PAUSED;
        }
        // Copied from the character's display switch on each update, so the effect hides and
        // returns with the character unless the record opts out.
        if (!(flg_of(s, t) & SLG_CSE_FLG_NO_VISIBILITY)) {
            if (SCGetDisplaySwitch(s->scp))
                h->core.statusFlg &= ~EFCT_STATUS_HIDE;
            else
                h->core.statusFlg |= EFCT_STATUS_HIDE;
        }
    }
}

}  // namespace

int SlgCharaSpecificEfctDataGetInitDataDarID(int charaID) {
    // An entry of its own wins; otherwise the first listed character with the same model lends its
    // record, party list before monsters. The range checks stand before the model lookup so that
    // ids outside the known ranges never reach it.
    if (const int own = own_entry(charaID)) return own;
    if (!is_monster(charaID) && (charaID < 0 || charaID >= PARTY_NUMS)) return 0;
    if (is_monster(charaID) && monster_kind(charaID) >= MONSTER_KIND_NUMS) return 0;
    const int model = SlgData_GetModelID(charaID, 0);
    for (const CharaRecord& r : slgCharaSpecificEfctCharaDarIDList)
        if (r.id != charaID && SlgData_GetModelID(r.id, 0) == model) return r.darID;
    for (const CharaRecord& r : slgEnemySpecificEfctCharaDarIDList) {
        // The list holds bare kinds, so kind 9 becomes id 0x10000009 before its model is looked
        // up.
        const int id = r.id | MONSTER_ID_FLAG;
        if (id != charaID && SlgData_GetModelID(id, 0) == model) return r.darID;
    }
    return 0;
}

// Gives -1 for a motion that starts nothing. Motion 29 counts only for character 43, and motions
// 43 and 44 only for monster kind 65. The down and special types never come from here; they need
// EfctControlWorkStartCharaSPEfctByDirectID or, for down, EfctControlWorkStartDeadEfct.
int slgCharaSpecificEfctSlgMotionToEfctMotion(int slgMotionID, int charaID) {
    switch (slgMotionID) {
    case 16:
    case 38:
    case 50:
    case 64:
    case 86:
    case 98: return SLG_CHARA_SP_EFCT_NORMAL;
    case 27:
    case 75: return SLG_CHARA_SP_EFCT_GUARD;
    case 21:
    case 69: return SLG_CHARA_SP_EFCT_DAMAGE;
    case 17:
    case 65: return SLG_CHARA_SP_EFCT_EXTRA1;
    case 29: return charaID == 43 ? SLG_CHARA_SP_EFCT_EXTRA2 : -1;
    case 43:
    case 44:
        if (!is_monster(charaID) || monster_kind(charaID) != 65) return -1;
        return slgMotionID == 43 ? SLG_CHARA_SP_EFCT_EXTRA2 : SLG_CHARA_SP_EFCT_EXTRA3;
    default: return -1;
    }
}

SlgCharaSpecificEfctWork* EfctControlWorkGetSlgCharaSpecificEfctWork() {
    // The control work's pointer holds the battle's work only between the
    // battle effects' start and end.
    if (!EfctControlWorkCheckFlg(EFCT_CONTROL_SLG_EFCT_INIT)) return nullptr;
    return work_of(EfctBasicControlWorkGetCharaSpecificEfct());
}

void EfctControlWorkInitSlgCharaSpecificEfct() {
    // A second call keeps the existing table and its live slots. In a new one the zeroed memory
    // makes each scp null, which means free.
    if (EfctBasicControlWorkGetCharaSpecificEfct()) return;
    // Not charged: the battle's one table of characters' effects, no instance's.
    auto* w = static_cast<SlgCharaSpecificEfctWork*>(zuCalloc(1, sizeof(SlgCharaSpecificEfctWork)));
    EfctBasicControlWorkSetCharaSpecificEfct(w);
}

void EfctControlWorkDestroySlgCharaSpecificEfct() {
    // Takes the pointer directly instead of through the getter, so the table is freed even if the
    // battle flag is already cleared.
    SlgCharaSpecificEfctWork* w = work_of(EfctBasicControlWorkGetCharaSpecificEfct());
    if (!w) return;
    for (SlgCharaSpecificEfct& s : w->charaSpecificEfct)
        if (s.scp) clear_slot(&s);
    // Not charged: made by zuCalloc above.
    zuFree(w);
    EfctBasicControlWorkSetCharaSpecificEfct(nullptr);
}

// Outside battle no work of its own exists: only the pointer is dropped.
void EfctControlWorkDestroyCharaSpecificEfct() { EfctBasicControlWorkSetCharaSpecificEfct(nullptr); }
void EfctCharaSpecificEfctWorkUpdate(void*, float) {}

// A character without a record still gets a slot, so that EfctControlWorkStartDeadEfct can work on
// it. Adding the same character twice takes a second slot, and the lookup by character then finds
// the lower one.
int EfctControlWorkAddSlgCharaSpecificEfct(SubCharacter* scp) {
    SlgCharaSpecificEfctWork* w = EfctControlWorkGetSlgCharaSpecificEfctWork();
    if (!w || !scp) return -1;
    for (int id = 0; id < SLG_CHARA_SP_EFCT_SLOT_NUMS; id++) {
        SlgCharaSpecificEfct& s = w->charaSpecificEfct[id];
        if (s.scp) continue;
        s = {};
        s.eUnitID = static_cast<int>(scp->chara_id);
        s.scp = scp;
        if (read_record(SlgCharaSpecificEfctDataGetInitDataDarID(s.eUnitID), &s.initDataCopy)) {
            // Points into the slot itself, so a slot copied elsewhere as plain data would still
            // refer to the record in the old place.
            s.initDataHeader = &s.initDataCopy;
            for (int t = 0; t < SLG_CHARA_SP_EFCT_TYPE_NUMS; t++)
                if (const int dar = dar_of(s.initDataCopy, t); dar > 0)
                    s.initData[t] = EfctLoadingDataHeaderAttachAllData(dar);
            for (int k = 0; k < SLG_CHARA_SP_EFCT_BASHI_NUMS; k++)
                if (const int dar = s.initDataCopy.bashiEfctDarID[k]; dar > 0)
                    s.bashiInitData[k] = EfctLoadingDataHeaderAttachAllData(dar);
        }
        w->charaSpecificEfctNums++;
        return id;
    }
    return -1;
}

void EfctControlWorkSlgCharaSpecificEfctDelEfct(int id) {
    SlgCharaSpecificEfct* s = slot_of(id);
    if (!s) return;
    clear_slot(s);
    if (SlgCharaSpecificEfctWork* w = EfctControlWorkGetSlgCharaSpecificEfctWork()) w->charaSpecificEfctNums--;
}

void EfctControlWorkStartSlgCharaSpecificEfct(int id, int slgMotionID) {
    SlgCharaSpecificEfct* s = slot_of(id);
    if (!s || !s->initDataHeader) return;
    const int type = slgCharaSpecificEfctSlgMotionToEfctMotion(slgMotionID, s->eUnitID);
    if (type >= 0) start_type(s, type);
}

void EfctControlWorkStartCharaSPEfctByDirectID(int id, int efctType) {
    if (SlgCharaSpecificEfct* s = slot_of(id)) start_type(s, efctType);
}

int EfctControlWorkCheckCharaSPEfctEndByDirectID(int id, int efctType) {
    SlgCharaSpecificEfct* s = slot_of(id);
    if (!s || efctType < 0 || efctType >= SLG_CHARA_SP_EFCT_TYPE_NUMS) return 1;
    // The down type is checked even without a record, because its effect may come from data named
    // by the caller of EfctControlWorkStartDeadEfct.
    if (!s->initDataHeader && efctType != SLG_CHARA_SP_EFCT_DOWN) return 1;
    const EfctHeader* h = s->efctWork[efctType];
    return !h || (h->core.flg & EFCT_FLG_END) ? 1 : 0;
}

void EfctControlWorkSlgCharaSpecificEfctSetEventMotion(SubCharacter* sc, void*) {
    SlgCharaSpecificEfct* s = slot_of(EfctControlWorkGetSlgCharaSpecificEfctIDBySC(sc));
    if (!s || !s->initDataHeader) return;
    for (int t = 0; t < SLG_CHARA_SP_EFCT_TYPE_NUMS; t++) {
        if (!(flg_of(s, t) & SLG_CSE_FLG_EVENT_STOP)) continue;
        stop_type(s, t);
        if (t == SLG_CHARA_SP_EFCT_NORMAL) s->flg |= SLG_CSE_SLOT_NORMAL_STOPPED;
    }
}

int EfctControlWorkGetSlgCharaSpecificEfctIDBySC(SubCharacter* scp) {
    SlgCharaSpecificEfctWork* w = EfctControlWorkGetSlgCharaSpecificEfctWork();
    if (!w || !scp) return -1;
    for (int id = 0; id < SLG_CHARA_SP_EFCT_SLOT_NUMS; id++)
        if (w->charaSpecificEfct[id].scp == scp) return id;
    return -1;
}

void EfctControlWorkStartDeadEfct(int id, int darID) {
    SlgCharaSpecificEfct* s = slot_of(id);
    if (!s) return;
    // With this flag the root of the normal effect is not stopped, only its children; otherwise
    // the whole effect is.
    if (s->initDataHeader && (s->initDataHeader->downEfctFlg & SLG_CSE_FLG_DEAD_CHILDREN))
        stop_children(s, SLG_CHARA_SP_EFCT_NORMAL);
    else
        stop_type(s, SLG_CHARA_SP_EFCT_NORMAL);
    s->flg |= SLG_CSE_SLOT_NORMAL_STOPPED;
    if (s->efctWork[SLG_CHARA_SP_EFCT_DOWN]) return;
    // The record's own down data comes first; darID is used only when there is none.
    EfctInitData* data = s->initData[SLG_CHARA_SP_EFCT_DOWN];
    if (!data && darID > 0) {
        // A number can remain from an earlier call whose effect could not be created. Detaching it
        // first keeps attaches and detaches paired.
        release_dead_data(s);
        data = EfctLoadingDataHeaderAttachAllData(darID);
        if (data) s->deadEfctDarID = darID;
    }
    if (data) s->efctWork[SLG_CHARA_SP_EFCT_DOWN] = create_started(s, data, false);
}

void SlgCharaSpecificEfctWorkUpdate(void* work, float) {
    SlgCharaSpecificEfctWork* w = work_of(work);
    if (!w) return;
    for (SlgCharaSpecificEfct& s : w->charaSpecificEfct)
        if (s.scp) update_slot(&s);
}

// Reads the record from its archive entry and not from a slot, so the character need not have been
// added. A missing record or a negative number gives 0.
int SlgCharaSpecificEfctDataGetBashiEfctDarID(int charaID, int kind) {
    if (kind < 0 || kind >= SLG_CHARA_SP_EFCT_BASHI_NUMS) return 0;
    SlgCharaSpecificEfctInitData r;
    if (!read_record(SlgCharaSpecificEfctDataGetInitDataDarID(charaID), &r)) return 0;
    return r.bashiEfctDarID[kind] > 0 ? r.bashiEfctDarID[kind] : 0;
}

void SlgGridStatusEfctInit() {}
void SlgGridStatusEfctClear() {}

int SlgChangeFishManEfctCreate(EfctProgramPartsWork*) { return 1; }
int SlgChangeFishManEfctDestroy(EfctProgramPartsWork*) { return 1; }
int SlgChangeFishManEfctStart(EfctProgramPartsWork*) { return EfctControlWorkCheckFlg(EFCT_CONTROL_NO_BATTLE_FLG) ? 1 : 0; }

int SlgChangeFishManEfctUpdate(EfctProgramPartsWork* work, float) {
    EfctHeader* emc = work ? work->header.magicControl : nullptr;
    if (!emc || !work->initData) return 1;
    SubCharacter* source = EMCGetKindSubChara(emc, 0, 0);
    SubCharacter* target = EMCGetKindSubChara(emc, 1, 0);
    if (!source || !target) return 1;
    float rate = EfctProgramPartsValue(work, 1, work->header.core.time);
    // Past 1 the source's alpha would fall below 0 and the end test below would no longer match.
    if (rate > 1.0f) rate = 1.0f;
    // Runs when the target is still switched off, so it takes the source's rotation as it appears
    // and is not turned again while it stays displayed.
    if (rate > 0.0f && !SCGetDisplaySwitch(target)) {
        SCDisplaySwitch(target, 1);
        SCSetRot(target, &source->rot);
    }
    if (std::fabs(1.0f - rate) <= 0.000005f) SCDisplaySwitch(source, 0);
    SCSetAlpha(source, 1.0f - rate);
    SCSetAlpha(target, rate);
    zulibc::printf("%s disp:%s\n", __func__, SCGetDisplaySwitch(target) ? "TRUE" : "FALSE");
    zulibc::printf("(%f,%f,%f,%f)\n", static_cast<double>(target->pos.x), static_cast<double>(target->pos.y),
                   static_cast<double>(target->pos.z), static_cast<double>(target->pos.w));
    return 1;
}
