// The card file system of one slot: the slot's host directory holds the
// card's directories and files, and an index file beside them keeps what a
// host file system cannot (entry order, attributes, creation and modification
// times). Every call finishes at once and answers with a request result
// (MC_RES_*); the asynchronous contract is libmc's.
//
// Names are confined: a path is a list of card names separated by '/', and a
// card name has 1 to 31 characters, does not begin with '.', and holds no '\',
// no "..", no control character and, outside a listing pattern, no '*' or '?'.
// Nothing is ever followed out of the slot directory (no symbolic links).
#pragma once
#include <cstdint>
#include <string>

#include "platform/mc/libmc.h"

struct McCardProbe {
    bool present;       // the slot directory exists
    bool formatted;     // and holds the index, or cannot be read (never taken for unformatted)
    uint64_t dev, ino;  // which directory it is
};

McCardProbe McCardProbeSlot(int slot);

// Card capacity in clusters and the space rule.
void McCardSetCapacity(int slot, int clusters);
int McCardFree(int slot);                              // free clusters, or < 0

int McCardGetDir(int slot, const std::string& pattern, int start, int maxent, sceMcTblGetDir* table);
int McCardEntSpace(int slot, const std::string& path);
int McCardMkdir(int slot, const std::string& path);
int McCardDelete(int slot, const std::string& path);
int McCardRename(int slot, const std::string& path, const std::string& new_name);
int McCardSetInfo(int slot, const std::string& path, const sceMcTblGetDir& info, unsigned flags);
int McCardFormat(int slot);
int McCardUnformat(int slot);
// Reads again what changed on the host since the card was read (an
// information request: the card may have changed outside the layer), and
// ends the operation before it.
void McCardRefresh(int slot);
// Removes staged-write files that no open descriptor owns (left by a crash).
void McCardCleanTemps(int slot);
// The caller's operation is through: what it changed is kept (`keep`), or
// put back. MC_RES_OK, or the host's fault when it could not be kept (the
// operation is then put back).
int McCardEndOperation(int slot, bool keep);

// Files. A file opened for writing is staged: its writes go to a copy beside
// it, which replaces the file only when it is closed, so the old contents stay
// whole until then. The versions an operation's closes replaced are kept
// until the operation ends (McCardEndOperation, or the next McCardRefresh):
// a write the host fails puts them back, and so does the next look at the
// card after a run that ended first (mc_card_journal).
int McCardOpen(int slot, const std::string& path, int mode);   // -> descriptor
int McCardClose(int fd);
int McCardRead(int fd, void* buffer, int size, bool short_transfer);
int McCardWrite(int fd, const void* buffer, int size, bool short_transfer);
int McCardSeek(int fd, int offset, int mode);
// Slot of a descriptor; -1 when it is not open. `dead` reports a descriptor
// whose card went away.
int McCardFileSlot(int fd, bool* dead);
// The card left: its descriptors die and their staged writes are dropped.
void McCardDropFiles(int slot);
int McCardOpenFiles();
void McCardReset();

// Entry stamps: the console's clock (platform/cdvd/cd_clock.h), which the
// setter sets.
void McCardSetClock(const sceMcStDateTime& now);
sceMcStDateTime McCardNow();
