// What every fuzz target shares: the console address space and kernel brought
// up once per process, inputs copied where the system would find them, and
// scratch host directories for loaders that read files.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/cdvd/cd_darfile.h"

// The heap region and the host kernel, with the calling thread as the EE main
// thread. Safe to call on every input.
void FuzzStartSystem();

// The display in the NTSC start mode with the packet pool and the task layer
// running, as the boot brings them up; the GS keeps registers but draws no
// pixels. Safe to call on every input.
void FuzzStartDisplay();

// The system, the engine heap and the archive registry: what a loader of
// archive entries needs.
void FuzzStartData();

// Where targets store what they read, so the reads are not optimised away.
extern volatile int fuzz_sink;

// Scene characters as the game steps them: the engine heap and archive
// layer, a scene context, the animation player, cameras and the character
// pools, at two vertical blanks per frame. Call once, from the initialiser.
void FuzzStartScene();

// A copy of the input in engine memory (16-byte aligned, as loaded files are);
// under AddressSanitizer every byte after `size` is poisoned, so a read past
// the input is reported even inside the allocator's rounding.
void* FuzzCopyIn(const uint8_t* data, size_t size);
void FuzzFree(void* p);

// A fresh empty directory for this process (in memory where the host has
// /dev/shm; removed at exit), and a helper that writes one file into it.
const std::string& FuzzScratchDir();
void FuzzClearScratchDir();
bool FuzzWriteFile(const std::string& path, const uint8_t* data, size_t size);

// Reads a little-endian value from a byte stream, 0 past its end: targets
// split one input into operations and payloads with it.
class FuzzBytes {
public:
    FuzzBytes(const uint8_t* data, size_t size) : p_(data), n_(size) {}
    uint32_t u8() { return n_ ? (n_--, *p_++) : 0; }
    uint32_t u16() { return u8() | (u8() << 8); }
    uint32_t u32() { return u16() | (u16() << 16); }
    // The next `len` bytes (fewer at the end) as a string.
    std::string str(size_t len) {
        if (len > n_) len = n_;
        std::string s(reinterpret_cast<const char*>(p_), len);
        p_ += len;
        n_ -= len;
        return s;
    }
    void skip(size_t len) {
        if (len > n_) len = n_;
        p_ += len;
        n_ -= len;
    }
    const uint8_t* rest() const { return p_; }
    size_t left() const { return n_; }

private:
    const uint8_t* p_;
    size_t n_;
};

// The input as entry `no` (kind `kind`) of a one-entry archive registered
// with the archive layer, as a loader would find it; null when the archive
// could not be built. FuzzDarRelease unregisters and frees it.
void* FuzzDarWrap(const uint8_t* data, size_t size, uint32_t no, uint32_t kind);
// Fixed entries (tables a target needs beside its input) built into an
// archive in the engine heap and registered; null when it could not be
// built. Free with DarDel and zuFree.
void* FuzzDarAdd(const std::vector<CdDarEntry>& entries);
// The same archive, not registered: a target builds it once and registers it
// (DarAddSize with `size`, DarDel) only for the inputs that need it.
void* FuzzDarBuild(const std::vector<CdDarEntry>& entries, u_int* size);
void FuzzDarRelease();

struct EfctInitData;
// An effect binary as archive entry `no`, as the effect targets run it: when
// it passes its check, its tree is made usable in place and handed to
// `run`, then the same over a heap copy of a fresh stored binary (freed
// after `run`).
void FuzzEachEffectTree(const uint8_t* data, size_t size, uint32_t no, void (*run)(EfctInitData* root));

// Every block the effects take for an instance, at its creation or later, is
// charged to the instances' budget: over an instance's calls, from its
// creation to its destruction, the heap takes no block uncharged. Traps,
// naming the calls, when it took one since `mark` (zuMemUnchargedCount).
void FuzzExpectCharged(uint32_t mark, const char* what);

struct EfctBinaryHeader;
// A heap copy of the stored binary `bin` (null when refused), its blocks
// taken under an allocation mark of their own; FuzzEffectTreeCopyFree frees
// them all, as not every type's copied record has a destroy of its own.
EfctInitData* FuzzEffectTreeCopy(EfctBinaryHeader* bin);
void FuzzEffectTreeCopyFree();

// Every resource an effect data header attached dropped from the lists, and
// the archive of `dar` (from FuzzDarAdd) unregistered and freed.
void FuzzEffectDataRelease(void* dar);

// FuzzStartScene and the map scene system: what the map loaders need.
void FuzzStartMapScene();

// A card's data file kept as a base image with each input laid over it: the
// file stays open, and only the bytes the last input and this one changed
// are written (a save target's input is a few patches, not the whole file).
class FuzzOverlayFile {
public:
    // `base` is the file as built, written to `path`; an input may make it
    // up to `grow` bytes longer.
    bool Open(const std::string& path, const std::vector<uint8_t>& base, size_t grow);
    // The input's bytes, set and written: the whole file (cut at the largest
    // length), or an overlay: a 24-bit length (absent: the base's), then
    // patches of a 24-bit offset (modulo the length), an 8-bit count and
    // that many bytes, cut at the length. Only what differs from the host
    // file is written.
    bool Take(bool whole, FuzzBytes& in) {
        if (whole)
            SetWhole(in.rest(), in.left());
        else
            SetPatches(in);
        return Write();
    }
    // The length the input gave the file.
    size_t size() const { return len_; }
    // A change of the base itself (written with the next input).
    void SetBase(size_t at, const void* p, size_t len);

private:
    void SetWhole(const uint8_t* data, size_t size);
    void SetPatches(FuzzBytes& in);
    bool Write();
    void Restore();
    void Touched(size_t at, size_t len);
    int fd_ = -1;
    std::vector<uint8_t> base_;   // the base image, zero-filled to the largest length
    std::vector<uint8_t> buf_;    // the file as the input makes it
    size_t base_len_ = 0, len_ = 0, file_len_ = 0;
    std::vector<std::pair<size_t, size_t>> dirty_, last_;   // [from, to) changed by this input, by the last
};
