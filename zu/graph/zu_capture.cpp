/*
 * Reads the displayed buffer back from GS memory in strips, converts each row to 24-bit colour and
 * writes it from the bottom row up. zuCaptureScreen picks the pass, decodes the display registers,
 * builds the file names and calls capture_image for the Z buffer, if asked, and then for the
 * frame. A two-field capture spans two calls: the first leaves its rows in a temporary file, the
 * second interleaves them with its own. The pending state, names and buffers live in the one
 * static `capture_work`, so captures must not overlap.
 */
#include "zu/graph/zu_capture.h"

#include <cstdio>
#include <cstring>

#include "platform/cdvd/cd_fileio.h"
#include "platform/gs/gs_mem.h"
#include "platform/gs/gs_store.h"
#include "zu/cd/zu_hd.h"
#include "zu/graph/zu_graphic.h"
#include "zu/libc/zu_libc.h"
#include "zu/sys/zu_system.h"

namespace {

constexpr int CHUNK_ROWS = 8;
constexpr int BMP_HEADER_SIZE = 54;

struct CaptureWork {
    char capture_prefix[CAPTURE_PREFIX_SIZE];
    int capture_no;
    char zu_capture_file_name[CAPTURE_FILE_NAME_SIZE];   // one-shot name; empty: numbered
    // Serves only as a flag: the second pass reads the display given to its own call.
    const sceGsDispEnv* zu_capture_next;      // display of a pending second-field pass
    int zu_capture_next_fr;                   // field shown when the first pass ran
    alignas(64) sceGsStoreImage store;
    // The transfer buffer: DMA writes it, so it lives in static memory.
    alignas(64) u_char buf[CHUNK_ROWS * CAPTURE_WIDTH * 4];
    // A padded row at the full width of 640 takes 1920 bytes.
    u_char row[CAPTURE_WIDTH * 3 + 3];
    u_char other[CAPTURE_WIDTH * 3 + 3];
};

CaptureWork capture_work;

// Low byte first, the order BMP fields use, at any alignment: 54 through put32 becomes 36 00 00 00
// in hex.
void put16(u_char* p, u_int v) {
    p[0] = static_cast<u_char>(v);
    p[1] = static_cast<u_char>(v >> 8);
}
void put32(u_char* p, u_int v) {
    put16(p, v);
    put16(p + 2, v >> 16);
}

bool name_char(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
}

// One converted row: blue, green, red per pixel, then zeros to the row size.
void convert_row(const u_char* src, int width, int psm, u_char* dst, int row_size) {
    for (int x = 0; x < width; x++) {
        u_char* d = dst + 3 * x;
        switch (psm) {
        case GS_PSMCT32:
            d[0] = src[4 * x + 2];
            d[1] = src[4 * x + 1];
            d[2] = src[4 * x + 0];
            break;
        case GS_PSMCT24:
            d[0] = src[3 * x + 2];
            d[1] = src[3 * x + 1];
            d[2] = src[3 * x + 0];
            break;
        case GS_PSMCT16:
        case GS_PSMCT16S: {
            // Red is in the low five bits, green in the next five, blue in bits 10 to 14; bit 15
            // is dropped. Times 8 turns 31 into 248, so full white comes out slightly below 255.
            u_int v = src[2 * x] | static_cast<u_int>(src[2 * x + 1]) << 8;
            d[0] = static_cast<u_char>(((v >> 10) & 31) * 8);
            d[1] = static_cast<u_char>(((v >> 5) & 31) * 8);
            d[2] = static_cast<u_char>((v & 31) * 8);
            break;
        }
        case GS_PSMZ16:
        case GS_PSMZ16S:
            // The depth goes in raw, low byte as blue and high byte as green: 0x1234 is stored as
            // 34 12 00.
            d[0] = src[2 * x];
            d[1] = src[2 * x + 1];
            d[2] = 0;
            break;
        case GS_PSMZ32:
            // Three bytes a pixel fit the file: the low 24 bits of depth.
            std::memcpy(d, src + 4 * x, 3);
            break;
        default:
            std::memcpy(d, src + 3 * x, 3);
            break;
        }
    }
    // BMP rows are a multiple of four bytes long: 5 pixels make 15 bytes, so one zero follows.
    std::memset(dst + 3 * width, 0, static_cast<size_t>(row_size - 3 * width));
}

// A 14-byte file header and a 40-byte info header, with unset fields zero, which includes "no
// compression". The positive height declares the rows stored bottom up, the order capture_image
// writes them in. For 640 by 448 the file size is 1920 * 448 + 54 = 860214.
void write_header(u_char* h, int width, int height, int row_size) {
    std::memset(h, 0, BMP_HEADER_SIZE);
    put16(h + 0, 0x4D42);
    put32(h + 2, static_cast<u_int>(BMP_HEADER_SIZE + row_size * height));
    put32(h + 10, BMP_HEADER_SIZE);
    put32(h + 14, 40);
    put32(h + 18, static_cast<u_int>(width));
    put32(h + 22, static_cast<u_int>(height));
    put16(h + 26, 1);
    put16(h + 28, 24);
}

bool write_all(int fd, const void* data, int size) { return sceWrite(fd, data, size) == size; }

// One image (the frame buffer or the Z buffer) of a capture pass.
// pass: 0 single, 1 first field (raw rows to the temporary file), 2 second
// field (merged with the temporary file's rows).
bool capture_image(int pass, u_int bp, int bw, int psm, int x0, int y0, int width, int height,
                   const char* bmp_name, const char* tmp_name) {
    CaptureWork& w = capture_work;
    int row_size = (3 * width + 3) & ~3;
    int out = sceOpen(pass == 1 ? tmp_name : bmp_name, SCE_WRONLY | SCE_CREAT | SCE_TRUNC);
    int in = -1;
    if (out >= 0 && pass == 2) in = sceOpen(tmp_name, SCE_RDONLY);
    if (out < 0 || (pass == 2 && in < 0)) {
        zulibc::printf("CAPTURE: file open error!\n");
        if (out >= 0) sceClose(out);
        return false;
    }
    bool ok = true;
    if (pass != 1) {
        u_char header[BMP_HEADER_SIZE];
        write_header(header, width, pass == 2 ? height * 2 : height, row_size);
        ok = write_all(out, header, BMP_HEADER_SIZE);
    }
    int bytes = GsPsmBits(psm) / 8;
    int chunk = pass == 2 ? 1 : CHUNK_ROWS;
    // Rows from the bottom of the picture upwards.
    for (int bottom = height; ok && bottom > 0; bottom -= chunk) {
        // Height 20 in chunks of 8 reads rows 12 to 19, then 4 to 11, then 0 to 3, and the inner
        // loop walks each chunk backwards. Pass 1 writes its rows in this same order, which lets
        // pass 2 read the temporary file straight through beside its own rows.
        int top = bottom - chunk < 0 ? 0 : bottom - chunk;
        int n = bottom - top;
        sceGsSetDefStoreImage(&w.store, static_cast<short>(bp), static_cast<short>(bw), static_cast<short>(psm),
                              static_cast<short>(x0), static_cast<short>(y0 + top), static_cast<short>(width),
                              static_cast<short>(n));
        // The transfer packet was just built through the data cache and must reach memory before
        // DMA reads it.
        FlushCache(0);
        // A failed read-back turns into black rows and the capture goes on; only file errors stop
        // it.
        if (sceGsExecStoreImage(&w.store, w.buf) != 0) std::memset(w.buf, 0, sizeof w.buf);
        sceGsSyncPath(0, 0);
        for (int r = n - 1; ok && r >= 0; r--) {
            convert_row(w.buf + static_cast<size_t>(r) * width * bytes, width, psm, w.row, row_size);
            if (pass != 2) {
                ok = write_all(out, w.row, row_size);
                continue;
            }
            // A short temporary file leaves the missing rows black rather
            // than the file shorter than its header says.
            int got = sceRead(in, w.other, row_size);
            if (got < 0) got = 0;
            if (got < row_size) std::memset(w.other + got, 0, static_cast<size_t>(row_size - got));
            if (w.zu_capture_next_fr == 0) ok = write_all(out, w.other, row_size) && write_all(out, w.row, row_size);
            else ok = write_all(out, w.row, row_size) && write_all(out, w.other, row_size);
        }
    }
    if (in >= 0) sceClose(in);
    if (sceClose(out) < 0) ok = false;
    if (!ok) {
        zulibc::printf("CAPTURE: file write error!\n");
        return false;
    }
    // After a failure the temporary file stays; the next first pass under that name truncates it.
    if (pass == 2) sceRemove(tmp_name);
    if (pass != 1) zulibc::printf("CAPTURE: saved to %s\n", bmp_name);
    return true;
}

}  // namespace

