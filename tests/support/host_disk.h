// A host disk that fills up, directories and files the host's account may
// not read, and a seam that fails any one host call or stops the world at
// one, for the card's host files. Programs using it intercept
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

// ---- The fault sweep's seam ----
// Every host call the card layer makes is one of these kinds. Programs using
// the seam also intercept read, pread, fsync, renameat, renameat2, linkat,
// unlinkat, mkdirat, getdents64, stat, fstat and fstatat. Calls on the
// program's own standard descriptors are not counted.
enum HostCall {
    HOST_OPEN, HOST_READ, HOST_WRITE, HOST_FLUSH, HOST_RENAME, HOST_LINK, HOST_UNLINK, HOST_DIRECTORY, HOST_STAT,
    HOST_ROOM, HOST_CALL_KINDS
};
const char* HostCallName(int kind);

// Counts from now: every call, and the calls that change the disk (writes,
// renames, links, removals, new directories and files).
void HostDiskCount();
long HostDiskCalls();
long HostDiskChanges();
// The kind of the nth call counted (-1: none).
int HostDiskCallKind(long n);
// The nth call counted from HostDiskCount (1: the first) fails with `err`,
// once; the kind it had is kept (-1 until then). With HOST_DISK_TRACE set in
// the environment the failed call prints its stack.
void HostDiskFailCall(long n, int err);
int HostDiskFailedKind();
// A second call that fails with `err`, once: two faults in one operation.
void HostDiskAlsoFailCall(long n, int err);
// The changes counted before that call (-1 until it failed).
long HostDiskFailedAtChange();
// The world stops at the nth call that changes the disk: that call and every
// later one fail with EIO without reaching the disk, as for a program killed
// there, until HostDiskReset.
void HostDiskStopAtChange(long n);
bool HostDiskStopped();
// Hard links are refused (EPERM), as a FAT drive refuses them.
void HostDiskNoLinks(bool on);

// Directory syncs and plain-file syncs made, and directory listings read
// (getdents64 calls), since the program started.
long HostDiskDirectorySyncs();
long HostDiskListings();
// Syncs of plain files fail with `err` (0: none does).
void HostDiskFailFileSyncs(int err);

// Every fault off: as much room as the disk has, nothing denied, nothing
// counted, failed or stopped.
void HostDiskReset();
