// Shared by the map tests: what the neighbours of the map scene were asked
// (recorded through the linker's --wrap, see wrap.txt), heap copies of built
// files, and a scene-character setup.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "src/map3d/clani.h"
#include "src/map3d/m3_sc.h"
#include "src/map3d/m3_view.h"
#include "tools/lib/map_builder.h"
#include "zu/scene/zu_scene.h"
#include "zu/sys/zu_memory.h"

namespace maptest {

// Everything the wrapped functions saw, cleared by each fixture.
struct Record {
    std::vector<std::string> messages;          // the engine's discarded diagnostics
    std::vector<std::string> prints;            // GFontPrint text, with the work's position
    std::vector<std::pair<int, zuFVec>> shadow_lights;
    std::vector<std::pair<int, int>> effect_groups;
    int effect_releases = 0;
    int effect_no_efct = 0;
    std::vector<std::pair<SubCharacter*, void*>> scrolls;
    std::vector<void*> waters;
    std::vector<void*> hits;                    // collision files bound
    bool real_hits = false;                     // hand them on to the collision module too
    std::vector<std::pair<void*, void*>> scrolled_waters;
    std::map<int, int> map_files;               // map id -> data id
    void* slg_model = nullptr;                  // model data gSlgModelCreate builds from; null: fails
    std::vector<int> slg_model_ids;
    int slg_deleted = 0;
};
extern Record rec;

bool HasMessage(const std::string& text);

// A built file copied into the engine heap (what the engine addresses must
// come from there), freed with the holder.
struct HeapFile {
    void* data = nullptr;
    explicit HeapFile(const std::vector<u8>& b) {
        data = zuMalloc(static_cast<int>(b.size()));
        std::memcpy(data, b.data(), b.size());
    }
    ~HeapFile() { zuFree(data); }
    HeapFile(const HeapFile&) = delete;
    HeapFile& operator=(const HeapFile&) = delete;
    template <class T>
    T* As(size_t offset = 0) const {
        return reinterpret_cast<T*>(static_cast<unsigned char*>(data) + offset);
    }
};

// The 3D scene the characters live in.
class SceneSetup {
public:
    void Up() {
        std::memset(&scene, 0, sizeof scene);
        zuInitSceneContext(&scene);
        zuSetSceneContext(&scene);
        zuInitAnime3d();
        ClusterAnimeInit();
        InitViewMan();
        InitSubMan();
    }
    void Down() {
        QuitSubMan();
        SCExecDeleteAll();
        zuSetSceneContext(nullptr);
    }
    static int Characters() {
        int n = 0;
        for (SubCharacter* s = SCGetHeadCharacter(); s; s = s->next) n += IsSCValid(s) != 0;
        return n;
    }

private:
    zuScene scene;
};

}  // namespace maptest
