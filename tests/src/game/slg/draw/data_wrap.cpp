// No model archive is needed here, and loading one would wait for the disc.
extern "C" {
void* __wrap__Z11DataLoadDari(int) { return nullptr; }
void __wrap__Z8DataFreei(int) {}
}
