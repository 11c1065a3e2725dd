// A host disk that fills up, for the card's host files: writes to plain files
// through pwrite and write (which a test program's wrap.txt must intercept)
// take at most the room left; what goes beyond it is refused with ENOSPC, the
// part that fits is written, as a full disk does.
#pragma once

// Bytes that can still be added to plain files; -1: no limit (the default).
// Writing over bytes a file already holds takes no room.
void HostDiskSetRoom(long bytes);
long HostDiskRoom();