void zuSetCapturePrefix(const char* prefix) {
    CaptureWork& w = capture_work;
    // Cleared before the checks, so a refusal leaves no prefix rather than the old one.
    w.capture_prefix[0] = '\0';
    if (!prefix) return;
    size_t n = 0;
    bool good = true;
    // Stops after 32 characters, so a longer string is not scanned to its end; 31 characters still
    // fit with the terminator.
    for (; prefix[n] && n < CAPTURE_PREFIX_SIZE; n++) good = good && name_char(prefix[n]);
    if (!good || n >= CAPTURE_PREFIX_SIZE) {
        // The prefix becomes part of a host path: nothing that could leave
        // the host directory or overrun the name is taken.
        std::fprintf(stderr, "capture: prefix '%.40s%s' refused: use at most %d letters, digits, '_' or '-'\n",
                     prefix, n > 40 ? "..." : "", CAPTURE_PREFIX_SIZE - 1);
        return;
    }
    std::memcpy(w.capture_prefix, prefix, n + 1);
}

const char* zuCapturePrefix() { return capture_work.capture_prefix; }

void zuSetCaptureFileName(const char* name) {
    CaptureWork& w = capture_work;
    w.zu_capture_file_name[0] = '\0';
    if (!name) return;
    size_t n = std::strlen(name);
    // The comma is refused too because it separates host and folder in an "atfile:" name.
    bool good = n > 0 && n < CAPTURE_FILE_NAME_SIZE && !std::strpbrk(name, "/\\:,") && std::strcmp(name, "..") != 0;
    if (!good) {
        std::fprintf(stderr, "capture: file name '%.40s%s' refused\n", name, n > 40 ? "..." : "");
        return;
    }
    std::memcpy(w.zu_capture_file_name, name, n + 1);
}

