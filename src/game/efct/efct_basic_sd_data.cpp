/*
 * Finds an effect sound's record in the loaded archive entry, checks its offsets against the
 * entry's size before turning them into pointers, and picks which of its call numbers is next. A
 * lookup fills the caller's view and moves the selection on in the same step; the getters for the
 * current values then read the tables at that selection. The selection and the flags are stored in
 * the loaded record itself, so views of one record share them. A view holds pointers into the
 * entry and must not outlive it.
 */
#include "src/game/efct/efct_basic_sd_data.h"

#include "src/game/efct/efct_global.h"
#include "src/game/g_flag.h"
#include "src/game/g_option.h"
#include "src/game/mc/g_setting.h"
#include "src/game/slg/sys/slg_savedata.h"
#include "src/sys/s_dar.h"
#include "src/sys/s_main.h"

namespace {

// Story flag that switches modes 4 and 5 to their second set of entries.
constexpr u_int FLAG_SD_SECOND_SET = 2053;

enum {
    SD_SELECT_RANDOM = 0,
    SD_SELECT_IN_TURN = 1,
    SD_SELECT_VOICE = 2,
    SD_SELECT_UNISON = 3,
    SD_SELECT_FLAG = 4,
    SD_SELECT_FLAG_UNISON = 5,
};

// The list's address and its size are both asked for by this number, so the bounds are tested
// against the entry the pointer came from.
u_int list_dar_id() { return gOptionGetSimulationMode() ? EFCT_SD_LIST_DAR_ID : EFCT_SD_LIST_DAR_ID_NO_SLG; }

// The start of `bytes` bytes at `base` + `offset` inside an entry of `size`
// bytes, 4-aligned; null when they do not lie inside it.
const u8* in_entry(const void* entry, u_int size, long long base, long long offset, long long bytes) {
    // The sums are made in 64 bits, so large 32-bit offsets cannot wrap back into range. With base
    // 48, offset 64 and 64 bytes, the end is 176, which passes for an entry of 176 bytes and fails
    // for one of 175.
    const long long at = base + offset;
    if (at < 0 || (at & 3) || bytes < 0 || at + bytes > static_cast<long long>(size)) return nullptr;
    return static_cast<const u8*>(entry) + at;
}

// Record n with its four tables checked against the entry; null when any of
// them does not lie inside it or the record names no entries.
EfctBasicSoundBinData* checked_record(EfctBasicSoundDataHeader* list, u_int size, int n) {
    // The size is tested before the count is read, since an entry shorter than the head may not
    // hold the fields used next.
    if (!list || size < sizeof(EfctBasicSoundDataHeader) || n < 0 || n >= list->efctSDCallNums) return nullptr;
    auto* rec = reinterpret_cast<EfctBasicSoundBinData*>(const_cast<u8*>(
        in_entry(list, size, list->soundDataTableTop, static_cast<long long>(n) * list->soundDataTableSize,
                 sizeof(EfctBasicSoundBinData))));
    // A count of at least 1 lets later code fall back to entry 0.
    if (!rec || rec->callNoNums < 1) return nullptr;
    // One byte length serves the four tables, as s32 and float entries are both 4 bytes long.
    const long long bytes = static_cast<long long>(rec->callNoNums) * 4;
    if (!in_entry(list, size, list->callNoTableTop, rec->callNoTable, bytes) ||
        !in_entry(list, size, list->volumeTableTop, rec->volumeTable, bytes) ||
        !in_entry(list, size, list->volumeTimeTableTop, rec->volumeTimeTable, bytes) ||
        !in_entry(list, size, list->volume2TableTop, rec->volume2Table, bytes))
        return nullptr;
    return rec;
}

// A table of a checked record: its base and offset summed before they move
// the pointer, as either alone may point outside the entry.
template <typename T>
const T* table_at(const EfctBasicSoundDataHeader* list, s32 base, s32 offset) {
    return reinterpret_cast<const T*>(reinterpret_cast<const u8*>(list) + (static_cast<long long>(base) + offset));
}

// The record's selected entry, 0 when the stored one is outside its tables.
int current(const EfctBasicSoundData* sdData) {
    // The stored index is unsigned, so testing the upper bound is enough.
    const int i = sdData->binData->callIndex;
    return i < sdData->callNoNums ? i : 0;
}

bool has_record(const EfctBasicSoundData* sdData) { return sdData && sdData->binData && sdData->callNoNums > 0; }

// Entry by the unison level: level 2 -> 1, 3 -> 2, others 0.
int by_unison_level(int base) {
    switch (EfctBasicControlWorkGetUnisonLevel()) {
        case 2:
            return base + 1;
        case 3:
            return base + 2;
        default:
            return base;
    }
}

}  // namespace

EfctBasicSoundDataHeader* efctBasicSDGetEfctSDList() {
    return static_cast<EfctBasicSoundDataHeader*>(DarDataAddress(list_dar_id()));
}

int EfctBasicSDDataGetEfctBasicSoundData(EfctBasicSoundData* sdData, int efctSDNo) {
    if (!sdData) return 0;
    EfctBasicSoundDataHeader* list = efctBasicSDGetEfctSDList();
    // Nothing in sdData is written before the record passes, so a failed lookup leaves the
    // caller's view as it was.
    EfctBasicSoundBinData* rec = checked_record(list, DarDataSize(list_dar_id()), efctSDNo);
    if (!rec) return 0;
    sdData->sdType = rec->sdType;
    sdData->callNoTableType = rec->callNoTableType;
    sdData->callNoNums = rec->callNoNums;
    sdData->callNoTable = table_at<s32>(list, list->callNoTableTop, rec->callNoTable);
    sdData->volumeTable = table_at<s32>(list, list->volumeTableTop, rec->volumeTable);
    sdData->binData = rec;
    sdData->bgmVolume = rec->bgmVolume;
    sdData->bgmFadeOutTime = rec->bgmFadeOutTime;
    sdData->bgmFadedTime = rec->bgmFadedTime;
    sdData->bgmFadeInTime = rec->bgmFadeInTime;
    sdData->volumeTimeTable = table_at<float>(list, list->volumeTimeTableTop, rec->volumeTimeTable);
    sdData->volume2Table = table_at<s32>(list, list->volume2TableTop, rec->volume2Table);
    // Selecting comes last because it reads the count, mode and record just stored in the view.
    EfctBasicSDDataGetNextIndex(sdData);
    return 1;
}

