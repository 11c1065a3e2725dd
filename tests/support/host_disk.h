// A host disk that fills up, and directories and files the host's account
// may not read, for the card's host files. Programs using it intercept
// pwrite, write, fstatvfs and openat in their wrap.txt: writes to plain files
// take at most the room left, each file in whole blocks of the disk's (what
// goes beyond it is refused with ENOSPC, the part that fits is written, as a
// full disk does), the disk reports that room as its free space, and opening a denied directory or file fails with
// EACCES, as it does for a user who is not root whatever its mode.
#pragma once
#include <string>

// Bytes that can still be added to plain files; -1: no limit (the default).
// Writing over bytes a file already holds takes no room.
void HostDiskSetRoom(long bytes);
long HostDiskRoom();

// Another program takes all the room left when the next file whose name
// ends with `suffix` is created; "" (the default) never.
void HostDiskFillOnCreate(const std::string& suffix);

// Directories named `name` (a path as it is opened: a name in a directory,
// or a whole path) cannot be opened; "" (the default) denies none.
void HostDiskDenyDirectory(const std::string& name);
// Plain files named `name` cannot be opened; "" (the default) denies none.
void HostDiskDenyFile(const std::string& name);

// Every fault off: as much room as the disk has, nothing denied.
void HostDiskReset();
