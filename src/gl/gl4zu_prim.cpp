/*
 * Gathers vertices into a fixed buffer and passes them on in batches, to be drawn at once, copied
 * into a display list, or both. The current colour, normal and texture coordinates wait in
 * gctx.temporary_buf and are stamped on each vertex as it arrives. A full buffer is flushed when
 * the next vertex comes, and glEnd sends what is left. Recording needs glNewList, then glBegin and
 * glEnd pairs, then glEndList: glBegin opens a chunk and each batch is appended to it. Replay
 * walks the chunks, takes the primitive type from each and feeds the stored vertices to the same
 * shaders.
 */
#include "src/gl/gl4zu_prim.h"

#include <cmath>
#include <cstring>

#include "platform/vu0/libvu0.h"
#include "src/gl/gl4zu_shader.h"
#include "src/gl/gl4zu_vu1.h"
#include "zu/sys/zu_memory.h"

// Quads, quad strips and polygons are drawn as points; the polygon's limit of
// 0 flushes every vertex as a batch of its own.
const int glprim_to_gsprim[11] = {0, 1, 1, 2, 3, 4, 5, 0, 0, 0, 6};
// Limits for separate primitives hold whole ones, so a flush never cuts one apart: 126 divides by
// 2 and by 3, 124 by 4.
const int max_vertex[11] = {127, 126, 126, 127, 126, 127, 127, 124, 126, 0, 126};
const int g_max_vert = 64;

