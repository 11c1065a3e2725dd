/*
 * Keeps what a character feels for up to twelve partners. A partner is looked up in the subject's
 * read-only table row, and the position found there indexes the affection bytes, the talk-ended
 * bits and the talk events alike. Characters 1 and 85 are folded into whichever form the grown-up
 * flag selects. The rest copies whole or partial records to and from the backup block around a
 * battle, and moves the progress of character 85 to character 1 once.
 */
#include "src/game/slg/slg_chara_love.h"

#include <cstring>

#include "src/game/g_flag.h"
#include "src/game/slg/menu/slg_menu_equip.h"
#include "src/game/slg/slg_chara.h"
#include "src/game/slg/slg_item.h"
#include "src/game/slg/slg_param.h"

namespace {

constexpr int LOVE_NUM = 12;
constexpr int LOVE_LEVEL_NUM = 5;
// The table row holds twelve equip entries; the hand-over empties the first ten.
constexpr int EQUIP_SLOT_NUM = 10;
constexpr int SPHERE_SLOT_NUM = 3;
constexpr int CHARA_ADULT = 1;
constexpr int CHARA_CHILD = 85;
constexpr int CHARA_EQUIP_REMOVED_AT_GROW_UP = 5;
constexpr u_int GFLAG_GROWN_UP = 39;
constexpr u32 CHARA_FLAG_PARTY = 0x1;

const int knights_member[] = {20, 21, 23, 24, 26};
const int pirates_member[] = {12, 13, 14, 15, 16};

// Characters 1 and 85 are one person: outside the starting set-up either id
// stands for the current form.
int Form(int id) {
    // With flag 39 clear, 1 and 85 both give 85; once it is set, both give 1. While the starting
    // levels are being set, ids pass through unchanged, so the two forms stay distinct.
    if (SlgChara_GetForceLoveSet() || (id != CHARA_ADULT && id != CHARA_CHILD)) return id;
    return gFlagGetValue(GFLAG_GROWN_UP) ? CHARA_ADULT : CHARA_CHILD;
}

// The first position of the subject's table partners (ids read through the
// current form) holding `partner`; -1 when none.
int LovePos(int subject, int partner) {
    // The partner is compared as given, while the table ids are converted, so a caller must pass
    // the current form. If a row lists both 1 and 85, they convert to the same id and the earlier
    // position wins.
    const SCharaDataPre* p = SlgChara_GetDataPre(subject);
    if (!p) return -1;
    for (int i = 0; i < LOVE_NUM; i++)
        if (Form(p->love[i].chara_id) == partner) return i;
    return -1;
}

// The subject's record byte at the partner's position, or null.
u8* LoveByte(int chara_id_, int love_chara, u8 (SCharaData::*field)[LOVE_NUM]) {
    // Both ids are converted here, so callers may use either form. The member pointer selects
    // which twelve-byte array is read, letting points and levels share this lookup.
    const int s = Form(chara_id_);
    SCharaData* r = SlgChara_GetCharaData(s);
    const int pos = LovePos(s, Form(love_chara));
    return r && pos >= 0 ? &(r->*field)[pos] : nullptr;
}

template <size_t N>
bool IsMember(const int (&group)[N], int id) {
    for (int m : group)
        if (m == id) return true;
    return false;
}

template <size_t N>
int AnyMemberDead(const int (&group)[N]) {
    for (int m : group)
        if (SlgChara_GetDeadType(m) != 0) return 1;
    return 0;
}

SCharaData* BackupSlot(int id) {
    // The table record is used without a null check, so call this only for an id whose saved
    // record was found. The slot number is the work index, not the character id.
    const SCharaDataPre* p = SlgChara_GetDataPre(id);
    return &SlgSavedataGetCharaBackup()->chara_work[p->work_index];
}

}  // namespace

// ---- Affection ----------------------------------------------------------------------

