// Where a battle event's data lives: the data id of its archive and the entry
// numbers of its message binary and word code.
#pragma once
#include "src/game/slg/me/sme_exec_data.h"

namespace SME {

struct IDTableType_ {
    int stage;
    int no;
    int dar;   // data id of the event's archive
    int msb;   // entry of its message binary
    int mwc;   // entry of its word code, -1 when it has none
};
constexpr int ID_TABLE_NUM = 170;
extern const IDTableType_ ID_TABLE_[ID_TABLE_NUM];

class DarID {
public:
    // -1 when the event is not in the table (or has no word code).
    static int Get(const EventNoData& ev);
    static int GetMSBDataID(const EventNoData& ev);
    static int GetMWCDataID(const EventNoData& ev);
};

}  // namespace SME
