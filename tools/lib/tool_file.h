// Whole-file reads and writes for the data tools and the writers they share:
// each failure says which file and why, so that no tool needs a writer of
// its own.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

// Reads a whole regular file; false with the reason otherwise (a directory,
// a missing or unreadable file).
bool ToolReadFile(const std::string& path, std::vector<unsigned char>& out, std::string& error);

// Writes a whole file; false with the reason otherwise.
bool ToolWriteFile(const std::string& path, const void* data, size_t size, std::string& error);
inline bool ToolWriteFile(const std::string& path, const std::vector<unsigned char>& bytes, std::string& error) {
    return ToolWriteFile(path, bytes.data(), bytes.size(), error);
}
