/*
 * Binds a grid file where it lies in memory and answers cell, position, plane and vertex queries
 * from it, besides drawing it for debugging. Binding checks the sizes and the indexes of the cells
 * once; the getters then follow those indexes without testing them again. All state sits in one
 * static work record whose header pointer doubles as the bound flag, so the queries on the grid
 * test it first and do nothing or return zero or null when it is unset. Cell pointers handed out
 * point into the bound file and stay good only as long as its memory does.
 */
#include "src/game/g_map_grid.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "platform/ee/ee_addr.h"
#include "src/game/g_map_element.h"
#include "src/gl/gl4zu.h"
#include "src/gl/gl4zu_prim.h"
#include "zu/libc/zu_libc.h"

namespace {

// The first three pointers lead into the caller's file; nothing is copied or owned. Only header
// tells whether a grid is bound: the two buffer pointers keep old values after a release and must
// not be read before header is tested.
struct GridWork {
    CellHeader* header;
    zuFVec* vertex_buffer;
    zuFVec* normal_buffer;
    void* editer_data;
};
GridWork s_Work;

CellInfo* cells() { return reinterpret_cast<CellInfo*>(reinterpret_cast<unsigned char*>(s_Work.header) + sizeof(CellHeader)); }

// Neither buffer stores a count, so it comes from the gap between offsets at 16 bytes a vector.
// Offsets 1648 and 2704 give 1056 / 16 = 66 vertices.
int vertex_count(const CellHeader* h) { return (h->normal_buffer_offset - h->vertex_buffer_offset) / 16; }
int normal_count(const CellHeader* h) { return (h->data_size - h->normal_buffer_offset) / 16; }

// Counts the indexes of the cells that fall outside the buffers, as the
// validator does: all four vertices, and both normals of split cells.
void count_errors(const CellHeader* h, const CellInfo* c, int* vertex_error, int* normal_error) {
    const int nv = vertex_count(h), nn = normal_count(h);
    const int n = h->x_grid_num * h->z_grid_num;
    *vertex_error = *normal_error = 0;
    for (int i = 0; i < n; i++) {
        for (u16 v : c[i].vertices) *vertex_error += v >= nv;
        if (c[i].is_triangle)
            for (u16 k : c[i].normals) *normal_error += k >= nn;
    }
}

// Whether the file holds its cells and buffers inside `limit` bytes and every
// index a getter reads lies in its buffer. The file is not bound otherwise.
bool check_file(const unsigned char* top, u32 limit) {
    if (limit < sizeof(CellHeader)) return false;
    CellHeader h;
    std::memcpy(&h, top, sizeof h);
    if (h.x_grid_num < 0 || h.z_grid_num < 0) return false;
    // Worked out in 64 bits, as two 16-bit counts times 32 can pass the 32-bit range. A 10 by 5
    // grid ends its cells at 48 + 50 * 32 = 1648.
    const s64 cells_end = static_cast<s64>(sizeof(CellHeader)) + s64{h.x_grid_num} * h.z_grid_num * 32;
    // Demands the order cells, vertices, normals, end of data, limit. By the last test data_size
    // is known to be at least 48, so its cast to unsigned cannot turn a negative size into a large
    // one.
    if (h.vertex_buffer_offset < cells_end || h.normal_buffer_offset < h.vertex_buffer_offset ||
        h.data_size < h.normal_buffer_offset || static_cast<u32>(h.data_size) > limit)
        return false;
    if (h.vertex_buffer_offset % 16 || h.normal_buffer_offset % 16) return false;
    const CellInfo* c = reinterpret_cast<const CellInfo*>(top + sizeof(CellHeader));
    int ve, ne;
    count_errors(&h, c, &ve, &ne);
    if (ve || ne) return false;
    const int nn = normal_count(&h);
    // count_errors looks at normals only in split cells, but the getters read the first normal of
    // unsplit cells too, so it is tested here for every cell.
    for (int i = 0; i < h.x_grid_num * h.z_grid_num; i++)
        if (c[i].normals[0] >= nn) return false;
    return true;
}

const zuFVec& vtx(const CellInfo* c, int k) { return s_Work.vertex_buffer[c->vertices[k]]; }

// Picks w so that n . p + w = 0 for points on the plane. Normal (0, -1, 0) through (3, -5, 2)
// gives w = -5.
void plane_through(zuFVec* plane, const zuFVec& n, const zuFVec& p) {
    plane->x = n.x;
    plane->y = n.y;
    plane->z = n.z;
    plane->w = -(n.x * p.x + n.y * p.y + n.z * p.z);
}

// The callers pass kick = false for the vertices that open a new line or strip and true for those
// that complete a primitive.
void vertex(const zuFVec& v, bool kick) {
    if (kick) glVertex3fv(&v.x);
    else glVertex3fvkc(&v.x);
}

// Leaves a matrix pushed: each caller has to end with glPopMatrix after its glEnd.
void draw_begin(float height_offset) {
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glPushMatrix();
    glTranslatef(0.0f, height_offset, 0.0f);
}

void line(const CellInfo* c, int a, int b) {
    vertex(vtx(c, a), false);
    vertex(vtx(c, b), true);
}

}  // namespace

