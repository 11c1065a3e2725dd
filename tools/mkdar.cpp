// Builds a DAR archive from files: each entry gets a number, a kind and the
// bytes of one file; the data lie 16-byte aligned behind the entry table.
// Pack the archives into a disc with mkfiledata.
//
//   mkdar [--no N] ARCHIVE NO:KIND:FILE...
//   mkdar [--no N] ARCHIVE @LIST       LIST holds one NO:KIND:FILE a line
//   mkdar --list ARCHIVE               prints the archive's entries
//
// --no sets the archive number kept in the header (0 by default).
#include <cstdio>
#include <string>
#include <vector>

#include "platform/cdvd/cd_darfile.h"
#include "tools/tool_args.h"

namespace {

const char USAGE[] =
    "usage: mkdar [--no N] ARCHIVE NO:KIND:FILE...   build an archive (KIND 0 to 7)\n"
    "       mkdar [--no N] ARCHIVE @LIST             the entries from LIST, one NO:KIND:FILE a line\n"
    "                                                (paths relative to the list)\n"
    "       mkdar --list ARCHIVE                     print the archive's entries\n";

// "NO:KIND:FILE"; the file name may itself hold colons. 0, or the status
// to end with: 2 for a malformed entry, 1 for a file that cannot be read.
int parse_entry(const std::string& arg, CdDarEntry& e, std::string& error) {
    size_t a = arg.find(':');
    size_t b = a == std::string::npos ? a : arg.find(':', a + 1);
    if (b == std::string::npos || b + 1 >= arg.size() || !ToolParseU32(arg.substr(0, a), e.no) ||
        !ToolParseU32(arg.substr(a + 1, b - a - 1), e.kind) || e.kind >= CD_DAR_KINDS) {
        error = "bad entry '" + arg + "' (NO:KIND:FILE, KIND 0 to 7)";
        return 2;
    }
    return ToolReadFile(arg.substr(b + 1), e.bytes, error) ? 0 : 1;
}

uint32_t word(const std::vector<unsigned char>& b, uint64_t at) {
    uint32_t v = 0;
    for (int i = 0; i < 4; i++) v |= static_cast<uint32_t>(b[at + static_cast<uint64_t>(i)]) << (8 * i);
    return v;
}

int list(const std::string& path) {
    std::vector<unsigned char> b;
    std::string error;
    if (!ToolReadFile(path, b, error)) {
        std::fprintf(stderr, "mkdar: %s\n", error.c_str());
        return 1;
    }
    if (b.size() < CD_DAR_HEADER_SIZE) {
        std::fprintf(stderr, "mkdar: '%s' is %zu bytes, shorter than an archive header\n", path.c_str(), b.size());
        return 1;
    }
    uint32_t n = word(b, 16), table = word(b, 20);
    // The header first: a table that cannot fit in the file is refused
    // before any row is printed.
    if (uint64_t{table} + uint64_t{CD_DAR_ROW_SIZE} * n > b.size()) {
        std::fprintf(stderr, "mkdar: '%s': its table of %u entries at %u lies outside the %zu-byte file\n",
                     path.c_str(), n, table, b.size());
        return 1;
    }
    std::printf("%s: archive %u, %zu bytes, %u entries\n", path.c_str(), word(b, 12), b.size(), n);
    std::printf("%8s %4s %10s %10s\n", "no", "kind", "offset", "size");
    int status = 0;
    for (uint32_t i = 0; i < n; i++) {
        uint64_t row = uint64_t{table} + uint64_t{CD_DAR_ROW_SIZE} * i;
        if (row + CD_DAR_ROW_SIZE > b.size()) {
            std::fprintf(stderr, "mkdar: '%s': row %u lies outside the file\n", path.c_str(), i);
            return 1;
        }
        uint64_t at = row + word(b, row + 8);
        uint32_t size = word(b, row + 12);
        bool inside = at + size <= b.size();
        std::printf("%8u %4u %10llu %10u%s\n", word(b, row), word(b, row + 4), static_cast<unsigned long long>(at),
                    size, inside ? "" : "  (outside the file)");
        if (!inside) status = 1;
    }
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    if (int status = ToolStart(argc, argv, USAGE); status >= 0) return status;
    std::vector<std::string> a(argv + 1, argv + argc);
    if (a[0] == "--list") {
        if (a.size() != 2) return ToolBadArgs("mkdar", "--list takes one archive", USAGE);
        return list(a[1]);
    }
    uint32_t archive_no = 0;
    int i = 1;
    if (std::string(argv[i]) == "--no") {
        if (i + 1 >= argc || !ToolParseU32(argv[i + 1], archive_no))
            return ToolBadArgs("mkdar", "--no needs a whole number", USAGE);
        i += 2;
    }
    if (argc - i < 2) return ToolBadArgs("mkdar", "an archive and at least one entry are needed", USAGE);
    std::string archive = argv[i++];
    if (!ToolOutputNameOk(archive)) return ToolBadArgs("mkdar", "'" + archive + "' is not an archive name", USAGE);
    std::vector<std::string> args;
    std::string error;
    if (!ToolExpandArgs(argc, argv, i, true, args, error)) {
        std::fprintf(stderr, "mkdar: %s\n", error.c_str());
        return 1;
    }
    if (args.empty()) return ToolBadArgs("mkdar", "no entries given", USAGE);
    std::vector<CdDarEntry> entries;
    for (const std::string& arg : args) {
        CdDarEntry e;
        if (int status = parse_entry(arg, e, error)) {
            if (status == 2) return ToolBadArgs("mkdar", error, USAGE);
            std::fprintf(stderr, "mkdar: %s\n", error.c_str());
            return status;
        }
        entries.push_back(std::move(e));
    }
    std::vector<unsigned char> bytes;
    if (!CdDarBuild(entries, archive_no, bytes, error) || !ToolWriteFile(archive, bytes.data(), bytes.size(), error)) {
        std::fprintf(stderr, "mkdar: %s\n", error.c_str());
        return 1;
    }
    std::printf("mkdar: wrote %s: %zu entries, %zu bytes\n", archive.c_str(), entries.size(), bytes.size());
    return 0;
}
