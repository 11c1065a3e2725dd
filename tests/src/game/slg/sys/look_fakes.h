// The neighbours of the battle models and the unit looks as the tests script
// them: the data-load queue, the scene characters, shadows, eyes, cloth and
// the edge filter are recorders; a model table and model entries are a real
// archive added to the archive layer.
#pragma once
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "src/game/slg/slg_stage_data.h"
#include "src/game/slg/slg_task.h"
#include "src/map3d/m3_sc.h"
#include "tools/lib/slgdata_builder.h"

struct LookFakes {
    std::vector<std::string> log;               // calls, in order
    std::map<int, int> data_size;               // data id -> DataSize
    std::map<int, int> model_now;               // character -> current model
    std::map<int, int> support, hp;             // character -> support flag; unit -> HP
    int sync_next = 100;                        // next sync code
    std::map<int, int> sync_pending;            // sync code -> 1 while pending
    bool anime_running = true, loop_anime = false;
    void* anime_now = nullptr;                  // what the character plays
    int rand_pick = 0;                          // Rand answers this (clamped)
    int id_min = 4, id_max = 64, id_step = 2;   // edge-filter id range
    int unit_shadow_setting = 0;
    std::map<int, int> party;                   // party entry -> character
    int stage_id = 0;                           // the stage whose groups follow
    std::map<int, std::vector<STAGE_UNIT_DATA>> stage_groups;
    std::vector<SubCharacter*> created;         // characters handed out
    // Delayed tasks: function and data of the last one, killed handles.
    SlgTaskFunc task_func = nullptr;
    void* task_data = nullptr;
    float task_wait = -1.0f;
    int tasks_killed = 0;

    void Clear();
    std::string Take();   // the log joined with "; ", then cleared
};
extern LookFakes look;

// A model archive in the archive layer: the table and one small entry per
// listed entry number. Freed (and removed) on destruction.
class ModelArchive {
public:
    ModelArchive(const std::vector<uint8_t>& table, const std::vector<uint16_t>& entries);
    ~ModelArchive();
    bool ok() const { return dar_ != nullptr; }

private:
    void* dar_ = nullptr;
};

// Recorders cleared, the archive layer and the model layer started; at the
// end the model layer quit and the engine heap back to its count.
class LookTest : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    int blocks = 0;
};
