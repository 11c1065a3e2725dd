// The model textures' archive is not needed by the frame-draw tests (missing
// textures draw with the default TEX0), and loading it would wait for the
// disc (wrap.txt).
extern "C" {
void* __wrap__Z11DataLoadDari(int) { return nullptr; }
void __wrap__Z8DataFreei(int) {}
}
