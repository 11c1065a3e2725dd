// Host stand-in for the console's memory-card library.
//
// Each of the two card slots (port 0 and port 1, slot 0) is a host directory
// (McHostSetSlotDir); a missing directory is an empty slot. The card file
// system, its index of attributes and times and the space rule are described
// in docs/memory-card.md.
//
// Requests are asynchronous: a request function registers one request and
// returns 0 (accepted) or nonzero (refused: another request is registered and
// not yet collected). The request is carried out when sceMcSync collects it,
// no earlier than the next vertical blank after it was issued. Only one request
// exists at a time, for both slots together.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// ---- Records -------------------------------------------------------------------
struct sceMcStDateTime {
    unsigned char Resv2;
    unsigned char Sec;
    unsigned char Min;
    unsigned char Hour;
    unsigned char Day;
    unsigned char Month;
    unsigned short Year;
};
static_assert(sizeof(sceMcStDateTime) == 8);

// One directory entry as a listing returns it.
struct sceMcTblGetDir {
    sceMcStDateTime _Create;
    sceMcStDateTime _Modify;
    unsigned int FileSizeByte;   // bytes of a file; entries of a directory
    unsigned short AttrFile;     // MC_ATTR_* bits
    unsigned short Reserve1;
    unsigned int Reserve2;
    unsigned int PdaAplNo;
    char EntryName[32];          // NUL-terminated
};
static_assert(sizeof(sceMcTblGetDir) == 64);
static_assert(offsetof(sceMcTblGetDir, _Modify) == 8);
static_assert(offsetof(sceMcTblGetDir, FileSizeByte) == 16);
static_assert(offsetof(sceMcTblGetDir, AttrFile) == 20);
static_assert(offsetof(sceMcTblGetDir, EntryName) == 32);

// The icon description file "icon.sys" of a save.
struct sceMcIconSys {
    char Head[4];
    unsigned short Reserv1;
    unsigned short OffsLF;       // byte offset of the line break in TitleName
    unsigned int Reserv2;
    unsigned int TransRate;
    int BgColor[4][4];
    float LightDir[3][4];
    float LightColor[3][4];
    float Ambient[4];
    char TitleName[68];
    char FnameView[64];
    char FnameCopy[64];
    char FnameDel[64];
    unsigned char Reserve3[512];
};
static_assert(sizeof(sceMcIconSys) == 964);
static_assert(offsetof(sceMcIconSys, BgColor) == 16);
static_assert(offsetof(sceMcIconSys, TitleName) == 192);
static_assert(offsetof(sceMcIconSys, FnameView) == 260);
static_assert(offsetof(sceMcIconSys, Reserve3) == 452);

// Attribute bits of an entry.
enum : unsigned short {
    MC_ATTR_READ = 0x0001,
    MC_ATTR_WRITE = 0x0002,
    MC_ATTR_EXEC = 0x0004,
    MC_ATTR_PROTECT = 0x0008,
    MC_ATTR_FILE = 0x0010,
    MC_ATTR_SUBDIR = 0x0020,
    MC_ATTR_EXISTS = 0x8000,
};

// Open modes.
enum {
    MC_RDONLY = 0x0001,
    MC_WRONLY = 0x0002,
    MC_RDWR = 0x0003,
    MC_CREAT = 0x0200,
};

// Function numbers reported by sceMcSync (0 stands for sceMcInit in the fault
// injection below).
enum {
    MC_FUNC_INIT = 0,
    MC_FUNC_GETINFO = 1,
    MC_FUNC_OPEN = 2,
    MC_FUNC_CLOSE = 3,
    MC_FUNC_SEEK = 4,
    MC_FUNC_READ = 5,
    MC_FUNC_WRITE = 6,
    MC_FUNC_MKDIR = 11,
    MC_FUNC_GETDIR = 13,
    MC_FUNC_SETFILEINFO = 14,
    MC_FUNC_DELETE = 15,
    MC_FUNC_FORMAT = 16,
    MC_FUNC_GETENTSPACE = 18,
    MC_FUNC_RENAME = 19,
    MC_FUNC_MAX = 20,
};

// Request results.
enum {
    MC_RES_OK = 0,
    MC_RES_CHANGED = -1,      // another card than the last information request saw
    MC_RES_UNFORMAT = -2,     // card not formatted (GetInfo: new unformatted card)
    MC_RES_FULL = -3,         // not enough space
    MC_RES_NOENTRY = -4,      // no such entry, the entry exists already, or a refused name
    MC_RES_DENIED = -5,       // access denied (attributes, open entries)
    MC_RES_BROKEN = -6,       // not a directory, or a directory that is not empty
    MC_RES_HANDLES = -7,      // no free file handle
    MC_RES_NOCARD = -10,      // no card in the slot
};

