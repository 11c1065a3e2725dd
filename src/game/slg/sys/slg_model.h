// Battle models: the battle model table (archive entry 52237) naming the data
// entries and the kind of each model id, the counted loads of the models'
// files, the scene characters built from them and the extra drawing
// callbacks run after such a character is drawn.
#pragma once
#include <array>

#include "src/map3d/m3_sc.h"
#include "zu/zu_types.h"

constexpr u32 SLG_MODELDATA_ID = 52237;
constexpr int SLG_MODEL_TABLE_NUM = 316;      // model ids 0..315
constexpr int SLG_MODEL_FILE_BASE = 453;      // data id of model i is 453 + i
constexpr int SLG_MODEL_DATA_TYPE_MAX = 112;  // data kinds 0..111

enum {   // data kinds of a model row
    SLG_MODEL_DATA_MODEL = 0,
    SLG_MODEL_DATA_CLOTH = 1,
    SLG_MODEL_DATA_EYE = 2,
    SLG_MODEL_DATA_OBJ_LOOP = 4,   // map objects: the looped animation
    SLG_MODEL_DATA_OBJ_FIRST = 5,  // map objects: 5..9 the random ones
    SLG_MODEL_DATA_OBJ_LAST = 9,
};

enum {   // model types of the table's type column
    SLG_MODEL_TYPE_CHARA = 0,
    SLG_MODEL_TYPE_MAPOBJ = 1,
    SLG_MODEL_TYPE_CHARA2 = 7,
};

struct _SLG_MODELDATA_HEADER {
    s16 version;        // 0, else the table is not used
    s16 model_num;      // highest valid model id
    s16 data_num;       // data-id columns per row
    s16 add_data_num;   // further columns per row; the first is the model type
    s32 ipad[2];
    u8 ipad2[16];
};
typedef _SLG_MODELDATA_HEADER SLG_MODELDATA_HEADER;
static_assert(sizeof(SLG_MODELDATA_HEADER) == 32);

// One row of the compiled model file table.
struct MODEL_TABLE {
    u16 model_id;
    u16 file_id;   // data id of the model's archive, 0 none
    u16 face;
    const char* name;
};
// Row i: model id i, data id 453 + i (row 0 all zero).
extern const std::array<MODEL_TABLE, SLG_MODEL_TABLE_NUM> model_file_table;

typedef void (*gSlgModelPostDrawCBFunc)(SubCharacter* scp, void* work);
typedef void (*gSlgModelPostDrawWorkDestrucerCBFunc)(SubCharacter* scp, void* work);

constexpr int SLG_MODEL_POSTDRAW_NUM = 79;
constexpr int SLG_MODEL_POSTDRAW_LEVEL = 3;

struct slgModelPostDraw {
    SubCharacter* scp;   // null: free record
    SCFunc systemPostDrawFunc;
    gSlgModelPostDrawCBFunc drawFunc[SLG_MODEL_POSTDRAW_LEVEL];
    gSlgModelPostDrawWorkDestrucerCBFunc destructer[SLG_MODEL_POSTDRAW_LEVEL];
    void* drawFuncWork[SLG_MODEL_POSTDRAW_LEVEL];
};

void gSlgModelInit();
void gSlgModelQuit();

// Table look-ups: 0 (or -1 for the size) for an invalid model id.
u16 gSlgModelGetDataID(int model_id, int data_type);
int gSlgModelGetModelType(int model_id);
int gSlgModelGetDataSize(int model_id);
// 1 valid: the table is loaded and usable and 1 <= model_id <= model_num.
int gSlgModelIsValidID(int model_id);

// Counted loads: the first load queues the model's archive (into `address`,
// anywhere when null) and answers 1; gSlgModelFree answers 1 once the model
// is no longer referenced.
int gSlgModelLoad(int model_id, void* address);
int gSlgModelFree(int model_id);
// Loads not yet freed of a model id (0 outside the table).
int gSlgModelGetLoadCount(int model_id);

SubCharacter* gSlgModelCreate(int model_id, int radius, SCFunc func);
void gSlgModelDelete(SubCharacter* scp);

// Per-frame functions of animated map objects.
void MapObjUpdate_Random(SubCharacter* scp);
void MapObjUpdate_Rotate(SubCharacter* scp);

// Extra drawing after a scene character is drawn, at levels 0..2.
void gSlgModelSetPostDrawFunc(SubCharacter* scp, int level, gSlgModelPostDrawCBFunc drawFunc,
                              gSlgModelPostDrawWorkDestrucerCBFunc drawWorkDestructer, void* drawWork);
void gSlgModelResetPostDrawFunc(SubCharacter* scp, int level);
void gSlgModelPostDrawWorkDelete(SubCharacter* scp);
void gSlgModelPostDrawWorkClear();
void gSlgModelPostDrawFunc(SubCharacter* scp);
// Records in use.
int gSlgModelGetPostDrawNums();
