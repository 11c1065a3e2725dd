// Reference-counted lists of the resources effects share by name: textures,
// 2D animations, models, motions, events and bones. Each list is linear and
// doubly linked from a head kept in the control work; the head's `prev` and
// the last node's `next` point to themselves.
#pragma once
#include "zu/zu_types.h"

constexpr int EFCT_DATA_NAME_SIZE = 128;

// Resource kinds, the key that groups the nodes of one kind.
enum : short {
    EFCT_DATA_TYPE_TEX = 1,
    EFCT_DATA_TYPE_ANIM = 2,
    EFCT_DATA_TYPE_MODEL = 3,
    EFCT_DATA_TYPE_MOTION = 4,
    EFCT_DATA_TYPE_EVENT = 5,
    EFCT_DATA_TYPE_BONE = 6,
};

struct EfctDataList {
    EfctDataList* next;
    EfctDataList* prev;
    u32 count;        // references; wide enough never to wrap
    char noDel;       // nonzero: the data does not belong to the list
    short keyNo;      // resource kind
    int darID;        // archive entry of the data, 0 when none
    int modelID;      // models only
    char invalidData; // nonzero: the data is to be looked up again through darID
    char name[EFCT_DATA_NAME_SIZE];
    void* data;
    void* pc;         // code address of the adding code (diagnostics)
};

typedef void (*EfctDataListDestroyFunc)(void* data);
// Called on each node; 0 stops the walk.
typedef int (*EfctDataListCallBackFunc)(EfctDataList* node, void* data);

EfctDataList* EfctDataListCreate();
void EfctDataListDestroy(EfctDataList* data);
void EfctDataListInitTop(EfctDataList* top);
void EfctDataListInitBottom(EfctDataList* bottom);
int EfctDataListCheckTop(EfctDataList* list);
int EfctDataListCheckBottom(EfctDataList* list);
EfctDataList* EfctDataListSearchTop(EfctDataList* node);
EfctDataList* EfctDataListSearchBottom(EfctDataList* top);
// From the given node to the last; null when not found.
EfctDataList* EfctDataListSearchByName(EfctDataList* listTop, const char* name);
EfctDataList* EfctDataListSearchByData(EfctDataList* listTop, const void* data);
// The first node of that key from `node` on, else the last node.
EfctDataList* EfctDataListSearchKeyNoTop(EfctDataList* node, short keyNo);
int EfctDataListGetKeyNoDataNums(EfctDataList* list, short keyNo);
// A new node with count 1 right after `list`.
EfctDataList* EfctDataListAddList(EfctDataList* list, void* data, const char* name, char noDel, short keyNo,
                                  void* pc);
void EfctDataListDelete(EfctDataList* list);
// One more reference to `name`, or a new node after the first node of the key.
EfctDataList* EfctDataListAddData(EfctDataList* top, void* data, const char* name, char noDelete, short keyNo);
// One reference less (by name, or by data when name is null); the data to
// free when the last reference went and the list owns it, else null.
void* EfctDataListDecData(EfctDataList* top, const char* name, void* dataP);
void EfctDataListDestroyAllList(EfctDataList* top, int destroyTop, EfctDataListDestroyFunc dataDestroyFunc);
void EfctDataListRefreshData(EfctDataList* node);
void EfctDataListCallBack(EfctDataList* startList, EfctDataList* endList, EfctDataListCallBackFunc callBack,
                          void* data);

short EfctDataListGetKeyNo(EfctDataList* list);
void* EfctDataListGetPc(EfctDataList* list);
u32 EfctDataListAddCount(EfctDataList* list);
u32 EfctDataListDecCount(EfctDataList* list);
void* EfctDataListGetData(EfctDataList* list);
void EfctDataListSetData(EfctDataList* list, void* data);
void EfctDataListSetName(EfctDataList* list, const char* name);
const char* EfctDataListGetName(EfctDataList* list);
void EfctDataListSetInvalidData(EfctDataList* list, int invalid);
int EfctDataListCheckInvalidData(EfctDataList* list);
void EfctDataListSetDarID(EfctDataList* list, int darID);
int EfctDataListGetDarID(EfctDataList* list);
void EfctDataListSetModelID(EfctDataList* list, int modelID);
int EfctDataListGetModelID(EfctDataList* list);

// The control work's lists, one per kind. Add returns the listed data when
// the name was listed already, else `data`; Load counts a reference and
// returns the data (looked up again through its archive entry), null when
// the name is not listed; Delete returns what the caller must free (never
// anything: the lists do not own these data).
void* EfctBasicControlWorkAddTexData(void* data, const char* name, int darID);
void* EfctBasicControlWorkLoadTexData(const char* name);
void* EfctBasicControlWorkDeleteTexData(void* data, const char* name);
void* EfctBasicControlWorkAddAnimData(void* data, const char* name, int darID);
void* EfctBasicControlWorkLoadAnimData(const char* name);
void* EfctBasicControlWorkLoadAnimDataWithList(const char* name, EfctDataList** listP);
void* EfctBasicControlWorkDeleteAnimData(void* data, const char* name);
void* EfctBasicControlWorkAddModelData(const char* name, int modelID);
void* EfctBasicControlWorkLoadModelData(const char* name, int* modelID);
void* EfctBasicControlWorkDeleteModelData(const char* name);
void* EfctBasicControlWorkAddMotionData(void* data, const char* name, int darID);
void* EfctBasicControlWorkLoadMotionData(const char* name);
void* EfctBasicControlWorkDeleteMotionData(void* data, const char* name);
void* EfctBasicControlWorkAddBoneData(void* data, const char* name, int darID);
void* EfctBasicControlWorkLoadBoneData(const char* name);
void* EfctBasicControlWorkDeleteBoneData(void* data, const char* name);

void EfctBasicControlWorkDeleteAllTexData();
void EfctBasicControlWorkDeleteAllAnimData();
void EfctBasicControlWorkDeleteAllModelData();
void EfctBasicControlWorkDeleteAllBoneData();
void EfctBasicControlWorkDeleteAllMotionData();
void EfctBasicControlWorkInitTexDataList();
void EfctBasicControlWorkInitAnimDataList();
void EfctBasicControlWorkInitModelDataList();
void EfctBasicControlWorkInitMotionDataList();
void EfctBasicControlWorkInitBoneDataList();
void EfctBasicControlWorkInitEventDataList();
EfctDataList* EfctBasicControlWorkGetTexDataListTop();
EfctDataList* EfctBasicControlWorkGetAnimDataListTop();
EfctDataList* EfctBasicControlWorkGetModelDataListTop();
EfctDataList* EfctBasicControlWorkGetMotionDataListTop();
EfctDataList* EfctBasicControlWorkGetBoneDataListTop();
EfctDataList* EfctBasicControlWorkGetEventDataListTop();
EfctDataList* EfctBasicControlWorkGetTexDataListBottom();
EfctDataList* EfctBasicControlWorkGetAnimDataListBottom();
EfctDataList* EfctBasicControlWorkGetModelDataListBottom();
EfctDataList* EfctBasicControlWorkGetMotionDataListBottom();
EfctDataList* EfctBasicControlWorkGetBoneDataListBottom();
EfctDataList* EfctBasicControlWorkGetEventDataListBottom();