// sceMcGetInfo types.
enum { MC_TYPE_NONE = 0, MC_TYPE_MC1 = 1, MC_TYPE_MC2 = 2, MC_TYPE_PDA = 3 };

// sceMcSetFileInfo flags.
enum { MC_INFO_CREATE = 0x01, MC_INFO_MODIFY = 0x02, MC_INFO_ATTR = 0x04 };

// ---- Requests ------------------------------------------------------------------
int sceMcInit();
// type, free (clusters; 8-KB units for other types than 2) and format (1
// formatted, 0 not) are written when the request is collected. Result 0: the
// same card as the last information request of the slot saw; -1 a new
// formatted card; -2 a new unformatted card; -10 no card.
int sceMcGetInfo(int port, int slot, int* type, int* free, int* format);
int sceMcOpen(int port, int slot, const char* name, int mode);      // -> descriptor
int sceMcClose(int fd);
int sceMcRead(int fd, void* buffer, int size);                      // -> bytes read
int sceMcWrite(int fd, const void* buffer, int size);               // -> bytes written
int sceMcSeek(int fd, int offset, int mode);                        // 0 set, 1 current, 2 end -> position
int sceMcMkdir(int port, int slot, const char* name);
// Lists the entries matching `name` ('*' and '?' in its last component) into
// `table`; mode 0 starts a listing, 1 continues the last one. -> entries.
int sceMcGetDir(int port, int slot, const char* name, unsigned mode, int maxent, sceMcTblGetDir* table);
int sceMcDelete(int port, int slot, const char* name);
int sceMcFormat(int port, int slot);
int sceMcGetEntSpace(int port, int slot, const char* path);         // -> free entries
int sceMcRename(int port, int slot, const char* name, const char* new_name);
int sceMcSetFileInfo(int port, int slot, const char* name, const char* info, unsigned flags);
// mode 1: 0 while the request runs, 1 when it finished (cmd = its function,
// result = its result; the request is then collected), -1 when no request is
// registered (cmd = 0). mode 0 waits for the end (spinning) and returns 1, or
// -1 when nothing is registered.
int sceMcSync(int mode, int* cmd, int* result);

// ---- Host extensions -----------------------------------------------------------
// Forgets every host state: the request, open files (staged writes are
// discarded), cards seen, faults, latency and history, and sets the clock
// back to its default. For tests.
void McHostReset();
// Frames between a request and its earliest completion (at least 1).
void McHostSetLatency(int frames);
// Date stamped on entries at this moment of the virtual clock; later stamps
// add the virtual time since. Default 2001-01-01 12:00:00. Entries are
// stamped from the console's clock, which this sets (years 2000 to 2099).
void McHostSetClock(const sceMcStDateTime& now);
sceMcStDateTime McHostNow();
// Clusters (1 KB) of a card, directories included. Default 8000.
void McHostSetCapacity(int slot, int clusters);

// Faults. Slots are 0 and 1.
void McHostPullCard(int slot);              // the card leaves: open files die
void McHostInsertCard(int slot);            // a card is back, seen as a new card
void McHostSetCardType(int slot, int type); // type reported by GetInfo (default 2)
// Turns the card into a blank unformatted one (its entries are removed).
// Returns 0, or MC_RES_DENIED when the directory holds things a card cannot.
int McHostUnformat(int slot);
// Formats the card at once (fixtures); same rules as sceMcFormat.
int McHostFormat(int slot);
// The game's card operation on port/slot is through: what its requests
// changed is kept when `keep`, put back otherwise. Until then (or the next
// information request) a run that ends leaves it to be put back from the
// disk. 0, or the failure keeping it met (it is then put back).
int McHostEndOperation(int port, int slot, bool keep);
// The next `count` requests of `func` after `skip` more of them finish with
// `result` and do nothing (MC_FUNC_INIT: sceMcInit returns it).
void McHostForceResult(int func, int result, int count = 1, int skip = 0);
// The next `count` reads (MC_FUNC_READ) or writes (MC_FUNC_WRITE) move only
// half of the bytes asked.
void McHostShortTransfer(int func, int count);
// The next `count` request calls are refused.
void McHostRefuseRequests(int count);

// Requests collected since the last reset, for tests.
struct McHostRecord {
    int func;
    int port;
    std::string name;   // path, or "fd N" for descriptor requests
    int mode;           // open or listing mode, seek mode, file-information flags
    int size;           // bytes asked, or the listing's maxent
    int result;
};
const std::vector<McHostRecord>& McHostHistory();
void McHostClearHistory();
int McHostCount(int func);                  // collected requests of `func`
int McHostOpenFiles();                      // descriptors not yet closed
int McHostPendingFunc();                    // function of the registered request, -1 none
