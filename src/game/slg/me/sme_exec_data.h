// A loaded battle event. Its destructor clears the event and releases the
// containers it owns; the object's own memory belongs to its holder.
#pragma once

namespace SME {

class ExecData {
public:
    ~ExecData();
    void Clear();
};

}  // namespace SME