int SlgChara_SetLovePoint(int chara_id_, int love_chara, int value) {
    // The value is cut to a byte and the return shows what was stored: 300 stores and returns 44.
    // A result of -1 therefore means failure and cannot be a stored value.
    u8* b = LoveByte(chara_id_, love_chara, &SCharaData::love);
    if (!b) return -1;
    *b = static_cast<u8>(value);
    return value & 255;
}
int SlgChara_GetLovePoint(int chara_id_, int love_chara) {
    const u8* b = LoveByte(chara_id_, love_chara, &SCharaData::love);
    return b ? *b : -1;
}
int SlgChara_SetLoveLevel(int chara_id_, int love_chara, int level) {
    u8* b = LoveByte(chara_id_, love_chara, &SCharaData::love_level);
    if (!b) return -1;
    *b = static_cast<u8>(level);
    return level & 255;
}
int SlgChara_GetLoveLevel(int chara_id_, int love_chara) {
    const u8* b = LoveByte(chara_id_, love_chara, &SCharaData::love_level);
    return b ? *b : -1;
}

int SlgChara_GetLoveCharaID(int chara_id_, int pos) {
    const int s = Form(chara_id_);
    // The validity test comes first because the table record is dereferenced right after it.
    if (!CharaIDIsValid_(s) || pos < 0 || pos >= LOVE_NUM) return -1;
    return Form(SlgChara_GetDataPre(s)->love[pos].chara_id);
}

int SlgChara_GetLoveCharaPos(int chara_id_, int love_chara) { return LovePos(Form(chara_id_), love_chara); }

int SlgChara_GetTalkEventID(int chara_id_, int love_chara_id_, int love_level) {
    // Neither id is converted here, unlike in the affection calls, so pass the current forms. The
    // row of the event table is the partner's position and the column is the level, 0 to 4.
    if (!CharaIDIsValid_(chara_id_) || love_level < 0 || love_level >= LOVE_LEVEL_NUM) return -1;
    const int pos = LovePos(chara_id_, love_chara_id_);
    return pos >= 0 ? SlgChara_GetDataPre(chara_id_)->talk_event[pos][love_level] : -1;
}

int SlgChara_SetTalkEndFlag(int chara_id_, int love_chara, int onoff) {
    const int s = Form(chara_id_);
    SCharaData* r = SlgChara_GetCharaData(s);
    const int pos = LovePos(s, love_chara);
    if (!r || pos < 0) return 0;
    // One bit per partner position: position 3 is mask 0x8. The twelve positions fit in the 16-bit
    // field.
    if (onoff) r->talk_event_flag = static_cast<u16>(r->talk_event_flag | (1u << pos));
    else r->talk_event_flag = static_cast<u16>(r->talk_event_flag & ~(1u << pos));
    return 1;
}

int SlgChara_CheckTalkEndFlag(int chara_id_, int love_chara) {
    const int s = Form(chara_id_);
    const SCharaData* r = SlgChara_GetCharaData(s);
    if (!r) return 0;
    // A talk within a group that has lost a member can no longer happen.
    if (SlgChara_IsKnightsMember(s) && SlgChara_IsKnightsMember(love_chara) && SlgChara_IsKnightsMemberDead()) return 1;
    if (SlgChara_IsPiratesMember(s) && SlgChara_IsPiratesMember(love_chara) && SlgChara_IsPiratesMemberDead()) return 1;
    // The group rules above come before this lookup, so two members of a broken group count as
    // finished even if neither lists the other. Otherwise a partner without a position gives 0.
    const int pos = LovePos(s, love_chara);
    return pos >= 0 ? (r->talk_event_flag >> pos) & 1 : 0;
}

int SlgChara_IsKnightsMember(int id) { return IsMember(knights_member, id) ? 1 : 0; }
int SlgChara_IsPiratesMember(int id) { return IsMember(pirates_member, id) ? 1 : 0; }
int SlgChara_IsKnightsMemberDead() { return AnyMemberDead(knights_member); }
int SlgChara_IsPiratesMemberDead() { return AnyMemberDead(pirates_member); }

// ---- Snapshots -------------------------------------------------------------------------

void SlgChara_MakeBackupData() {
    // Walks all table ids, since saved records are reached through them; ids without a record are
    // skipped, which also meets the precondition of BackupSlot.
    for (int id = 0; id < SLG_CHARA_NUM; id++)
        if (const SCharaData* r = SlgChara_GetCharaData(id)) *BackupSlot(id) = *r;
}

void SlgChara_ReturnRetryData() {
    // A retry puts back the whole record, so experience and parameters gained since the snapshot
    // are lost, unlike in the selective restore below.
    for (int id = 0; id < SLG_CHARA_NUM; id++)
        if (SCharaData* r = SlgChara_GetCharaData(id)) *r = *BackupSlot(id);
}

