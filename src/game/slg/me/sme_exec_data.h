// A loaded battle event: its version, event number, the units it needs and
// its timelines of action containers. Built from word code by
// WordCodeData::ToExecData and owned by the event process; the engine borrows
// it while it plays.
#pragma once
#include <deque>
#include <string>
#include <vector>
#include "src/nr/nr_allocator.h"

namespace SME {

class ActionContainer;

template <class T>
using HeapVector = std::vector<T, NR::ZuMallocAllocator<T>>;

// The battle units an event may hold: one record per unit of the battle.
constexpr int EVENT_UNIT_MAX = 79;

struct EventNoData {
    int stage;
    int no;
    // "m" stage "_" number, three digits each (m012_005).
    void ToStr(std::string& out) const;
};

enum NEED_TYPE { NEED_NEED = 0, NEED_OPTIONAL = 1 };
enum DEPLOY_TYPE { DEPLOY_DEPLOY = 0, DEPLOY_ABSENT = 1 };

// One unit of the event; seven words in script order.
struct UnitInitData {
    int no;             // the record's index; actions address units by it
    int need;           // NEED_TYPE
    int side;           // unit type 0..5 a created unit is made in
    int sub_chara_id;   // the mount's character, 0 for none
    int chara_id;
    int deploy;         // DEPLOY_TYPE
    int game_unit_no;   // bound battle unit, -1 until bound
};
static_assert(sizeof(UnitInitData) == 28);

// One timeline: its index and the containers that play in it. Copying moves
// the container list so that each container keeps exactly one owner.
class TimelineData {
public:
    TimelineData() = default;
    TimelineData(const TimelineData& o);
    TimelineData& operator=(const TimelineData& o);
    ~TimelineData();
    // Rewinds every container.
    void Init();
    // Destroys the containers, last first.
    bool Clear();

    int no = 0;
    mutable HeapVector<ActionContainer*> containers;
};

class ExecData {
public:
    ExecData() = default;
    ~ExecData();
    ExecData(const ExecData&) = delete;
    ExecData& operator=(const ExecData&) = delete;
    // Version 1 and the event number; clear != 0 empties the event, else
    // every timeline is rewound.
    ExecData& Init(const EventNoData& ev, int clear);
    bool Clear();

    int version = 0;
    EventNoData ev_no{0, 0};
    HeapVector<UnitInitData> unit_init_data;
    std::deque<TimelineData, NR::ZuMallocAllocator<TimelineData>> timeline_data;
};

}  // namespace SME

// The battle side's view of a unit record and its enums.
typedef SME::UnitInitData SMEUnitInitData_;
typedef SME::UnitInitData SMEUnitInitData;
enum SME_UNIT_INIT_DATA_NEED_TYPE_ { SME_UNIT_INIT_DATA_NEED_NEED = 0, SME_UNIT_INIT_DATA_NEED_OPTIONAL = 1 };
enum SME_UNIT_INIT_DATA_DEPLOY_TYPE_ { SME_UNIT_INIT_DATA_DEPLOY_DEPLOY = 0, SME_UNIT_INIT_DATA_DEPLOY_ABSENT = 1 };
enum SME_UNIT_INIT_DATA_VARIATION_TYPE_ {
    SME_UNIT_INIT_DATA_VARIATION_FIXED = 0,
    SME_UNIT_INIT_DATA_VARIATION_END = 512
};