namespace {

// Room for 512 vertices of 64 bytes and four 16-byte chunk headers.
constexpr u_int DLIST_FIRST_BLOCK = 32768 + 64;
constexpr u_int HEADER = sizeof(DisplayListChunk);

// Both recording modes are non-zero enumerants, so 0 is free to mean that no list is open.
bool recording() { return gctx.dlist_mode != 0; }
bool compile_only() { return gctx.dlist_mode == static_cast<int>(GL_COMPILE); }
bool valid_list(GLuint list) { return list < static_cast<GLuint>(GL_DLIST_MAX); }
// One bit per list number, 32 to a word: list 37 is bit 5 of word 1. The number must have passed
// valid_list first.
bool list_bit(GLuint list) { return (gctx.dlist_bit[list >> 5] >> (list & 31)) & 1; }
void set_list_bit(GLuint list, bool on) {
    u_int b = 1u << (list & 31);
    if (on) gctx.dlist_bit[list >> 5] |= b;
    else gctx.dlist_bit[list >> 5] &= ~b;
}

PushedVertex* chunk_data(DisplayListChunk* c) { return reinterpret_cast<PushedVertex*>(c + 1); }

void draw(int n, const PushedVertex* v) {
    if (gctx.enable_vu1) _gl4zu_shader_vu1_start(n, v);
    else _gl4zu_shader_start(n, v);
}

// A new block of twice the current size, starting with a chunk header of the
// current chunk's mode linked after it; false when the heap has no room.
bool grow_block() {
    // Sizes double within one list, 32832 then 65664 bytes, so any batch of at most 127 vertices
    // (8128 bytes) fits a new block and the caller need not check again.
    u_int size = gctx.dlist_size * 2;
    auto* c = static_cast<DisplayListChunk*>(zuMalloc(static_cast<int>(size)));
    // Nothing has been changed yet, so a failed allocation leaves the recorded chain intact.
    if (!c) return false;
    *c = *gctx.chunk_header;
    c->next.addr = 0;
    c->allocated = 1;
    c->data_size = 0;
    // The old header must be linked before chunk_header moves on, or the new block would be
    // unreachable for both replay and freeing.
    gctx.chunk_header->next.set(c);
    gctx.dlist_size = size;
    gctx.dlist_pushed_size = HEADER;
    gctx.chunk_header = c;
    gctx.dlist_mem_block = c;
    return true;
}

// Places the header of a new chunk for a primitive being recorded: the
// list's first chunk at the start of its first block, later ones after the
// previous chunk's data, or at the start of a new block when the header
// would not fit. Recording stops when no block can be had.
void start_chunk(GLenum mode) {
    _dlist& d = gctx.DList[gctx.dlist_current];
    d.primitive_mode = mode;
    DisplayListChunk* c;
    // A null chunk_header marks a list with no primitive yet; its header goes over the one
    // glNewList prepared at the start of the block.
    if (!gctx.chunk_header) {
        c = d.mem;
        c->allocated = 1;
        gctx.dlist_mem_block = c;
        gctx.dlist_pushed_size = 0;
    } else if (gctx.dlist_pushed_size + HEADER <= gctx.dlist_size) {
        c = reinterpret_cast<DisplayListChunk*>(static_cast<char*>(gctx.dlist_mem_block) + gctx.dlist_pushed_size);
        // The chunk lies inside a block owned by an earlier chunk, and _free_chunk must not pass
        // it to zuFree.
        c->allocated = 0;
        gctx.chunk_header->next.set(c);
    } else {
        if (!grow_block()) {
            gctx.dlist_mode = 0;
            return;
        }
        c = gctx.chunk_header;
        // grow_block has already counted its header; going back to 0 keeps the shared addition
        // below from counting it twice.
        gctx.dlist_pushed_size = 0;
    }
    gctx.dlist_pushed_size += HEADER;
    c->next.addr = 0;
    c->chunk_type = _CHUNK_TYPE_PRIMITIVE;
    c->data_size = 0;
    c->gl_primitive = mode;
    gctx.chunk_header = c;
}

void add_vertex(float x, float y, float z, u_int flag) {
    // The flush waits for the vertex that does not fit, so a primitive that exactly fills the
    // buffer goes out once, from glEnd.
    if (gctx.count >= gctx.push_max) _flush_vertices();
    gctx.count++;
    PushedVertex* v = gctx.Push;
    v->position[0] = x;
    v->position[1] = y;
    v->position[2] = z;
    v->position[3] = 1.0f;
    std::memcpy(v->normal, gctx.temporary_buf.normal, sizeof v->normal);
    std::memcpy(v->color, gctx.temporary_buf.color, sizeof v->color);
    // Copied as raw words so that integer texel coordinates keep their bits.
    std::memcpy(v->st_word, gctx.temporary_buf.st_word, sizeof v->st_word);
    // Must follow the copy, which also fills the fourth word.
    v->st_word[3] = flag;
    gctx.Push = v + 1;
}

// Vertices at a batch boundary that the next batch repeats.
int strip_overlap(int mode) {
    if (mode == static_cast<int>(GL_LINE_STRIP)) return 1;
    if (mode == static_cast<int>(GL_TRIANGLE_STRIP)) return 2;
    return 0;
}

// Vertices per replay batch: whole triangles for a triangle list.
int replay_batch(int mode) { return mode == static_cast<int>(GL_TRIANGLES) ? g_max_vert - g_max_vert % 3 : g_max_vert; }

// Frees the list's blocks and leaves it empty, but keeps its number reserved. If the list is being
// recorded, recording ends too, because chunk_header and dlist_mem_block would then point into
// freed memory.
void dlist_release(GLuint list) {
    if (gctx.DList[list].mem) _free_chunk(gctx.DList[list].mem);
    gctx.DList[list].mem = nullptr;
    gctx.DList[list].vertex_num = 0;
    if (recording() && gctx.dlist_current == list) gctx.dlist_mode = 0;
}

}  // namespace

// ---- current attributes -----------------------------------------------------

void glColor3f(GLfloat r, GLfloat g, GLfloat b) { glColor4f(r, g, b, 1.0f); }

void glColor4f(GLfloat r, GLfloat g, GLfloat b, GLfloat a) {
    float* c = gctx.temporary_buf.color;
    c[0] = r;
    c[1] = g;
    c[2] = b;
    c[3] = a;
}

void glColor3fv(const GLfloat* v) { glColor4f(v[0], v[1], v[2], 1.0f); }
void glColor4fv(const GLfloat* v) { glColor4f(v[0], v[1], v[2], v[3]); }

