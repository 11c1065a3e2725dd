// Host calls the card layer and its journal share: the card's answer to a
// failed host call, whole writes and copies, directory listings read through
// the handle, and removal of a directory's contents.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

// A host disk without room is a card without room, anything else a refusal.
int McCardHostFault(int err);
// Whether `name` (a path under `dirfd`) is not there, asked anew: a call that
// failed with "no such entry" may have failed for another reason (an I/O
// error reported badly, a card that answers for a moment), so absence is
// taken only when the host says so twice. False (errno EIO) when it is there
// or the host cannot tell.
bool McCardGone(int dirfd, const char* name);
// The same after the failed call set errno: ENOENT and gone when asked anew.
bool McCardAbsent(int dirfd, const char* name);
bool McCardWriteAll(int fd, const void* data, size_t size);
// Copies the plain file `from` to `to` in `dirfd`, flushed: MC_RES_OK or
// the host's fault (nothing left at `to`).
int McCardCopyFile(int dirfd, const char* from, const char* to);

// A host name and the kind the directory gives for it (d_type, DT_UNKNOWN
// where the host file system does not say).
struct McCardHostName {
    std::string name;
    unsigned char type;
};
// Every host name of a directory except "." and "..", by name; false when
// the host could not list it whole.
bool McCardHostNames(int dirfd, std::vector<McCardHostName>& out);
// Removes everything the directory holds, as far as the host allows.
void McCardRemoveTree(int dirfd);
// Removes `name` in `dirfd` whatever it is (a directory goes whole). True
// when it is gone.
bool McCardRemoveEntry(int dirfd, const char* name);
