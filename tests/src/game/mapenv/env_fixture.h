// Shared by the map-environment tests: built element files registered as
// archive entries (their size is what the modules check against) or copied
// into the engine heap.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "src/sys/s_dar.h"
#include "tools/lib/map_builder.h"
#include "zu/sys/zu_memory.h"

namespace envtest {

// An archive holding the given entries, registered while it lives.
class Archive {
public:
    explicit Archive(const std::vector<CdDarEntry>& entries) {
        std::vector<u8> dar;
        std::string error;
        EXPECT_TRUE(CdDarBuild(entries, 0, dar, error)) << error;
        data_ = zuMalloc(static_cast<int>(dar.size()));
        std::memcpy(data_, dar.data(), dar.size());
        EXPECT_EQ(DarAdd(data_), 0);
    }
    ~Archive() {
        DarDel(data_);
        zuFree(data_);
    }
    Archive(const Archive&) = delete;
    Archive& operator=(const Archive&) = delete;

private:
    void* data_;
};

// One element as entry `no` of its own archive; its data address.
inline std::unique_ptr<Archive> Entry(u32 no, const std::vector<u8>& bytes, void** data) {
    auto a = std::make_unique<Archive>(std::vector<CdDarEntry>{{no, 0, bytes}});
    *data = DarDataAddress(no);
    return a;
}

// Built records copied into the engine heap (what the modules use in place),
// freed with the holder.
class HeapCopies {
public:
    HeapCopies() = default;
    HeapCopies(const HeapCopies&) = delete;
    HeapCopies& operator=(const HeapCopies&) = delete;
    ~HeapCopies() { Free(); }
    void* operator()(const std::vector<u8>& b) {
        void* p = zuMalloc(static_cast<int>(b.size()));
        std::memcpy(p, b.data(), b.size());
        blocks_.push_back(p);
        return p;
    }
    void Free() {
        for (void* p : blocks_) zuFree(p);
        blocks_.clear();
    }

private:
    std::vector<void*> blocks_;
};

}  // namespace envtest