void glNormal3f(GLfloat nx, GLfloat ny, GLfloat nz) {
    float* n = gctx.temporary_buf.normal;
    n[0] = nx;
    n[1] = ny;
    n[2] = nz;
    n[3] = 1.0f;
}

void glNormal3fv(const GLfloat* v) { glNormal3f(v[0], v[1], v[2]); }

void glTexCoord2f(GLfloat s, GLfloat t) {
    gctx.temporary_buf.st[0] = s;
    gctx.temporary_buf.st[1] = t;
    gctx.temporary_buf.st[2] = 1.0f;
}

void glTexCoord2fv(const GLfloat* v) { glTexCoord2f(v[0], v[1]); }

// Texel coordinates for sprites, kept as integers.
void glTexCoord2i(GLint s, GLint t) {
    // These share storage with the float s and t and nothing is converted, so whichever glTexCoord
    // call came last decides how the words must be read.
    gctx.temporary_buf.st_int[0] = s;
    gctx.temporary_buf.st_int[1] = t;
    gctx.temporary_buf.st[2] = 1.0f;
}

// ---- primitives -------------------------------------------------------------

void glBegin(GLenum mode) {
    if (mode > GL_SPRITE_PS2) return;
    // Only the low three bits, the GS primitive type, are replaced; the other PRIM bits belong to
    // the state calls.
    gctx.GsRegPrim = (gctx.GsRegPrim & ~u_long{7}) | static_cast<u_long>(glprim_to_gsprim[mode]);
    gctx.Push = gctx.top_address;
    gctx.push_max = max_vertex[mode];
    gctx.current_primitive = static_cast<int>(mode);
    gctx.count = 0;

    // With GL_COMPILE nothing is drawn, so the register packet and the matrix product are left
    // out.
    if (recording()) start_chunk(mode);
    if (!compile_only()) {
        _setup_gs_register();
        _setup_matrix();
    }
}

void glVertex3f(GLfloat x, GLfloat y, GLfloat z) { add_vertex(x, y, z, 0); }
void glVertex3fv(const GLfloat* v) { add_vertex(v[0], v[1], v[2], 0); }
void glVertex3fkc(GLfloat x, GLfloat y, GLfloat z) { add_vertex(x, y, z, GL_KICK_NONE); }
void glVertex3fvkc(const GLfloat* v) { add_vertex(v[0], v[1], v[2], GL_KICK_NONE); }

// Sends the buffered batch on and starts the next one. For a triangle strip, the 128th vertex
// sends vertices 0 to 126, moves 125 and 126 to the front and then becomes the third entry, so
// triangle 125-126-127 is not lost.
void _flush_vertices() {
    if (recording()) _make_dlist();
    if (!compile_only()) draw(gctx.count, gctx.top_address);
    int keep = strip_overlap(gctx.current_primitive);
    if (keep > gctx.count) keep = gctx.count;
    if (keep) {
        // Recording and drawing read from top_address, so both come before this move overwrites
        // the start of the buffer.
        std::memmove(gctx.top_address, gctx.top_address + gctx.count - keep, keep * sizeof(PushedVertex));
        // The kept vertices are recorded again with the next batch.
        if (recording()) {
            _dlist& d = gctx.DList[gctx.dlist_current];
            // Keeps vertex_num free of repeats: 127 recorded, less 2, plus a last batch of 3 gives
            // 128. The chunk's data_size still counts the repeated vertices.
            d.vertex_num = d.vertex_num >= static_cast<u_int>(keep) ? d.vertex_num - keep : 0;
        }
    }
    gctx.count = keep;
    gctx.Push = gctx.top_address + keep;
}

void glEnd() {
    if (gctx.count == 0) return;
    if (recording()) _make_dlist();
    if (!compile_only()) draw(gctx.count, gctx.top_address);
    gctx.count = 0;
}

// ---- display lists ----------------------------------------------------------

