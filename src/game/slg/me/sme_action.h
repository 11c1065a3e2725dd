// The event action contract: unit actions and map actions, the containers
// that play a list of them one after another with controlled overlap, and
// the factory that makes an action from its type and argument records.
#pragma once
#include <list>
#include "src/game/slg/me/sme_exec_data.h"

namespace SME {

enum ARG_TYPE { ARG_INT = 0, ARG_REAL = 1, ARG_POINTER = 2 };
union ActionArgUnion {
    int i;
    float r;
    void* p;
};
struct ActionArgData {
    int type = ARG_INT;
    ActionArgUnion d{};
};

enum ACTION_DATA_CATEGORY { ACTION_DATA_CATEGORY_ERROR = -1, UNIT_ACTION_DATA = 0, MAP_ACTION_DATA = 1 };
enum ACTION_CONTAINER_TYPE { UNIT_ACTION_CONTAINER = 0, MAP_ACTION_CONTAINER = 1 };

constexpr int ACTION_TYPE_NUM = 66;

class ActionData {
public:
    // False: the action is complete already and never runs.
    virtual bool Init(float local_time_, float total_time_) = 0;
    // False: finished.
    virtual bool Run(float local_time_, float total_time_) = 0;
    virtual bool Quit(float local_time_, float total_time_) = 0;
    virtual bool IsCancelable() const { return false; }
    virtual bool Cancel() { return false; }
    virtual bool IsEnd() const = 0;
    // While a waiting action runs its container starts nothing further.
    virtual bool IsNeedWait() const { return true; }
    virtual ActionData& ChangeTimeline(int, int) { return *this; }
    virtual ActionData& ChangeUnitNo(int, int) { return *this; }
    virtual int GetType() const = 0;
    virtual const ActionArgData* Arg(int i) const = 0;
    virtual int GetCategory() const = 0;
    virtual ~ActionData() = default;

    static int Category(int type);
    // Actions live on the engine heap.
    static void* operator new(std::size_t size);
    static void operator delete(void* p);
};

struct InstIsUA_ {
    int inst;
    int is_ua;
};
extern const InstIsUA_ INST_IS_UA_[ACTION_TYPE_NUM];

class UnitActionContainer;

class UnitActionData : public ActionData {
public:
    explicit UnitActionData(UnitActionContainer& c) : r_container(c) {}
    int GetCategory() const override { return UNIT_ACTION_DATA; }
    int GetUnitNo() const;

protected:
    UnitActionContainer& r_container;
};

class MapActionData : public ActionData {
public:
    int GetCategory() const override { return MAP_ACTION_DATA; }
};

template <class T>
T* ActionData_cast(ActionData* a);
template <>
inline UnitActionData* ActionData_cast<UnitActionData>(ActionData* a) {
    return a && a->GetCategory() == UNIT_ACTION_DATA ? static_cast<UnitActionData*>(a) : nullptr;
}
template <>
inline MapActionData* ActionData_cast<MapActionData>(ActionData* a) {
    return a && a->GetCategory() == MAP_ACTION_DATA ? static_cast<MapActionData*>(a) : nullptr;
}

class ActionContainer {
public:
    virtual int GetType() const = 0;
    virtual ActionData* At(int i) = 0;
    virtual const ActionData* At(int i) const = 0;
    virtual int Size() const = 0;
    virtual bool Add(ActionData* a) = 0;
    virtual bool ReplaceAt(int i, ActionData* a) = 0;
    virtual bool Erase(int i) = 0;
    virtual bool Insert(int i, ActionData* a) = 0;
    virtual ~ActionContainer() = default;

    // Back to having started nothing; the actions stay.
    bool Init();
    bool IsEnd() const;
    // One frame; true while the container still has work.
    bool Exec(float local_time_, float total_time_);
    bool IsCancelable() const;
    bool Cancel();

    static void* operator new(std::size_t size);
    static void operator delete(void* p);

    int next = 0;
    int is_initialized = 0;
    std::list<ActionData*, NR::ZuMallocAllocator<ActionData*>> running_list;

protected:
    bool StartNextAction(float local_time_, float total_time_);
};

// The operations of both containers over their own family of actions.
template <class T, int KIND>
class ActionContainerOf : public ActionContainer {
public:
    ~ActionContainerOf() override;
    int GetType() const override { return KIND; }
    ActionData* At(int i) override { return i < 0 || i >= Size() ? nullptr : actions[i]; }
    const ActionData* At(int i) const override { return i < 0 || i >= Size() ? nullptr : actions[i]; }
    int Size() const override { return static_cast<int>(actions.size()); }
    bool Add(ActionData* a) override;
    bool ReplaceAt(int i, ActionData* a) override;
    bool Erase(int i) override;
    bool Insert(int i, ActionData* a) override;

    HeapVector<T*> actions;
};

class UnitActionContainer : public ActionContainerOf<UnitActionData, UNIT_ACTION_CONTAINER> {
public:
    explicit UnitActionContainer(int unit_no_ = 0) : unit_no(unit_no_) {}
    int unit_no;
};
class MapActionContainer : public ActionContainerOf<MapActionData, MAP_ACTION_CONTAINER> {};

typedef ActionData* (*CreateFuncType_)(ActionContainer* p_container_, const ActionArgData* argv_);
extern const CreateFuncType_ CREATE_FUNCS_[ACTION_TYPE_NUM];
int ActionGetTypeSize();
// Null for a type outside the table or arguments the action refuses; the
// caller adds the action to its container.
ActionData* ActionCreate(int type, ActionContainer* p_container_, const ActionArgData* argv_);

struct ActionCommon {
    // The battle unit bound to event unit unit_no_, -1 when none.
    static int GetGameUnitNo(int unit_no_);
    static float GetMapHeight(float x_, float z_);
    static int GetSPMotionDarID(int model_id_, int motion_name_id_);
};

}  // namespace SME
