// The battle event engine.
#pragma once

namespace SME {

class Engine {
public:
    // The event camera; held by the engine through an NR::AutoPtr, which runs
    // the virtual destructor and returns the block to the engine heap.
    class CameraBase {
    public:
        virtual ~CameraBase();
    };
};

}  // namespace SME
