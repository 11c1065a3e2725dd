/*
 * Holds a loaded event and the ownership of its containers: a TimelineData deletes those in its
 * list, and copying one moves the list over.
 */
#include "src/game/slg/me/sme_exec_data.h"

#include <cstdio>
#include "src/game/slg/me/sme_action.h"

namespace SME {

void EventNoData::ToStr(std::string& out) const {
    char text[32];
    std::snprintf(text, sizeof text, "m%03d_%03d", stage, no);
    out = text;
}

TimelineData::TimelineData(const TimelineData& o) : no(o.no), containers(std::move(o.containers)) {
    // Emptying the source keeps both destructors from deleting the same containers.
    o.containers.clear();
}

TimelineData& TimelineData::operator=(const TimelineData& o) {
    if (this == &o) return *this;
    // The old containers go first; overwriting the list would leak them.
    Clear();
    no = o.no;
    containers = std::move(o.containers);
    o.containers.clear();
    return *this;
}

TimelineData::~TimelineData() { Clear(); }

void TimelineData::Init() {
    for (ActionContainer* c : containers)
        if (c) c->Init();
}

bool TimelineData::Clear() {
    while (!containers.empty()) {
        delete containers.back();
        containers.pop_back();
    }
    return true;
}

ExecData::~ExecData() { Clear(); }

ExecData& ExecData::Init(const EventNoData& ev, int clear) {
    version = 1;
    ev_no = ev;
    if (clear) {
        Clear();
    } else {
        // Units and timelines are kept, so the event can play again.
        for (TimelineData& t : timeline_data) t.Init();
    }
    return *this;
}

bool ExecData::Clear() {
    unit_init_data.clear();
    timeline_data.clear();
    return true;
}

}  // namespace SME
