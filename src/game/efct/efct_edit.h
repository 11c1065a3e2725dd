// Effect editing support: per-type lists of named init data, descriptor ids
// and flag descriptions, and descriptions of instructions with a printer
// that renders an instruction with its operand values. The game itself only
// clears the init-data lists when the control work is destroyed; the rest
// serves the authoring tools.
#pragma once
#include "src/game/efct/efct_init_data_list.h"
#include "zu/zu_types.h"

union EfctTag;


// Lists: one per type id (0 to 65) and one per id of the second numbering
// (2047 to 2112), 132 in all.
constexpr int EFCT_INIT_DATA_LIST_NUMS = 132;

struct EfctFlagData {
    const char* name;
    const char* help;
    int memberNums;
    const int* definedFlg;
    const char* const* flagName;
    const char* const* defineHelp;
    const char* accessMode;
};

// Operand types of an instruction description.
enum {
    EFCT_TAG_NONE = 0,
    EFCT_TAG_INST = 1,
    EFCT_TAG_UINT = 2,
    EFCT_TAG_INT = 3,
    EFCT_TAG_FLOAT = 4,
    EFCT_TAG_HEX = 5,
    EFCT_TAG_BOOL = 6,
    EFCT_TAG_HEADER_FLG = 7,
    EFCT_TAG_CHILD_NO = 8,
    EFCT_TAG_CHILD_HEADER_FLG = 9,
    EFCT_TAG_TARGET_TYPE = 10,
    EFCT_TAG_CAMERA_TARGET_TYPE = 11,
    EFCT_TAG_CHARA_POS_TYPE = 12,
    EFCT_TAG_CHARA_NO_TYPE = 13,
    EFCT_TAG_SD_CALL_NO = 14,
    EFCT_TAG_COLOR_TYPE = 15,
    EFCT_TAG_BTL_MOTION_TYPE = 16,
    EFCT_TAG_BASHI_MARK_TYPE = 17,
    EFCT_TAG_ADD_DAMAGE_TYPE = 18,
    EFCT_TAG_BTL_CHARA_ID_TYPE = 19,
    EFCT_TAG_QUAKE_TYPE = 20,
    EFCT_TAG_COMMON_VOICE_TYPE = 21,
};

// Kinds of instruction, for grouping in the tools.
enum {
    EFCT_INST_TYPE_CONTROL = 0,
    EFCT_INST_TYPE_WAIT = 1,
    EFCT_INST_TYPE_POSITION = 2,
    EFCT_INST_TYPE_SYSTEM = 3,
    EFCT_INST_TYPE_CAMERA = 4,
    EFCT_INST_TYPE_SOUND = 5,
    EFCT_INST_TYPE_EFFECT = 6,
    EFCT_INST_TYPE_EASY_WAY = 7,
    EFCT_INST_TYPE_BATTLE_SYSTEM = 8,
    EFCT_INST_TYPE_HIDE = 255,
};

struct EfctPartsInst {
    const char* name;
    const char* dispStr;
    const char* help;
    int memberNums;
    const char* inst;                 // one operand type per operand
    const char* const* memberHelp;
    const u32* instDefaultValue;
    u32 instTag;                      // the instruction head
    void (*func)();
    u8 instType;
    u8 cPad[3];
};

struct EfctPartsInstData {
    const char* name;
    int instNums;
    EfctPartsInst* const* instTable;
};

// The list index of a type id: the id below 66, id - 2047 + 66 for the
// second numbering; -1 for ids that name no list.
int EfctControlWorkGetInitDataListIndex(int id);
EfctInitDataList* efctControlWorkAddEfctInitDataListMain(int id, EfctInitDataList* list);
void EfctControlWorkDelleteEfctInitDataList(int index);
void EfctControlWorkAllClearEfctInitDataList();
EfctInitDataList* EfctControlWorkGetEfctInitDataListTop(int id);
int EfctControlWorkGetEfctInitDataListNums(int id);
EfctInitDataList* EfctControlWorkGetEfctInitDataList(int id, int no);
EfctInitDataList* EfctControlWorkSearchEfctInitDataList(int id, const char* name);
EfctInitDataList* EfctControlWorkSearchAllEfctInitDataList(const char* name);

void EfctControlWorkSetEpmID(int id, int epmID);
void EfctControlWorkSetFlagData(int id, EfctFlagData* data);
EfctFlagData* EfctControlWorkGetFlagData(int id);

const char* EfctPartsInstDataGetDataName(const EfctPartsInstData* data);
int EfctPartsInstDataGetInstNums(const EfctPartsInstData* data);
EfctPartsInst* EfctPartsInstDataGetInstData(const EfctPartsInstData* data, int no);
const char* EfctPartsInstGetInstStr(const EfctPartsInst* inst);
const char* EfctPartsInstGetHelpStr(const EfctPartsInst* inst);
int EfctPartsInstGetMemNums(const EfctPartsInst* inst);
int EfctPartsInstGetMemType(const EfctPartsInst* inst, int no);
const char* EfctPartsInstGetMemHelp(const EfctPartsInst* inst, int no);

// The room a printed instruction line may take, its closing NUL included.
// A longer list is cut after the last operand that fits whole, and still
// closed with ")".
constexpr int EFCT_PARTS_INST_LINE_MAX = 512;
// The operand list "(v,v,...)" of the instruction whose operands start at
// tag, written into buffer, which holds EFCT_PARTS_INST_LINE_MAX bytes (left
// as it is when the description has no operand types); returns buffer.
char* EfctPartsInstDataPrint(const EfctPartsInst* epInst, const EfctTag* tag, char* buffer);
// The instruction's name and operands as one screen line, in the same room.
int EfctPartsInstRender(const EfctPartsInst* epInst, const EfctTag* tag, int highLight);
