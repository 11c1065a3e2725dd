// Model files in the engine heap, built by the model builder, and a scene
// context looking down +z from the origin.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "src/sys/s_model.h"
#include "tools/lib/model_builder.h"
#include "zu/scene/zu_scene.h"
#include "zu/sys/zu_memory.h"

// A model file copied into a heap block (as a loaded file would be).
struct HeapModel {
    void* model = nullptr;
    u32 size = 0;
    explicit HeapModel(const std::vector<u8>& bytes) : size(static_cast<u32>(bytes.size())) {
        model = zuMalloc(static_cast<int>(bytes.size()));
        std::memcpy(model, bytes.data(), bytes.size());
    }
    explicit HeapModel(const mk::ModelDesc& d) : HeapModel(mk::BuildModel(d)) {}
    ~HeapModel() { zuFree(model); }
    HeapModel(const HeapModel&) = delete;
    HeapModel& operator=(const HeapModel&) = delete;
    Model* header() const { return static_cast<Model*>(model); }
};

// A work block for one instance of a model, from the engine heap.
struct HeapWork {
    ModelWork* work;
    explicit HeapWork(const void* model) {
        work = static_cast<ModelWork*>(zuMalloc(ModelWorkSize(model)));
        ModelInitWork(model, work);
    }
    ~HeapWork() { zuFree(work); }
    HeapWork(const HeapWork&) = delete;
    HeapWork& operator=(const HeapWork&) = delete;
};

class SceneTest : public testing::Test {
protected:
    void SetUp() override {
        std::memset(&scene_, 0, sizeof(scene_));
        zuInitSceneContext(&scene_);
        zuSetSceneContext(&scene_);
        zuSetWorldViewMatrix(&zu_unit_matrix);
    }
    void TearDown() override { zuSetSceneContext(nullptr); }
    zuScene scene_;
};
