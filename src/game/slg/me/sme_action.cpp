/*
 * Plays event actions in list order and owns them. ActionCreate builds an action from its type,
 * and Add hands it to a container, which deletes it in the end. Exec is called once a frame: it
 * runs what is in running_list, calls Quit on what has finished, and starts further actions as
 * long as no waiting action is still running. The next index marks the first action not yet
 * started, and running_list only borrows pointers from the container's actions.
 */
#include "src/game/slg/me/sme_action.h"

#include "src/game/slg/me/sme_engine.h"
#include "src/game/slg/slg_grid.h"
#include "zu/libc/zu_libc.h"
#include "zu/sys/zu_memory.h"

namespace SME {

// Opcode and family of every action type, in opcode order.
const InstIsUA_ INST_IS_UA_[ACTION_TYPE_NUM] = {
    {7, 1},  {8, 1},  {9, 1},  {10, 1}, {11, 1}, {12, 1}, {13, 1}, {14, 0}, {15, 0}, {16, 0}, {17, 0},
    {18, 1}, {19, 0}, {20, 1}, {21, 1}, {22, 1}, {23, 1}, {24, 1}, {25, 1}, {26, 1}, {27, 1}, {28, 1},
    {29, 0}, {30, 0}, {31, 0}, {32, 0}, {33, 0}, {34, 0}, {35, 0}, {36, 0}, {37, 1}, {38, 1}, {39, 1},
    {40, 1}, {41, 1}, {42, 1}, {43, 1}, {44, 1}, {45, 1}, {46, 1}, {47, 0}, {48, 0}, {49, 0}, {50, 0},
    {51, 0}, {52, 0}, {53, 1}, {54, 0}, {55, 0}, {56, 1}, {57, 1}, {58, 1}, {59, 1}, {60, 0}, {61, 0},
    {62, 0}, {63, 0}, {64, 0}, {65, 0}, {66, 0}, {67, 0}, {68, 0}, {69, 0}, {70, 0}, {71, 0}, {72, 1},
};

int ActionData::Category(int type) {
    // As unsigned, a negative type becomes a huge value, so one comparison refuses both ends.
    if (static_cast<unsigned int>(type) >= static_cast<unsigned int>(ACTION_TYPE_NUM)) return ACTION_DATA_CATEGORY_ERROR;
    // Opcodes start at 7, so type 16 matches opcode 23, a unit action, and type 7 matches opcode
    // 14, a map action.
    for (const InstIsUA_& e : INST_IS_UA_)
        if (e.inst - 7 == type) return e.is_ua ? UNIT_ACTION_DATA : MAP_ACTION_DATA;
    return ACTION_DATA_CATEGORY_ERROR;
}

void* ActionData::operator new(std::size_t size) { return NR::ZuMallocAlloc::allocate(size); }
// The virtual destructor makes a delete through a base pointer end up here, so memory goes back to
// the allocator it came from.
void ActionData::operator delete(void* p) { NR::ZuMallocAlloc::deallocate(p); }
void* ActionContainer::operator new(std::size_t size) { return NR::ZuMallocAlloc::allocate(size); }
void ActionContainer::operator delete(void* p) { NR::ZuMallocAlloc::deallocate(p); }

int UnitActionData::GetUnitNo() const { return r_container.unit_no; }

bool ActionContainer::Init() {
    next = 0;
    is_initialized = 0;
    // Actions still running are dropped without Quit or Cancel. They stay in the container's list
    // and can be played again.
    running_list.clear();
    return true;
}

bool ActionContainer::StartNextAction(float local_time_, float total_time_) {
    for (;;) {
        ActionData* a = At(next);
        if (!a) return false;
        // Advanced before Init, so a refused action is not tried twice. If the first action
        // refuses and the second accepts, next goes from 0 to 2 in one call.
        ++next;
        if (a->Init(local_time_, total_time_)) {
            running_list.push_back(a);
            return true;
        }
    }
}

bool ActionContainer::Exec(float local_time_, float total_time_) {
    if (!is_initialized) {
        StartNextAction(local_time_, total_time_);
        is_initialized = 1;
    }
    // Once set, this holds for the rest of the frame, so one waiting action anywhere in the list
    // blocks new starts.
    bool wait = false;
    // A std::list keeps its other iterators valid through the erase and push_back made during this
    // loop.
    auto it = running_list.begin();
    while (it != running_list.end()) {
        ActionData* a = *it;
        // IsEnd is asked first, so an action completed in its Init goes to Quit without a Run. A
        // row of such actions is played through in a single frame.
        if (!a->IsEnd() && a->Run(local_time_, total_time_)) {
            if (a->IsNeedWait()) wait = true;
            ++it;
        } else {
            a->Quit(local_time_, total_time_);
            it = running_list.erase(it);
        }
        // A new action starts in the frame the last waiting one ends, and gets
        // its first Run at once.
        if (!wait && it == running_list.end() && StartNextAction(local_time_, total_time_))
            it = std::prev(running_list.end());
    }
    return !IsEnd();
}

bool ActionContainer::IsEnd() const {
    if (Size() < 1) return true;
    // Having started nothing yet, or still running something, means not over. After that, a null
    // At(next) shows that the whole list has been used.
    if (next < 1 || !running_list.empty()) return false;
    return At(next) == nullptr;
}

bool ActionContainer::IsCancelable() const {
    if (IsEnd()) return true;
    for (const ActionData* a : running_list)
        if (a && !a->IsCancelable()) return false;
    return true;
}

bool ActionContainer::Cancel() {
    if (IsEnd()) return true;
    bool all = true;
    // Each running action is asked even after one has refused. The list and next are left alone,
    // and the next Exec removes those that have ended.
    for (ActionData* a : running_list)
        if (a && !a->Cancel()) all = false;
    return all;
}

template <class T, int KIND>
ActionContainerOf<T, KIND>::~ActionContainerOf() {
    while (!actions.empty()) {
        delete actions.back();
        actions.pop_back();
    }
}

template <class T, int KIND>
bool ActionContainerOf<T, KIND>::Add(ActionData* a) {
    T* t = ActionData_cast<T>(a);
    // On false the caller still owns the action; on true the container does.
    if (!t) return false;
    actions.push_back(t);
    return true;
}

template <class T, int KIND>
bool ActionContainerOf<T, KIND>::ReplaceAt(int i, ActionData* a) {
    T* t = ActionData_cast<T>(a);
    // All checks come before the delete, so a refused call leaves the old action in place.
    if (i < 0 || i >= Size() || !t) return false;
    delete actions[i];
    actions[i] = t;
    return true;
}

template <class T, int KIND>
bool ActionContainerOf<T, KIND>::Erase(int i) {
    if (i < 0 || i >= Size()) return false;
    delete actions[i];
    actions.erase(actions.begin() + i);
    return true;
}

template <class T, int KIND>
bool ActionContainerOf<T, KIND>::Insert(int i, ActionData* a) {
    zulibc::printf("idx_ = %d, p_data_ = %p, size = %d\n", i, static_cast<void*>(a), Size());
    T* t = ActionData_cast<T>(a);
    // An index equal to Size() is refused, so with 3 actions 0 to 2 are accepted, and appending is
    // left to Add.
    if (!t || i < 0 || i >= Size()) return false;
    actions.insert(actions.begin() + i, t);
    return true;
}

// The member templates are defined in this source file, so each family must be instantiated here
// for other files to link.
template class ActionContainerOf<UnitActionData, UNIT_ACTION_CONTAINER>;
template class ActionContainerOf<MapActionData, MAP_ACTION_CONTAINER>;

int ActionGetTypeSize() { return ACTION_TYPE_NUM; }

ActionData* ActionCreate(int type, ActionContainer* p_container_, const ActionArgData* argv_) {
    if (static_cast<unsigned int>(type) >= static_cast<unsigned int>(ACTION_TYPE_NUM)) return nullptr;
    return CREATE_FUNCS_[type](p_container_, argv_);
}

int ActionCommon::GetGameUnitNo(int unit_no_) {
    Engine* e = Engine::GetInstance();
    // An event unit number is an index into unit_init_data. Without an engine, its data or a
    // matching entry the result is -1, which callers test for.
    if (!e || !e->GetData() || unit_no_ < 0) return -1;
    const ExecData* d = e->GetData();
    if (unit_no_ >= static_cast<int>(d->unit_init_data.size())) return -1;
    return d->unit_init_data[unit_no_].game_unit_no;
}

float ActionCommon::GetMapHeight(float x_, float z_) {
    zuFVec pos{};
    pos.x = x_;
    pos.z = z_;
    // Only x and z are filled in; y stays 0 from the initialiser.
    return SlgGrid_GetHeightFromPos(&pos);
}

// Drops the low 8 bits of the motion name id, so 0x0512 gives 5. The model id plays no part.
int ActionCommon::GetSPMotionDarID(int, int motion_name_id_) { return motion_name_id_ >> 8; }

}  // namespace SME