void _make_dlist() {
    int n = gctx.count;
    // Vertices given before the list's first glBegin have no chunk to go in.
    if (n <= 0 || !gctx.chunk_header) return;
    u_int bytes = static_cast<u_int>(n) * sizeof(PushedVertex);
    // A batch is never split between blocks. When it does not fit, grow_block continues the
    // primitive in a new chunk of the same mode, and the rest of the old block stays unused.
    if (gctx.dlist_pushed_size + bytes > gctx.dlist_size && !grow_block()) return;
    std::memcpy(static_cast<char*>(gctx.dlist_mem_block) + gctx.dlist_pushed_size, gctx.top_address, bytes);
    gctx.dlist_pushed_size += bytes;
    gctx.chunk_header->data_size += bytes;
    gctx.DList[gctx.dlist_current].vertex_num += static_cast<u_int>(n);
}

void glNewList(GLuint list, GLenum mode) {
    if (!valid_list(list) || (mode != GL_COMPILE && mode != GL_COMPILE_AND_EXECUTE)) return;
    // Re-recording replaces the list's old blocks rather than leaking them.
    if (recording() && gctx.dlist_current == list) gctx.dlist_mode = 0;
    // The old contents go before the new block is requested, so if that allocation fails the list
    // is left empty.
    dlist_release(list);
    gctx.dlist_current = list;
    // Growth starts again from the first size for every list, whatever size the previous one
    // reached.
    gctx.dlist_size = DLIST_FIRST_BLOCK;
    gctx.dlist_mode = static_cast<int>(mode);
    gctx.dlist_pushed_size = 0;
    gctx.chunk_header = nullptr;
    auto* c = static_cast<DisplayListChunk*>(zuMalloc(static_cast<int>(DLIST_FIRST_BLOCK)));
    gctx.DList[list].mem = c;
    gctx.dlist_mem_block = c;
    if (!c) {
        gctx.dlist_mode = 0;
        return;
    }
    c->next.addr = 0;
    c->allocated = 1;
    c->chunk_type = _CHUNK_TYPE_PRIMITIVE;
    c->data_size = 0;
    c->gl_primitive = 0;
}

void glEndList() {
    if (!recording()) return;
    // Saves vertices still buffered when the list is closed without glEnd; after glEnd the count
    // is 0 and this does nothing.
    _make_dlist();
    gctx.dlist_mode = 0;
}

// Finds the lowest run of free numbers and reserves it. The search starts at 1, so a result of 0
// can only mean failure. With list 2 in use and a range of 3, the try at 1 stops at 2 and the next
// one starts at 3.
GLuint glGenLists(GLsizei range) {
    if (range <= 0) return 0;
    for (int first = 1; first + range <= GL_DLIST_MAX; first++) {
        int i = 0;
        while (i < range && !list_bit(static_cast<GLuint>(first + i))) i++;
        if (i < range) {
            first += i;   // the run cannot start before the used number
            continue;
        }
        for (i = 0; i < range; i++) {
            GLuint l = static_cast<GLuint>(first + i);
            set_list_bit(l, true);
            // glNewList does not ask for a reservation, so a free number may still hold recorded
            // blocks.
            dlist_release(l);
        }
        return static_cast<GLuint>(first);
    }
    return 0;
}

void glDeleteLists(GLuint list, GLsizei range) {
    for (GLsizei i = 0; i < range; i++) {
        GLuint l = list + static_cast<GLuint>(i);
        if (!valid_list(l)) break;
        // Numbers that are not reserved are passed over, while the first one outside the table
        // ends the loop.
        if (!list_bit(l)) continue;
        set_list_bit(l, false);
        dlist_release(l);
    }
}

GLboolean glIsList(GLuint list) { return valid_list(list) && list_bit(list) ? 1 : 0; }

void glListBase(GLuint) {}

// Frees a whole chain. Only chunks with `allocated` set begin a heap block; the others lie inside
// the block before them and go with it, so `chunk` must be the head of the list.
void _free_chunk(DisplayListChunk* chunk) {
    // A block is freed only once the walk has left it.
    void* block = nullptr;
    for (DisplayListChunk* c = chunk; c; c = c->next.get()) {
        if (c->allocated) {
            if (block) zuFree(block);
            block = c;
        }
    }
    if (block) zuFree(block);
}

