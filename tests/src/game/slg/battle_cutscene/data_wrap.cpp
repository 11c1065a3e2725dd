// The models' archives are in the test's own archive already: a load ends at
// once instead of waiting for a disc.
extern "C" {
int __wrap__Z15DataLoadBackDari(int) { return 0; }
int __wrap__Z17DataLoadBackDarAtiPv(int, void*) { return 0; }
}
