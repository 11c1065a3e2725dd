// Host directories that stand in for the memory cards of the two slots.
#pragma once
#include <string>

void McHostSetSlotDir(int slot, const std::string& dir);
const std::string& McHostSlotDir(int slot);