// Draws one list with the state already set up, and ignores numbers glGenLists has not reserved.
// vertex_num serves only as an emptiness test; the amount drawn comes from each chunk's data_size.
void _call_list_core(GLuint list) {
    if (!valid_list(list) || !list_bit(list)) return;
    const _dlist& d = gctx.DList[list];
    if (d.vertex_num == 0 || !d.mem) return;
    for (DisplayListChunk* c = d.mem; c; c = c->next.get()) {
        if (c->chunk_type != _CHUNK_TYPE_PRIMITIVE || c->gl_primitive > GL_SPRITE_PS2) continue;
        int mode = static_cast<int>(c->gl_primitive);
        // Set for each chunk before its vertices are sent, since one list can mix modes and the
        // scissor stage copies PRIM into its packet tag.
        gctx.GsRegPrim = (gctx.GsRegPrim & ~u_long{7}) | static_cast<u_long>(glprim_to_gsprim[mode]);
        int n = static_cast<int>(c->data_size / sizeof(PushedVertex));
        const PushedVertex* v = chunk_data(c);
        if (gctx.enable_vu1) {
            _gl4zu_shader_vu1_start(n, v);
            continue;
        }
        // Here r is the overlap between batches, and n counts the vertices left including it. A
        // strip of 100 goes out as 64 and then 38 starting at vertex 62, which gives 62 + 36 = 98
        // triangles; the 2 left over end the loop.
        int r = strip_overlap(mode);
        int batch = replay_batch(mode);
        while (r < n) {
            int k = n < batch ? n : batch;
            _gl4zu_shader_start(k, v);
            n -= k - r;
            v += k - r;
        }
    }
}

void glCallList(GLuint list) {
    // The replay core queues no state itself, so this must come first.
    _setup_gs_register();
    _setup_matrix();
    _call_list_core(list);
}

void glCallLists(GLsizei n, GLenum type, const GLvoid* lists) {
    _setup_gs_register();
    _setup_matrix();
    const u_char* b = static_cast<const u_char*>(lists);
    for (GLsizei i = 0; i < n; i++) {
        GLuint l;
        switch (type) {
        // Sign extension turns -1 into 0xFFFFFFFF, which valid_list rejects.
        case GL_BYTE: l = static_cast<GLuint>(static_cast<const signed char*>(lists)[i]); break;
        case GL_UNSIGNED_BYTE: l = b[i]; break;
        case GL_SHORT: {
            short s;
            // The array may have any alignment, so wider elements are copied out bytewise.
            std::memcpy(&s, b + 2 * i, 2);
            l = static_cast<GLuint>(s);
            break;
        }
        case GL_UNSIGNED_SHORT: {
            u_short s;
            std::memcpy(&s, b + 2 * i, 2);
            l = s;
            break;
        }
        case GL_INT:
        case GL_UNSIGNED_INT: std::memcpy(&l, b + 4 * i, 4); break;
        // A NaN fails the range test as well and gets the ignored number, which avoids an
        // undefined conversion.
        case GL_FLOAT: {
            float f;
            std::memcpy(&f, b + 4 * i, 4);
            // Numbers beyond the table are ignored by the replay anyway.
            l = f >= 0.0f && f < 4294967296.0f ? static_cast<GLuint>(f) : 0xFFFFFFFFu;
            break;
        }
        // The byte groups have the high byte first, whatever the machine's order: 1, 2 is list
        // 258.
        case GL_2_BYTES: l = static_cast<GLuint>(b[2 * i] << 8 | b[2 * i + 1]); break;
        case GL_3_BYTES: l = static_cast<GLuint>(b[3 * i] << 16 | b[3 * i + 1] << 8 | b[3 * i + 2]); break;
        case GL_4_BYTES:
            l = static_cast<GLuint>(b[4 * i]) << 24 | static_cast<GLuint>(b[4 * i + 1]) << 16 |
                static_cast<GLuint>(b[4 * i + 2]) << 8 | b[4 * i + 3];
            break;
        // glGenLists never reserves list 0, so an unknown type draws nothing.
        default: l = 0; break;
        }
        _call_list_core(l);
    }
}
