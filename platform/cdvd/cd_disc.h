// The disc in the drive: a host directory seen as a disc image.
//
// Mounting scans the directory once. Every regular file below it (symbolic
// links and special files are left out) gets a disc name in upper case with
// '\' separators and an extent of whole 2048-byte sectors; extents follow one
// another in the order of the disc names, from CD_DISC_FIRST_LSN on. A sector
// read maps back to file bytes through these extents, so nothing outside the
// directory can ever be read, and names match without regard to case.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

constexpr uint32_t CD_SECTOR_SIZE = 2048;
constexpr uint32_t CD_DISC_FIRST_LSN = 0x200;   // room the volume descriptors and directories would take
constexpr int CD_DISC_MAX_FILES = 8192;
constexpr int CD_DISC_MAX_DEPTH = 8;
constexpr int CD_DISC_NAME_MAX = 255;           // longest disc name, separators included

struct CdDiscFile {
    std::string name;       // "\IOP\SDSTR3.IRX"
    std::string host_path;  // the file in the disc directory
    uint32_t lsn;
    uint64_t size;          // bytes
};

// The files of `dir` as the disc shows them, sorted by disc name with their
// extents; false when the scan stopped at CD_DISC_MAX_FILES.
bool CdDiscScan(const std::string& dir, std::vector<CdDiscFile>& files);
// Scans `dir`; false when it is not a directory. An empty `dir` unmounts.
bool CdDiscMount(const std::string& dir);
void CdDiscUnmount();
bool CdDiscMounted();
// Mounts the disc directory set by the host entry point when it differs from
// the mounted one (or nothing is mounted yet).
void CdDiscRefresh();

// Looks a name up: separators '\' or '/', repeated ones count once, a version
// suffix ";N" is ignored, letters match in either case. Null when absent.
const CdDiscFile* CdDiscFind(const char* name);
int CdDiscFileCount();
const CdDiscFile* CdDiscFileAt(int i);
// First sector after the last extent.
uint32_t CdDiscEndLsn();

// Copies `count` sectors from `lsn` on into `buf`; sectors outside every file
// and the tail of a file's last sector read as zeros. False when a host file
// could not be read.
bool CdDiscRead(uint32_t lsn, uint32_t count, void* buf);
