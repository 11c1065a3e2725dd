// Rune sphere table. Only what the character records ask of it is here so
// far, answering as for a sphere without a table.
#pragma once

// The sphere's `info` AND `mask`; 0 without a record.
int gSlgSphereGetInfo(int sphere_id, int mask);
// The weapon type a sphere is made for; 0 without a record.
int gSlgSphereGetWeaponType(int sphere_id);
// Magic of sphere level `no` (0..3); 0 without a record.
int gSlgSphereGetMagicID(int sphere_id, int no);
