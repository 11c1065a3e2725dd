// A battle driven end to end through SlgMain_Exec, frame by frame at two
// vertical blanks a frame: the sample character and monster tables in an
// archive, the battle layer brought up as play starts it, and a frame cap so that a step machine waiting for ever fails
// the test instead of hanging it. Units and scripted answers of the
// neighbours come from the test program's own intercepts.
#pragma once
#include <functional>
#include <vector>

struct BattleFixture {
    // The battle layer up (SlgMain_Init, SlgMain_Init2), the stage to fight
    // and the game frame time.
    void Start(int stage_id);
    void Stop();
    // One frame: SlgMain_Exec's answer; the battle mode is recorded when it changes.
    int Frame();
    // Frames until SlgMain_Exec answers 1 (the count), or -1 at `cap`.
    int RunToEnd(int cap = 2000);
    // Frames until `until` holds (the count), or -1 at `cap`.
    int RunUntil(const std::function<bool()>& until, int cap = 2000);

    std::vector<int> modes;   // the battle modes seen, in order, without repeats
    int blocks = 0;           // engine heap blocks before Start
    void* archive = nullptr;
    void* scene = nullptr;    // the scene context (engine heap)
};
