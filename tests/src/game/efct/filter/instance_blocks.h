// Records and instances that the screen-filter and light tests make outside
// the effect runtime.
#pragma once
#include <vector>

#include "src/game/efct/efct_basic.h"
#include "src/game/efct/efct_frame.h"
#include "zu/sys/zu_memory.h"

namespace filtertest {

// Zeroed engine-heap blocks, freed together.
class Blocks {
public:
    template <typename T>
    T* New(int n = 1) {
        void* p = zuCalloc(n, sizeof(T));
        blocks_.push_back(p);
        return static_cast<T*>(p);
    }
    void Free() {
        for (void* b : blocks_) zuFree(b);
        blocks_.clear();
    }

private:
    std::vector<void*> blocks_;
};

// Destroys an instance made outside the runtime, its own frame first.
inline void Drop(EfctHeader* h, int (*destroy)(EfctHeader*)) {
    EfctFrameClear(&h->frameBody);
    destroy(h);
}

}  // namespace filtertest
