// The model drawer's start-up loads nothing from a disc here.
extern "C" {
void* __wrap__Z11DataLoadDari(int) { return nullptr; }
void __wrap__Z8DataFreei(int) {}
}