void gMapGridBindBinary(void* data) {
    if (!data) return;
    unsigned char* top = static_cast<unsigned char*>(data);
    // The file's own size is its first word.
    const u32 limit = gMapElementLimitAt(data, 0);
    // A refused file changes nothing, so a grid bound earlier stays in use.
    if (!check_file(top, limit)) {
        gMapElementRefuse("gMapGridBindBinary", "grid file", data, limit, "cells or buffers outside it");
        return;
    }
    s_Work.header = reinterpret_cast<CellHeader*>(top);
    s_Work.vertex_buffer = reinterpret_cast<zuFVec*>(top + s_Work.header->vertex_buffer_offset);
    s_Work.normal_buffer = reinterpret_cast<zuFVec*>(top + s_Work.header->normal_buffer_offset);
}

void gMapGridRelease() {
    s_Work.header = nullptr;
    s_Work.editer_data = nullptr;
}

int gMapGridGetGridNumX() { return s_Work.header ? s_Work.header->x_grid_num : 0; }
int gMapGridGetGridNumZ() { return s_Work.header ? s_Work.header->z_grid_num : 0; }

CellInfo* gMapGridGetCellInfo(int index_x, int index_z) {
    const CellHeader* h = s_Work.header;
    if (!h || index_x < 0 || index_z < 0 || index_x >= h->x_grid_num || index_z >= h->z_grid_num) return nullptr;
    // Cells are stored column by column, z running fastest: in a 10 by 5 grid, cell (2, 3) is
    // entry 2 * 5 + 3 = 13.
    return &cells()[index_x * h->z_grid_num + index_z];
}

CellInfo* gMapGridGetCellInfoFromPos(zuFVec* pos) {
    const CellHeader* h = s_Work.header;
    if (!h) return nullptr;
    // The range tests that follow are written negated so that a NaN quotient fails them too, and
    // they come before the casts because converting a float outside the int range is undefined.
    const float ix = (pos->x - h->start_position.x) / h->cell_length;
    const float iz = (pos->z - h->start_position.z) / h->cell_length;
    // Outside the int range the position is far off any grid.
    if (!(std::fabs(ix) < 2.0e9f) || !(std::fabs(iz) < 2.0e9f)) return nullptr;
    return gMapGridGetCellInfo(static_cast<int>(ix), static_cast<int>(iz));
}

int gMapGridGetPosFromWorldPos(zuFVec* pos, int* dest_x, int* dest_z) {
    const CellHeader* h = s_Work.header;
    if (!h) return 0;
    auto index = [&](float p, float start) {
        const float q = (p - start) / h->cell_length;
        // Far positions are pinned to 2000000000 either way, which leaves room for the decrement
        // below without overflow. A NaN ends up at the positive end.
        int i = std::fabs(q) < 2.0e9f ? static_cast<int>(q) : (q < 0 ? -2000000000 : 2000000000);
        // The cast truncates toward zero, so a quotient of -0.3 would give cell 0; the decrement
        // makes it -1, outside the grid.
        if (p < start) i--;
        return i;
    };
    *dest_x = index(pos->x, h->start_position.x);
    *dest_z = index(pos->z, h->start_position.z);
    return 1;
}

