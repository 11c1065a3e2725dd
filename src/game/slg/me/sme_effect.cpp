/*
 * Keeps one shared Effect that records, per script handle, the slots of the event effects started
 * under it. Create makes it and selects the event's effect table, Insert adds slots, Run drops the
 * ended ones on each engine pass, and the destructor stops the rest and frees the shared place for
 * a new instance.
 */
#include "src/game/slg/me/sme_effect.h"

#include <new>
#include "src/game/efct/slg/slg_efct.h"

namespace SME {

namespace {
struct SmeEffectWork {
    Effect* instance;
};
SmeEffectWork g_effect_work{};
}  // namespace

const DataTableIDData_ DATA_TABLE_ID_[DATA_TABLE_ID_NUM] = {
    {0, 999, 2},  {5, 2, 3},    {2, 7, 4},    {2, 1, 5},    {2, 3, 6},    {14, 8, 7},   {19, 1, 8},
    {22, 3, 9},   {12, 1, 10},  {19, 4, 11},  {20, 5, 12},  {20, 1, 13},  {3, 10, 14},  {5, 19, 15},
    {19, 6, 16},  {4, 8, 17},   {4, 9, 18},   {4, 6, 19},   {11, 5, 20},  {22, 5, 21},  {23, 4, 22},
    {23, 13, 23}, {23, 15, 24}, {23, 7, 25},  {21, 5, 26},  {3, 11, 27},  {3, 13, 28},  {3, 14, 29},
    {3, 16, 30},  {4, 3, 31},   {7, 4, 32},   {10, 4, 33},  {7, 6, 34},   {15, 2, 35},  {23, 5, 36},
    {23, 6, 37},  {4, 4, 38},   {23, 3, 39},  {18, 6, 40},  {23, 2, 41},  {23, 1, 42},  {180, 13, 43},
    {7, 5, 44},   {180, 109, 45},
};

// Linear search, so the rows need no order: stage 5, number 2 gives 3.
int EffectTable::GetDataTableID(const EventNoData& ev) {
    for (const DataTableIDData_& d : DATA_TABLE_ID_)
        if (d.stage == ev.stage && d.no == ev.no) return d.id;
    return -1;
}

Effect* Effect::Create(const EventNoData& ev) {
    // An existing instance keeps the table it was made with; ev is then ignored.
    if (g_effect_work.instance) return g_effect_work.instance;
    void* p = NR::ZuMallocAllocator<Effect>().allocate(1);
    g_effect_work.instance = new (p) Effect();
    const int id = EffectTable::GetDataTableID(ev);
    if (id != -1) SlgEventEfctSetCommonEfctID(id);
    return g_effect_work.instance;
}

Effect* Effect::GetInstance() { return g_effect_work.instance; }

// Every effect still running stops at once, the latest of a handle first.
Effect::~Effect() {
    for (auto& [handle, list] : effect_list) {
        while (!list.empty()) {
            SlgEventEfctClearEfct(list.back());
            list.pop_back();
        }
    }
    if (g_effect_work.instance == this) g_effect_work.instance = nullptr;
}

void Effect::Insert(int handle, int index) { effect_list[handle].push_back(index); }

int Effect::Size(int handle) const {
    // find, unlike [], adds no empty list for an unknown handle.
    auto it = effect_list.find(handle);
    return it == effect_list.end() ? 0 : static_cast<int>(it->second.size());
}

int Effect::At(int handle, int i) const {
    auto it = effect_list.find(handle);
    if (it == effect_list.end() || i < 0 || i >= static_cast<int>(it->second.size())) return -1;
    return it->second[i];
}

void Effect::Run() {
    for (auto it = effect_list.begin(); it != effect_list.end();) {
        IndexList& list = it->second;
        // Removal shifts later slots down, so an index for At holds only until the next Run.
        std::erase_if(list, [](int index) { return SlgEventEfctCheckFree(index) != 0; });
        // erase returns the next entry, since the erased iterator may not be advanced.
        it = list.empty() ? effect_list.erase(it) : std::next(it);
    }
}

}  // namespace SME
