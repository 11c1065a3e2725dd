// The event engine's record of the effects its scripts started. Its
// destructor releases the containers it owns; the object's own memory belongs
// to its holder.
#pragma once
#include "src/game/slg/me/sme_exec_data.h"

namespace SME {

class Effect {
public:
    ~Effect();
    // The effects object of event ev, or null when the event uses none.
    static Effect* Create(const EventNoData& ev);
    // One frame of the effects started by the event.
    void Run();
};

}  // namespace SME
