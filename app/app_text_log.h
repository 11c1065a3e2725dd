// The text and state logs (game --text-log FILE, --state-log FILE): every
// line the print functions lay out, with its frame and place, and the party
// and chapter each time they change, so that a run's screens can be compared
// with the game's state without reading pixels. Both are off by default and
// cost nothing then.
#pragma once
#include <cstdint>
#include <string>

// Opens the logs that are named (an empty name leaves that log off); false
// with `error` naming the file that cannot be written.
bool AppTextLogOpen(const std::string& text_path, const std::string& state_path, std::string& error);
// At display switch `count`: the state, written when it differs from the last.
void AppTextLogFrame(uint32_t count);
// Closes the logs; false with `error` when a write failed.
bool AppTextLogClose(std::string& error);
