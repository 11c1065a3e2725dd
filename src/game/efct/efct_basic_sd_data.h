// The effect-sound list: one archive entry of records, each naming the sound
// effect call numbers of one effect sound, how one of them is chosen at each
// start, its volumes and the music ducking it asks for; and the magic sound
// lists, one entry per magic, naming the effect sounds a spell uses.
#pragma once
#include "zu/zu_types.h"

// The list's archive entry with the battle-mode option set, and without.
constexpr u_int EFCT_SD_LIST_DAR_ID = 52292;
constexpr u_int EFCT_SD_LIST_DAR_ID_NO_SLG = 53145;

// The list's head; offsets are bytes from the start of the entry.
struct EfctBasicSoundDataHeader {
    s32 efctSDCallNums;
    s32 soundDataTableTop;
    s32 callNoTableTop;
    s32 volumeTableTop;
    s32 soundDataTableSize;
    s32 volumeTimeTableTop;
    s32 volume2TableTop;
    s32 reserve[5];
};
static_assert(sizeof(EfctBasicSoundDataHeader) == 48);

// One record. Table offsets count from their table's base in the head;
// callIndex and flg are written at run time in the loaded entry.
struct EfctBasicSoundBinData {
    s32 sdType;            // 1 to 7
    s32 callNoTableType;   // selection mode 0 to 5
    s32 callNoNums;        // entries of each of the record's tables
    s32 callNoTable;
    s32 volumeTable;
    u16 callIndex;   // the entry selected last
    u16 flg;         // EFCT_SD_BIN_PREPARED
    s32 bgmVolume;   // music volume while it plays, 0 to 127; 255 leaves the music alone
    float bgmFadeOutTime, bgmFadedTime, bgmFadeInTime;
    s32 volumeTimeTable;   // seconds after the start when volume2 applies; 0 none
    s32 volume2Table;
    s32 reserve[4];
};
static_assert(sizeof(EfctBasicSoundBinData) == 64);

enum : u16 { EFCT_SD_BIN_PREPARED = 1 };
// Music volume that means "no ducking".
constexpr int EFCT_SD_BGM_NO_CONTROL = 255;

// The view of one record that a lookup fills: the record's fields with its
// tables as pointers into the entry.
struct EfctBasicSoundData {
    int sdType;
    int callNoTableType;
    int callNoNums;
    const s32* callNoTable;
    const s32* volumeTable;
    EfctBasicSoundBinData* binData;
    int bgmVolume;
    float bgmFadeOutTime, bgmFadedTime, bgmFadeInTime;
    const float* volumeTimeTable;
    const s32* volume2Table;
    int reserve[4];
};

// The list entry, by the battle-mode option; null when it is not loaded.
EfctBasicSoundDataHeader* efctBasicSDGetEfctSDList();
// Fills the view of record efctSDNo and selects its next entry: 1, or 0 for
// a missing list, a number outside the list, or a record whose fields or
// tables do not lie inside the entry (nothing is selected then).
int EfctBasicSDDataGetEfctBasicSoundData(EfctBasicSoundData* sdData, int efctSDNo);
// Selects the record's next entry by its mode, stores it in the record and
// returns it; always an entry of the record's tables.
int EfctBasicSDDataGetNextIndex(EfctBasicSoundData* sdData);
// The selected entry of each table (0 without a record).
int EfctBasicSDDataGetCurrentCallNo(const EfctBasicSoundData* sdData);
int EfctBasicSDDataGetCurrentVolume(const EfctBasicSoundData* sdData);   // 0 to 127
float EfctBasicSDDataGetCurrentVolumeTime(const EfctBasicSoundData* sdData);
int EfctBasicSDDataGetCurrentVolume2(const EfctBasicSoundData* sdData);
// The record's run-time flags masked by flag; 0 without a record.
int EfctBasicSDDataCheckBinDataFlg(const EfctBasicSoundData* sdData, int flag);
void EfctBasicSDDataSetBinDataFlg(EfctBasicSoundData* sdData, int flag, int on);
// Whether rec is still a record inside the loaded list (a record kept since
// a lookup may have been released with its entry).
int EfctBasicSDDataCheckBinData(const EfctBasicSoundBinData* rec);

// A magic's sound list: a count, then the offset from the list's start of
// its effect-sound numbers. It must be a registered archive entry.
struct EfctMagicSoundList {
    s32 callNums;
    s32 efctSDCallNoTableTop;
};
// Entry i of the list; -1 for a null list, i outside it, or a table that
// does not lie inside the list's entry.
int EfctMagicSoundListGetEfctCallNo(const EfctMagicSoundList* list, int i);
// The list's count; 0 for a null list, one that is not an archive entry, or
// one whose table does not lie wholly inside its entry.
int EfctMagicSoundListGetCallNums(const EfctMagicSoundList* list);