int zuCaptureNext() { return capture_work.zu_capture_next ? 1 : 0; }

void zuCaptureScreen(const sceGsDispEnv* disp, int psmz) {
    CaptureWork& w = capture_work;
    if (!disp) return;
    int pass = 0;
    if (w.zu_capture_next) {
        pass = 2;
        // Cleared before the work starts, so a second pass that fails is not retried and the next
        // call begins a new capture.
        w.zu_capture_next = nullptr;
    } else if (zuGsGetInterMode() == 1 && zuGsGetFFMode() == 1) {
        pass = 1;
        w.zu_capture_next = disp;
        // Bit 13 of CSR is the field being shown; the merge needs it to decide which pass's rows
        // lie lower.
        w.zu_capture_next_fr = static_cast<int>((GsPrivRead(GS_CSR) >> 13) & 1);
    }
    zuDispEnv env{disp->pmode, disp->smode2, disp->dispfb, disp->display, disp->bgcolor};
    int width = zuCrtcGetWidth(&env);
    int height = zuCrtcGetHeight(&env);
    // The static row buffers are sized for CAPTURE_WIDTH and a wider display would overrun them.
    if (width > CAPTURE_WIDTH) {
        zulibc::printf("CAPTURE: width > %d! check your zu_capture:CAPTURE_WIDTH\n", CAPTURE_WIDTH);
        w.zu_capture_next = nullptr;
        return;
    }
    // DISPFB layout: frame base in bits 0 to 8, buffer width from bit 9, pixel format from bit 15,
    // and the x and y offsets from bits 32 and 43.
    u_int fbp = static_cast<u_int>(disp->dispfb & 0x1ff);
    int fbw = static_cast<int>((disp->dispfb >> 9) & 0x3f);
    int psm = static_cast<int>((disp->dispfb >> 15) & 0x1f);
    int dbx = static_cast<int>((disp->dispfb >> 32) & 0x7ff);
    int dby = static_cast<int>((disp->dispfb >> 43) & 0x7ff);

    const char* device = zuHdDeviceName();
    char bmp[256], bmpz[256], tmp[256], tmpz[256];   // device, prefix and name are bounded below
    // Name and number change only after the last pass, so both passes build the same names. On
    // host0: with prefix "run1_" and number 3 they are "host0:run1_screen03.bmp" and
    // "host0:run1_screen03z.bmp".
    if (w.zu_capture_file_name[0]) {
        std::snprintf(bmp, sizeof bmp, "%.63s%.31s%.63s.bmp", device, w.capture_prefix, w.zu_capture_file_name);
        std::snprintf(bmpz, sizeof bmpz, "%.63s%.31s%.63sz.bmp", device, w.capture_prefix, w.zu_capture_file_name);
    } else {
        std::snprintf(bmp, sizeof bmp, "%.63s%.31sscreen%02d.bmp", device, w.capture_prefix, w.capture_no);
        std::snprintf(bmpz, sizeof bmpz, "%.63s%.31sscreen%02dz.bmp", device, w.capture_prefix, w.capture_no);
    }
    // Both calls of a two-field capture need the same device, prefix and choice of Z buffer, or
    // the second looks for a file the first did not write.
    std::snprintf(tmp, sizeof tmp, "%.63s%.31sscreen__.tmp", device, w.capture_prefix);
    std::snprintf(tmpz, sizeof tmpz, "%.63s%.31sscreen__z.tmp", device, w.capture_prefix);

    // Held for the whole capture. capture_image therefore uses the sce calls directly: a zuHd
    // function would wait for this same semaphore.
    if (!zuHdWaitSema()) return;
    bool ok = true;
    if (psmz) {
        // The Z buffer lies where the display layer keeps it, as wide as the
        // displayed buffer.
        u_int zbp = zuGraphicZBufferAddress() / 64;
        ok = capture_image(pass, zbp, fbw, psmz, dbx, dby, width, height, bmpz, tmpz);
    }
    // The register counts the base in 2048-word pages and the store call in 64-word blocks, hence
    // 32: page 70 is block 2240.
    if (ok) ok = capture_image(pass, fbp * 32, fbw, psm, dbx, dby, width, height, bmp, tmp);
    zuHdSignalSema();
    if (!ok) {
        w.zu_capture_next = nullptr;
        return;
    }
    // A failed capture keeps its number or one-shot name for the next try.
    if (pass != 1) {
        if (w.zu_capture_file_name[0]) w.zu_capture_file_name[0] = '\0';
        else w.capture_no++;
    }
}
