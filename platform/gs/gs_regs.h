// The GS general registers (both drawing contexts), the vertex queue with its
// drawing kicks, and the record of what the GS was told, one per displayed
// frame.
//
// A frame's record runs from one display switch (a write of DISPFB1 through
// GsPrivWrite) to the next, that write included. It holds the general
// registers as they stood when the frame began, every register write in order
// (general ones from the GIF paths, privileged ones from the CPU), every
// assembled primitive with its vertices and the number of writes before it (so
// the register state it was drawn with can be rebuilt), and the image data
// handed to the transfer port. Transfers, the CLUT buffer and TEXFLUSH act on
// local memory (gs_mem.h); each completed primitive is also drawn into local
// memory (gs_draw.h, docs/gs-drawing.md).
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <type_traits>
#include <utility>

enum {
    GS_PRIM = 0x00,
    GS_RGBAQ = 0x01,
    GS_ST = 0x02,
    GS_UV = 0x03,
    GS_XYZF2 = 0x04,
    GS_XYZ2 = 0x05,
    GS_TEX0_1 = 0x06,
    GS_TEX0_2 = 0x07,
    GS_CLAMP_1 = 0x08,
    GS_CLAMP_2 = 0x09,
    GS_FOG = 0x0a,
    GS_XYZF3 = 0x0c,
    GS_XYZ3 = 0x0d,
    GS_TEX1_1 = 0x14,
    GS_TEX1_2 = 0x15,
    GS_TEX2_1 = 0x16,
    GS_TEX2_2 = 0x17,
    GS_XYOFFSET_1 = 0x18,
    GS_XYOFFSET_2 = 0x19,
    GS_PRMODECONT = 0x1a,
    GS_PRMODE = 0x1b,
    GS_TEXCLUT = 0x1c,
    GS_SCANMSK = 0x22,
    GS_MIPTBP1_1 = 0x34,
    GS_MIPTBP1_2 = 0x35,
    GS_MIPTBP2_1 = 0x36,
    GS_MIPTBP2_2 = 0x37,
    GS_TEXA = 0x3b,
    GS_FOGCOL = 0x3d,
    GS_TEXFLUSH = 0x3f,
    GS_SCISSOR_1 = 0x40,
    GS_SCISSOR_2 = 0x41,
    GS_ALPHA_1 = 0x42,
    GS_ALPHA_2 = 0x43,
    GS_DIMX = 0x44,
    GS_DTHE = 0x45,
    GS_COLCLAMP = 0x46,
    GS_TEST_1 = 0x47,
    GS_TEST_2 = 0x48,
    GS_PABE = 0x49,
    GS_FBA_1 = 0x4a,
    GS_FBA_2 = 0x4b,
    GS_FRAME_1 = 0x4c,
    GS_FRAME_2 = 0x4d,
    GS_ZBUF_1 = 0x4e,
    GS_ZBUF_2 = 0x4f,
    GS_BITBLTBUF = 0x50,
    GS_TRXPOS = 0x51,
    GS_TRXREG = 0x52,
    GS_TRXDIR = 0x53,
    GS_HWREG = 0x54,
    GS_SIGNAL = 0x60,
    GS_FINISH = 0x61,
    GS_LABEL = 0x62,
    GS_NOP = 0x7f,   // A+D target that writes nothing
    GS_REG_MAX = 0x80,
};

// Primitive types (PRIM bits 0-2).
enum {
    GS_PRIM_POINT = 0,
    GS_PRIM_LINE = 1,
    GS_PRIM_LINESTRIP = 2,
    GS_PRIM_TRI = 3,
    GS_PRIM_TRISTRIP = 4,
    GS_PRIM_TRIFAN = 5,
    GS_PRIM_SPRITE = 6,
};
constexpr uint32_t GS_PRIM_CTXT = 1u << 9;

// A vertex as the GS captured it: the XYZ write plus the attribute registers
// current at that moment.
struct GsVertex {
    uint16_t x, y;   // 12.4 fixed point
    uint32_t z;
    uint8_t f;       // fog value (XYZF's F, else the FOG register)
    uint8_t r, g, b, a;
    float q;
    float s, t;
    uint16_t u, v;   // 10.4 fixed point
};

// path: GIF path 1-3 for general registers; 0 for privileged registers
// written by the CPU (reg is then the privileged register number of gs_lib.h).
struct GsWrite {
    uint64_t value;
    uint16_t reg;
    uint8_t path;
    uint8_t priv;
};

struct GsPrim {
    uint32_t write_index;   // writes of the frame recorded before this primitive
    uint16_t prim;          // type (bits 0-2) and the attributes in effect (bits 3-10)
    uint8_t n;              // vertices used
    uint8_t path;
    GsVertex v[3];
};

struct GsImage {
    uint32_t write_index;
    uint32_t qwc;
    uint8_t path;
};

