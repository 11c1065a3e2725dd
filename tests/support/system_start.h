// The frame services the boot cycle brings up before the layers above them,
// for test fixtures: the main thread at the system's priority (below the
// task thread's), the vertical-blank callbacks, the miscellaneous services,
// the packet pool, the task layer and an empty GS record. Stop takes them
// down again and gives the main thread its priority back.
#pragma once

struct TestSystemStart {
    // `restart_kernel`: a fresh host kernel first (no threads or handlers
    // left from the test before).
    void Start(bool restart_kernel);
    void Stop();

private:
    int old_priority_ = -1;
};
