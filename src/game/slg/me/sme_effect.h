// The event engine's record of the effects its scripts started. Its
// destructor releases the containers it owns; the object's own memory belongs
// to its holder.
#pragma once

namespace SME {

class Effect {
public:
    ~Effect();
};

}  // namespace SME