// Gives the low corner of the cell, not its centre, with the cell's own height as y. With a start
// x of -100 and a cell length of 20, index 3 gives -40. Outside the grid pos is left as it was.
void gMapGridGetPosition(zuFVec* pos, int index_x, int index_z) {
    const CellInfo* c = gMapGridGetCellInfo(index_x, index_z);
    if (!c) return;
    const CellHeader* h = s_Work.header;
    pos->x = h->start_position.x + static_cast<float>(index_x) * h->cell_length;
    pos->y = c->height;
    pos->z = h->start_position.z + static_cast<float>(index_z) * h->cell_length;
    pos->w = h->start_position.w;
}

void gMapGridGetStartPosition(zuFVec* pos) {
    if (s_Work.header) *pos = s_Work.header->start_position;
}

void gMapGridCellGetVertices(CellInfo* cell, zuFVec* vertices) {
    if (!s_Work.header) return;
    for (int k = 0; k < 4; k++) vertices[k] = vtx(cell, k);
}

void gMapGridCellGetNormals(CellInfo* cell, zuFVec* normals) {
    if (!s_Work.header) return;
    normals[0] = s_Work.normal_buffer[cell->normals[0]];
    // The second normal is written only for a split cell; otherwise the caller's normals[1] keeps
    // its old content.
    if (cell->is_triangle) normals[1] = s_Work.normal_buffer[cell->normals[1]];
}

int gMapGridCellGetPlanes(CellInfo* cell, zuFVec* planes) {
    if (!s_Work.header) return 0;
    plane_through(&planes[0], s_Work.normal_buffer[cell->normals[0]], vtx(cell, 0));
    if (!cell->is_triangle) return 1;
    // V0 and V3 serve both kinds of split. Split along V1-V2, V0 belongs to one triangle and V3 to
    // the other; split along V0-V3, both triangles hold both corners.
    plane_through(&planes[1], s_Work.normal_buffer[cell->normals[1]], vtx(cell, 3));
    return 2;
}

// The indexes must lie inside the vertex buffer: binding checked only those stored in the cells.
void gMapGridGetVerticesFromIndexArray(zuFVec* vertices, unsigned short* index_array, int num) {
    if (!s_Work.header) return;
    for (int i = 0; i < num; i++) vertices[i] = s_Work.vertex_buffer[index_array[i]];
}

void gMapGridGetVerticesFromIndexArray_Stride(zuFVec* vertices, unsigned short* index_array, int num, int sets_num,
                                              int stride_byte) {
    if (!s_Work.header || sets_num <= 0) return;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(index_array);
    for (int i = 0; i < num; i++) {
        u16 idx;
        std::memcpy(&idx, p, 2);
        *vertices++ = s_Work.vertex_buffer[idx];
        p += 2;
        // The stride is the gap after each set, not the distance between set starts. To walk the
        // vertices of successive cells, use sets of 4 and a stride of 24: 8 bytes of indexes plus
        // 24 make one 32-byte cell.
        if ((i + 1) % sets_num == 0) p += stride_byte;
    }
}

void gMapGridDrawStripZ(int index_x, int start_z, int end_z, float height_offset) {
    if (!s_Work.header) return;
    draw_begin(height_offset);
    glColor4f(0.0f, 1.0f, 0.0f, 0.5f);
    glBegin(GL_TRIANGLE_STRIP);
    const CellInfo* prev = nullptr;
    for (int z = start_z; z <= end_z; z++) {
        const CellInfo* c = gMapGridGetCellInfo(index_x, z);
        if (!c) break;
        const bool rev = c->is_reverse;
        // The last two vertices sent double as the next cell's first two only while the split
        // direction stays the same and no wall lies between; otherwise the strip starts afresh.
        // Sending V0 V1 V2 V3 splits the cell along V1-V2, and V1 V0 V3 V2 splits it along V0-V3.
        if (!prev || prev->is_reverse != c->is_reverse || (c->not_connect_flag & MINUS_Z_FLAG)) {
            vertex(vtx(c, rev ? 1 : 0), false);
            vertex(vtx(c, rev ? 0 : 1), false);
        }
        vertex(vtx(c, rev ? 3 : 2), true);
        vertex(vtx(c, rev ? 2 : 3), true);
        prev = c;
    }
    glEnd();
    glPopMatrix();
}

