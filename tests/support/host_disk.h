// A host disk that fills up, and directories the host's account may not
// read, for the card's host files. Programs using it intercept pwrite, write,
// fstatvfs and openat in their wrap.txt: writes to plain files take at most
// the room left (what goes beyond it is refused with ENOSPC, the part that
// fits is written, as a full disk does), the disk reports that room as its
// free space, and opening a denied directory fails with EACCES, as it does
// for a user who is not root whatever the directory's mode.
#pragma once
#include <string>

// Bytes that can still be added to plain files; -1: no limit (the default).
// Writing over bytes a file already holds takes no room.
void HostDiskSetRoom(long bytes);
long HostDiskRoom();

// Directories named `name` cannot be opened; "" (the default) denies none.
void HostDiskDenyDirectory(const std::string& name);