int EfctBasicSDDataGetNextIndex(EfctBasicSoundData* sdData) {
    if (!has_record(sdData)) return 0;
    const int nums = sdData->callNoNums;
    int index = sdData->binData->callIndex;
    // A single entry is settled here; the random mode below could not draw a different one and
    // would loop for ever.
    if (nums < 2) {
        index = 0;
    } else {
        switch (sdData->callNoTableType) {
            case SD_SELECT_RANDOM: {
                const int last = index;
                // Draws again until the entry differs from the last one: after entry 1, a draw of
                // 1 is thrown away.
                do index = Rand(nums);
                while (index == last);
                break;
            }
            case SD_SELECT_IN_TURN:
                // With three entries the order is 0, 1, 2, 0.
                index = (index + 1) % nums;
                break;
            case SD_SELECT_VOICE: {
                const int voice =
                    gOptionGetSimulationMode() ? SlgMcGetVellShuVoiceType() : GSettingGetSoundPlayerVoiceType();
                // Voice types 1 and 2 name their entries directly; other values share entry 0.
                index = voice == 1 || voice == 2 ? voice : 0;
                break;
            }
            case SD_SELECT_UNISON:
                index = by_unison_level(0);
                break;
            case SD_SELECT_FLAG:
                index = gFlagGetValue(FLAG_SD_SECOND_SET) ? 1 : 0;
                break;
            case SD_SELECT_FLAG_UNISON:
                // Entries 0 to 2 serve the clear flag and 3 to 5 the set one: flag set at level 3
                // gives 3 + 2 = 5, which a record of four entries turns into 0 below.
                index = by_unison_level(gFlagGetValue(FLAG_SD_SECOND_SET) ? 3 : 0);
                break;
            // An unknown mode stays on the stored entry.
            default:
                break;
        }
    }
    // Every mode keeps to the record's tables: the voice type and the levels
    // may name entries a short record does not have.
    if (index >= nums) index = 0;
    sdData->binData->callIndex = static_cast<u16>(index);
    return index;
}

int EfctBasicSDDataGetCurrentCallNo(const EfctBasicSoundData* sdData) {
    return has_record(sdData) ? sdData->callNoTable[current(sdData)] : 0;
}

int EfctBasicSDDataGetCurrentVolume(const EfctBasicSoundData* sdData) {
    if (!has_record(sdData)) return 0;
    const int v = sdData->volumeTable[current(sdData)];
    // A stored -5 gives 0 and a stored 200 gives 127.
    return v < 0 ? 0 : v > 127 ? 127 : v;
}

float EfctBasicSDDataGetCurrentVolumeTime(const EfctBasicSoundData* sdData) {
    return has_record(sdData) ? sdData->volumeTimeTable[current(sdData)] : 0.0f;
}

int EfctBasicSDDataGetCurrentVolume2(const EfctBasicSoundData* sdData) {
    return has_record(sdData) ? sdData->volume2Table[current(sdData)] : 0;
}

int EfctBasicSDDataCheckBinDataFlg(const EfctBasicSoundData* sdData, int flag) {
    // Returns the masked bits themselves, so test the result for nonzero and not for 1.
    return sdData && sdData->binData ? sdData->binData->flg & flag : 0;
}

void EfctBasicSDDataSetBinDataFlg(EfctBasicSoundData* sdData, int flag, int on) {
    if (!sdData || !sdData->binData) return;
    if (on)
        sdData->binData->flg = static_cast<u16>(sdData->binData->flg | flag);
    else
        sdData->binData->flg = static_cast<u16>(sdData->binData->flg & ~flag);
}

int EfctBasicSDDataCheckBinData(const EfctBasicSoundBinData* rec) {
    const auto* list = reinterpret_cast<const u8*>(efctBasicSDGetEfctSDList());
    if (!list || !rec) return 0;
    const auto* at = reinterpret_cast<const u8*>(rec);
    const u_int size = DarDataSize(list_dar_id());
    // Only addresses are compared and rec is not read, so a pointer kept past its entry's release
    // can be passed in.
    return at >= list && at + sizeof(EfctBasicSoundBinData) <= list + size ? 1 : 0;
}

int EfctMagicSoundListGetCallNums(const EfctMagicSoundList* list) {
    if (!list) return 0;
    const u_int size = DarDataSizeAt(list);
    if (size < sizeof(EfctMagicSoundList) || list->callNums <= 0) return 0;
    return in_entry(list, size, list->efctSDCallNoTableTop, 0, static_cast<long long>(list->callNums) * 4) ? list->callNums : 0;
}

int EfctMagicSoundListGetEfctCallNo(const EfctMagicSoundList* list, int i) {
    // The count call repeats the bounds test, and its 0 for a bad list makes any i fail before the
    // table pointer is formed.
    if (i < 0 || i >= EfctMagicSoundListGetCallNums(list)) return -1;
    const auto* calls = reinterpret_cast<const s32*>(reinterpret_cast<const u8*>(list) + list->efctSDCallNoTableTop);
    return calls[i];
}