// A continued battle keeps what was earned in it (experience, parameters,
// uses, points) and takes back what the character was given to fight with.
void SlgChara_ReturnBackupData() {
    for (int id = 0; id < SLG_CHARA_NUM; id++) {
        SCharaData* r = SlgChara_GetCharaData(id);
        if (!r) continue;
        const SCharaData& b = *BackupSlot(id);
        r->wp_lv = b.wp_lv;
        r->model_type = b.model_type;
        r->equip_defense = b.equip_defense;
        std::memcpy(r->equip, b.equip, sizeof r->equip);
        std::memcpy(r->sphere, b.sphere, sizeof r->sphere);
        // The flags include the dead bit 0x200, so together with the three death fields this
        // undoes a death that happened after the snapshot.
        r->flags = b.flags;
        r->dead_type = b.dead_type;
        r->dead_stage = b.dead_stage;
        r->dead_map = b.dead_map;
        r->talk_event_flag = b.talk_event_flag;
        std::memcpy(r->love, b.love, sizeof r->love);
        std::memcpy(r->love_level, b.love_level, sizeof r->love_level);
        std::memcpy(r->skill, b.skill, sizeof r->skill);
        std::memcpy(r->skill_level, b.skill_level, sizeof r->skill_level);
        r->unit_status = b.unit_status;
        // Must stay after the copies, so that it runs on the restored equipment, spheres and
        // skills.
        SlgParam_SetEquipAddParamAll(id);
    }
}

// ---- Growing up -------------------------------------------------------------------------

void SlgChara_GrowUpZav() {
    // The flag makes the hand-over a one-time step. All four records are checked before it is set,
    // so an early return leaves nothing half changed.
    if (gFlagGetValue(GFLAG_GROWN_UP)) return;
    const SCharaDataPre* child_pre = SlgChara_GetDataPre(CHARA_CHILD);
    const SCharaDataPre* adult_pre = SlgChara_GetDataPre(CHARA_ADULT);
    SCharaData* child = SlgChara_GetCharaData(CHARA_CHILD);
    SCharaData* adult = SlgChara_GetCharaData(CHARA_ADULT);
    if (!child_pre || !adult_pre || !child || !adult) return;

    gFlagSetValue(GFLAG_GROWN_UP, 1);
    SlgChara_SetFlag(CHARA_CHILD, CHARA_FLAG_PARTY, 0);
    SlgChara_SetFlag(CHARA_ADULT, CHARA_FLAG_PARTY, 1);
    SlgChara_SetExp(CHARA_ADULT, SlgChara_GetExp(CHARA_CHILD));
    SlgChara_SetWeaponLv(CHARA_ADULT, SlgChara_GetWeaponLv(CHARA_CHILD));
    for (int slot = 0; slot < EQUIP_SLOT_NUM; slot++) {
        // The item id is read before the slot is cleared, as it would be lost otherwise. The older
        // form does not inherit the item; it goes to the sack. Empty slots are skipped.
        const int item = SlgChara_GetEquipItem(CHARA_CHILD, slot);
        if (item <= 0) continue;
        SlgChara_SetEquipItem(CHARA_CHILD, slot, 0);
        SlgItem_AddItemSack(item, 1);
    }
    for (int slot = 0; slot < SPHERE_SLOT_NUM; slot++)
        SlgChara_SetEquipSphereForce(CHARA_ADULT, slot, SlgChara_GetEquipSphere(CHARA_CHILD, slot));
    for (int i = 0; i < LOVE_NUM; i++) {
        for (int j = 0; j < LOVE_NUM; j++) {
            // Raw table ids and direct record access are needed here: the flag is already set, so
            // the affection calls would turn 85 into 1 and read the older form's own bytes.
            // Positions can differ between the two rows, so partners are matched by id, and one
            // missing from the older row is dropped.
            if (adult_pre->love[j].chara_id != child_pre->love[i].chara_id) continue;
            adult->love[j] = child->love[i];
            adult->love_level[j] = child->love_level[i];
            break;
        }
    }
    SlgMenu_EquipAllRemove(CHARA_EQUIP_REMOVED_AT_GROW_UP);
}
