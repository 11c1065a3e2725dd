// Command-line conventions shared by the data tools: "--help" prints the
// usage on standard output (status 0); no arguments print it on standard
// error (status 2); a bad argument says what is wrong, then the usage
// (status 2); an output path that looks like an option is refused; a failed
// read or write says which file and why (status 1); every tool says what it
// wrote.
#pragma once
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tools/lib/tool_file.h"

// A whole unsigned 32-bit number in decimal, hex (0x) or octal; no sign, no
// trailing characters.
inline bool ToolParseU32(const std::string& text, uint32_t& out) {
    if (text.empty() || text[0] == '-' || text[0] == '+') return false;
    char* end = nullptr;
    errno = 0;
    unsigned long long v = std::strtoull(text.c_str(), &end, 0);
    if (errno != 0 || *end != '\0' || v > 0xFFFFFFFFull) return false;
    out = static_cast<uint32_t>(v);
    return true;
}

// -1 to go on, else the status to end with: the usage for "--help" (on
// standard output) and for no arguments at all (on standard error).
inline int ToolStart(int argc, char** argv, const char* usage) {
    if (argc < 2) {
        std::fputs(usage, stderr);
        return 2;
    }
    for (int i = 1; i < argc; i++) {
        if (std::strcmp(argv[i], "--") == 0) break;
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(usage, stdout);
            return 0;
        }
    }
    return -1;
}

// What is wrong with the command line, then the usage; status 2.
inline int ToolBadArgs(const char* tool, const std::string& what, const char* usage) {
    std::fprintf(stderr, "%s: %s\n%s", tool, what.c_str(), usage);
    return 2;
}

// An output file or directory must not look like an option: a misplaced
// option would otherwise become a file of that name.
inline bool ToolOutputNameOk(const std::string& path) { return !path.empty() && path[0] != '-'; }

// argv[first..] with every "@LIST" replaced by the lines of that file: blank
// lines skipped, spaces and tabs around a line dropped, and relative paths
// taken from the list's own directory. With `after_colon` a line is
// NO:KIND:FILE and only FILE is a path.
inline bool ToolExpandArgs(int argc, char** argv, int first, bool after_colon, std::vector<std::string>& out,
                           std::string& error) {
    for (int i = first; i < argc; i++) {
        if (argv[i][0] != '@') {
            out.emplace_back(argv[i]);
            continue;
        }
        std::string list = argv[i] + 1;
        std::vector<unsigned char> bytes;
        if (!ToolReadFile(list, bytes, error)) {
            error = "@LIST: " + error;
            return false;
        }
        size_t slash = list.rfind('/');
        std::string base = slash == std::string::npos ? "" : list.substr(0, slash + 1);
        std::string text(bytes.begin(), bytes.end());
        size_t from = 0;
        while (from <= text.size()) {
            size_t end = text.find('\n', from);
            if (end == std::string::npos) end = text.size();
            std::string line = text.substr(from, end - from);
            from = end + 1;
            size_t a = line.find_first_not_of(" \t\r");
            if (a == std::string::npos) continue;
            line = line.substr(a, line.find_last_not_of(" \t\r") - a + 1);
            size_t path_at = after_colon ? line.find(':', line.find(':') + 1) : std::string::npos;
            path_at = after_colon ? (path_at == std::string::npos ? line.size() : path_at + 1) : 0;
            if (!base.empty() && path_at < line.size() && line[path_at] != '/') line.insert(path_at, base);
            out.push_back(line);
        }
    }
    return true;
}

// Writes bytes to path; false (with a message naming the tool and the
// reason) when it fails.
inline bool ToolWriteFile(const char* tool, const std::string& path, const std::vector<unsigned char>& bytes) {
    std::string error;
    if (ToolWriteFile(path, bytes.data(), bytes.size(), error)) return true;
    std::fprintf(stderr, "%s: %s\n", tool, error.c_str());
    return false;
}

// Writes bytes to path and says so on standard output; false (with a
// message naming the tool and the reason) when it fails.
inline bool ToolWriteFileSaid(const char* tool, const std::string& path, const std::vector<unsigned char>& bytes) {
    if (!ToolWriteFile(tool, path, bytes)) return false;
    std::printf("%s: wrote %s (%zu bytes)\n", tool, path.c_str(), bytes.size());
    return true;
}

// Files a tool writes into a directory, each said as it is written.
struct ToolOutputFile {
    std::string name;
    std::vector<unsigned char> data;
};
inline bool ToolWriteFilesInto(const char* tool, const std::string& dir, const std::vector<ToolOutputFile>& files) {
    for (const ToolOutputFile& f : files)
        if (!ToolWriteFileSaid(tool, dir + "/" + f.name, f.data)) return false;
    return true;
}
