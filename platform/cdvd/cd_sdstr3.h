// The IOP stream module as remote-call server 0x30: it shares the drive
// between the sound streams and the EE's data reads. No sound stream of the
// host ever holds the drive, so a request is granted at once unless a test
// has the module answer "not yet".
//
// Functions: 0 asks again, 1 requests the drive, 2 releases it; each answers
// with a 64-byte reply whose first word is 1 when the EE may use the drive.
#pragma once

constexpr unsigned int CD_SDSTR3_SERVER = 0x30;

// Registers the server with the remote-call layer (again after a reset).
void CdSdStr3Install();
// The next `count` requests (functions 0 and 1) are answered "not yet".
void CdSdStr3Deny(int count);
// Whether the EE holds the drive (granted and not yet released).
bool CdSdStr3EeOwnsDrive();
