// Scripted draws of the engine's Rand for the shop tests: each call takes
// the next scripted value (kept below the bound), the real Rand once the
// script is used up; the calls made are recorded.
#pragma once
#include <deque>
#include <vector>

struct RandScript {
    std::deque<int> next;
    std::vector<int> bounds;   // the bound of every call made
};

RandScript& TownRand();