// A growing array of plain records whose new slots are not cleared first:
// recording is on the path of every register write.
template <class T>
class GsList {
    static_assert(std::is_trivially_copyable_v<T>);

public:
    GsList() = default;
    GsList(const GsList&) = delete;
    GsList& operator=(const GsList&) = delete;
    GsList(GsList&& o) noexcept { swap(o); }
    GsList& operator=(GsList&& o) noexcept {
        swap(o);
        return *this;
    }
    ~GsList() { std::free(data_); }

    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    const T& operator[](size_t i) const { return data_[i]; }
    const T& back() const { return data_[size_ - 1]; }
    T& back() { return data_[size_ - 1]; }
    const T* begin() const { return data_; }
    const T* end() const { return data_ + size_; }
    void clear() { size_ = 0; }
    // A new last element, left as the memory held it.
    T& push() {
        if (size_ == capacity_) grow();
        return data_[size_++];
    }
    void push_back(const T& v) { push() = v; }
    // Room for k more elements, so that the next k push_reserved calls need
    // no check.
    void reserve_more(size_t k) {
        while (capacity_ - size_ < k) grow();
    }
    T& push_reserved() { return data_[size_++]; }
    // k new last elements, left as the memory held them.
    T* push_n(size_t k) {
        reserve_more(k);
        T* p = data_ + size_;
        size_ += k;
        return p;
    }
    // Room for k more elements after the last, which the caller fills and
    // then adds (at most k) with added().
    T* spare(size_t k) {
        reserve_more(k);
        return data_ + size_;
    }
    void added(size_t k) { size_ += k; }
    void swap(GsList& o) noexcept {
        std::swap(data_, o.data_);
        std::swap(size_, o.size_);
        std::swap(capacity_, o.capacity_);
    }

private:
    void grow() {
        size_t n = capacity_ ? capacity_ * 2 : 256;
        T* p = static_cast<T*>(std::realloc(static_cast<void*>(data_), n * sizeof(T)));
        if (!p) std::abort();
        data_ = p;
        capacity_ = n;
    }
    T* data_ = nullptr;
    size_t size_ = 0;
    size_t capacity_ = 0;
};

struct GsFrame {
    uint32_t number;                  // display switches before the frame began
    uint64_t start[GS_REG_MAX];       // general registers when it began
    GsList<GsWrite> writes;
    GsList<GsPrim> prims;
    GsList<GsImage> images;
    uint32_t noop_writes;             // A+D writes to address 0x7F
    bool overflow;                    // the frame outgrew the record; later writes were not kept
};

// The frame being recorded and the last one ended by a display switch.
const GsFrame& GsRecordCurrent();
const GsFrame& GsRecordLast();
// Empties both records (the current one starts from the present registers).
void GsRecordClear();
// Ends the current frame: it becomes the last one and a new one begins.
void GsRecordEndFrame();
void GsRecordPrivWrite(int reg, uint64_t value);
// Recording on (the default) or off: off keeps both records empty, for runs
// where nothing reads them (a record of a model frame is tens of megabytes).
void GsRecordSetEnabled(bool on);

// Writes a general register, with its effects (PRIM restarts the vertex
// queue, XYZ writes add vertices and kick drawing).
void GsRegWrite(int reg, uint64_t value, int path);
// The three writes of one model vertex, ST, RGBAQ and then XYZF2 or XYZF3
// (`xyz_reg`), in one call: the same effects and record as three
// GsRegWrite calls.
void GsRegWriteVertex(uint64_t st, uint64_t rgbaq, int xyz_reg, uint64_t xyz, int path);
// A run of such vertices (no other register written between them), in
// order: the same effects and record as GsRegWriteVertex for each.
struct GsVertexWrite {
    uint64_t st, rgbaq, xyz;
    int xyz_reg;   // GS_XYZF2 or GS_XYZF3
};
void GsRegWriteVertices(const GsVertexWrite* v, size_t n, int path);
// `n` quadwords of A+D data (a value, then the register's address in the
// next word's low byte): the same effects and record as a GsRegWrite each.
void GsRegWriteAD(const void* data, size_t n, int path);
uint64_t GsRegRead(int reg);
// Image data for the host-to-local transfer port: written to local memory
// by the open transfer, and recorded.
void GsImageWrite(int path, const void* data, size_t qwc);
// Clears the registers and the vertex queue (PRMODECONT reads 1 afterwards).
void GsRegsReset();

// The registers as they stood after the frame's first write_index writes.
void GsRegsAt(const GsFrame& f, uint32_t write_index, uint64_t regs[GS_REG_MAX]);
// A register as the primitive was drawn with it; a context register named by
// its _1 address gives the _2 one for a primitive drawn with context 2.
uint64_t GsPrimReg(const GsFrame& f, const GsPrim& p, int reg);
