// Logs the host layer keeps for tests and tools: bounded, so a long run
// cannot grow them without end. When full, the oldest quarter is dropped.
#pragma once
#include <cstddef>
#include <utility>
#include <vector>

constexpr size_t EE_LOG_MAX = 4096;

template <class T>
void EeLogAppend(std::vector<T>& log, T entry) {
    if (log.size() >= EE_LOG_MAX) log.erase(log.begin(), log.begin() + EE_LOG_MAX / 4);
    log.push_back(std::move(entry));
}