void gMapGridDrawStripX(int, int, int, float) {}

void gMapGridDrawAll(float height_offset) {
    const CellHeader* h = s_Work.header;
    if (!h) return;
    for (int x = 0; x < h->x_grid_num; x++) {
        int z = 0;
        while (z < h->z_grid_num) {
            while (z < h->z_grid_num && !gMapGridGetCellInfo(x, z)->use) z++;
            // Each run of used cells becomes one strip, both ends included. Use flags 1 1 0 1 1
            // give the strips 0 to 1 and 3 to 4.
            const int start = z;
            while (z < h->z_grid_num && gMapGridGetCellInfo(x, z)->use) z++;
            if (z > start) gMapGridDrawStripZ(x, start, z - 1, height_offset);
        }
    }
}

void gMapGridDrawWall(float height_offset) {
    const CellHeader* h = s_Work.header;
    if (!h) return;
    draw_begin(height_offset);
    glColor4f(1.0f, 0.0f, 0.0f, 1.0f);
    glBegin(GL_LINES);
    for (int i = 0; i < h->x_grid_num * h->z_grid_num; i++) {
        const CellInfo* c = &cells()[i];
        if (!c->use) continue;
        // Edges are drawn with this cell's own corners, so a wall flagged by both neighbours is
        // drawn once from each side.
        if (c->not_connect_flag & PLUS_Z_FLAG) line(c, 2, 3);
        if (c->not_connect_flag & MINUS_Z_FLAG) line(c, 0, 1);
        if (c->not_connect_flag & PLUS_X_FLAG) line(c, 1, 3);
        if (c->not_connect_flag & MINUS_X_FLAG) line(c, 0, 2);
    }
    glEnd();
    glPopMatrix();
}

void gMapGridDrawLine(float height_offset) {
    const CellHeader* h = s_Work.header;
    if (!h) return;
    draw_begin(height_offset);
    glColor4f(1.0f, 0.0f, 0.0f, 1.0f);
    glBegin(GL_LINE_STRIP);
    for (int i = 0; i < h->x_grid_num * h->z_grid_num; i++) {
        const CellInfo* c = &cells()[i];
        // Cells not in use are outlined as well. Opening without a kick keeps the strip from
        // joining this cell to the previous one.
        vertex(vtx(c, 0), false);
        for (int k : {1, 3, 2, 0}) vertex(vtx(c, k), true);
        if (c->is_triangle) {
            // Draws the diagonal the cell is split along: V0-V3 when reversed, else V1-V2.
            vertex(vtx(c, c->is_reverse ? 0 : 1), false);
            vertex(vtx(c, c->is_reverse ? 3 : 2), true);
        }
    }
    glEnd();
    glPopMatrix();
}

int gMapGridIsValidData() {
    const CellHeader* h = s_Work.header;
    if (!h) return 0;
    int ve, ne;
    // Binding refuses a file with such errors by the same count, so one found here means the
    // file's bytes changed after it was bound.
    count_errors(h, cells(), &ve, &ne);
    if (ve || ne) {
        zulibc::printf("!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!\n");
        zulibc::printf(" found invalid cell-data in a grid data\n");
        zulibc::printf("  vertex error %d, normal error %d\n", ve, ne);
        zulibc::printf("!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!\n");
        return 0;
    }
    zulibc::printf("no problem\n");
    return 1;
}

void gMapGridBindEditerData(void* data) { s_Work.editer_data = data; }
void* gMapGridGetEditerData() { return s_Work.editer_data; }
