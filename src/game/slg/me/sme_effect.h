// The event engine's record of the effects its scripts started: for each
// script handle, the event-effect slots started under it, in start order.
// One instance at a time; destroying it stops whatever still runs.
#pragma once
#include <map>
#include "src/game/slg/me/sme_exec_data.h"

namespace SME {

class Effect {
public:
    using IndexList = HeapVector<int>;
    using EffectList =
        std::map<int, IndexList, std::less<int>, NR::ZuMallocAllocator<std::pair<const int, IndexList>>>;

    ~Effect();
    // The one instance, made on the engine heap when there is none; the
    // event's effect table is selected when the event has one.
    static Effect* Create(const EventNoData& ev);
    static Effect* GetInstance();

    void Insert(int handle, int index);
    int Size(int handle) const;
    // The i-th slot of a handle, -1 outside its list.
    int At(int handle, int i) const;
    // Forgets the effects that have ended.
    void Run();

    EffectList effect_list;
};

struct DataTableIDData_ {
    int stage;
    int no;
    int id;
};
constexpr int DATA_TABLE_ID_NUM = 44;
extern const DataTableIDData_ DATA_TABLE_ID_[DATA_TABLE_ID_NUM];

class EffectTable {
public:
    // The common-effect table of an event, -1 when it has none of its own.
    static int GetDataTableID(const EventNoData& ev);
};

}  // namespace SME
