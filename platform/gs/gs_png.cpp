/*
 * Turns a GsPicture into an RGB PNG file and reads PNG files back as RGBA rows, with libpng doing
 * the coding. The public functions own the FILE, the vectors and the PngError, and pass plain
 * pointers down to encode and decode, which own only libpng's structures. A libpng error lands in
 * on_error, which stores the text in the PngError and jumps back into encode or decode; that frees
 * the structures and returns false, and the caller builds the final message from the text.
 */
#include "platform/gs/gs_png.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

// libpng reports errors by longjmp: the functions that set the jump point
// hold only plain data, and the message is kept in a fixed buffer.
struct PngError {
    char text[200];
};

// A failed write of the file is reported by its reason (errno, which the
// failed fwrite set), not by libpng's "Write Error".
void on_error(png_structp png, png_const_charp message) {
    auto* e = static_cast<PngError*>(png_get_error_ptr(png));
    const int err = errno;
    if (std::strcmp(message, "Write Error") == 0 && err) std::snprintf(e->text, sizeof e->text, "%s", std::strerror(err));
    else std::snprintf(e->text, sizeof e->text, "%s", message);
    // libpng requires that an error handler never return, so control leaves here for the setjmp in
    // encode or decode.
    png_longjmp(png, 1);
}
// Installed so that libpng does not print warnings to stderr itself; they do not fail the call.
void on_warning(png_structp, png_const_charp) {}

bool encode(std::FILE* f, uint32_t width, uint32_t height, const uint8_t* rgba, uint8_t* row, PngError* e) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, e, on_error, on_warning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        std::snprintf(e->text, sizeof e->text, "out of memory");
        return false;
    }
    // png and info are set before this point and not changed after it, so both still hold valid
    // values when a jump returns here.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, f);
    // Fast compression: a run may write a picture every frame.
    png_set_compression_level(png, 1);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (uint32_t y = 0; y < height; y++) {
        const uint8_t* src = rgba + size_t{y} * width * 4;
        // Drops the alpha byte: pixel 2 goes from source bytes 8-10 to row bytes 6-8.
        for (uint32_t x = 0; x < width; x++) std::memcpy(&row[x * 3], &src[x * 4], 3);
        png_write_row(png, row);
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

// Reads the header into *width, *height; then, when `rgba` is given, the rows.
bool decode(std::FILE* f, uint32_t* width, uint32_t* height, uint8_t* (*room)(void*, uint32_t, uint32_t), void* ctx,
            PngError* e) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, e, on_error, on_warning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        std::snprintf(e->text, sizeof e->text, "out of memory");
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_init_io(png, f);
    png_read_info(png, info);
    // These transforms bring palette, grey and 16-bit images to four 8-bit channels; the filler
    // adds alpha 0xff only where the image has none after expansion. They must be set before
    // png_read_update_info, which applies them to the row layout.
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_set_filler(png, 0xff, PNG_FILLER_AFTER);
    png_read_update_info(png, info);
    *width = png_get_image_width(png, info);
    *height = png_get_image_height(png, info);
    // The buffer can be sized only now that the header is read: four bytes a pixel, so 640 x 448
    // needs 1146880.
    uint8_t* out = room(ctx, *width, *height);
    for (uint32_t y = 0; y < *height; y++) png_read_row(png, out + size_t{y} * *width * 4, nullptr);
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

uint8_t* grow(void* ctx, uint32_t width, uint32_t height) {
    auto* v = static_cast<std::vector<uint8_t>*>(ctx);
    v->assign(size_t{width} * height * 4, 0);
    return v->data();
}

}  // namespace

bool GsPngWrite(const std::string& path, const GsPicture& picture, std::string& error) {
    // A buffer larger than needed passes; a shorter one would make encode read past its end.
    if (!picture.width || !picture.height || picture.rgba.size() < size_t{picture.width} * picture.height * 4) {
        error = "no picture to write";
        return false;
    }
    // Written under a temporary name and renamed when complete, so that a
    // failed write (a full disk) leaves no truncated picture behind.
    const std::string temp = path + ".part";
    std::FILE* f = std::fopen(temp.c_str(), "wb");
    if (!f) {
        error = "cannot write '" + path + "': " + std::strerror(errno);
        return false;
    }
    std::vector<uint8_t> row(size_t{picture.width} * 3);
    PngError e{};
    // Cleared so that on_error cannot report a stale reason left by an earlier call.
    errno = 0;
    bool ok = encode(f, picture.width, picture.height, picture.rgba.data(), row.data(), &e);
    // Bytes still in the stdio buffer may meet a full disk only here, after encode has succeeded.
    if (ok && std::fflush(f) != 0) {
        std::snprintf(e.text, sizeof e.text, "%s", std::strerror(errno));
        ok = false;
    }
    // The file is closed even after a failure, but `ok` is tested so that the first error's text
    // is kept.
    if (std::fclose(f) != 0 && ok) {
        std::snprintf(e.text, sizeof e.text, "%s", std::strerror(errno));
        ok = false;
    }
    if (ok && std::rename(temp.c_str(), path.c_str()) != 0) {
        std::snprintf(e.text, sizeof e.text, "%s", std::strerror(errno));
        ok = false;
    }
    if (!ok) {
        std::remove(temp.c_str());
        error = "cannot write '" + path + "': " + e.text;
    }
    return ok;
}

bool GsPngRead(const std::string& path, uint32_t& width, uint32_t& height, std::vector<uint8_t>& rgba,
               std::string& error) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        error = "cannot read '" + path + "': " + std::strerror(errno);
        return false;
    }
    PngError e{};
    // On failure the outputs may already be changed: the size and some rows can be filled before a
    // later error.
    bool ok = decode(f, &width, &height, grow, &rgba, &e);
    std::fclose(f);
    if (!ok) error = "cannot read '" + path + "': " + e.text;
    return ok;
}
