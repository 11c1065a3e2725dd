/*
 * Keeps a group of primitives in one of two forms, a list of owned objects or a single flat block
 * of typed sections, and converts between them. m_bSTL tells which form holds the data and
 * m_bAutoAllocate whether the block belongs to the group. Operations that move, copy or derive
 * primitives work on the list and mostly convert first, while detection, drawing and comparison
 * handle both. Over a block they aim one shared prototype per type at record after record, so no
 * objects are created. Edge and wall builders return new groups that the caller must delete, or
 * null when nothing results.
 */
#include "src/maplibs/collision/primitive_group.h"

#include <cstdint>
#include <cstring>
#include <vector>

#include "src/gl/gl4zu_prim.h"
#include "zu/libc/zu_libc.h"
#include "zu/sys/zu_memory.h"

namespace collision {

// Indexed by CollisionType, in step with kTags. Each entry that has a record in primitive.h must
// equal its sizeof, or every walk loses its place after the first such section.
const int g_sizetblPrimitive[cpTypeNum] = {80, 96, 48, 48, 32, 32, 64, 48, 32, 48};

namespace {

// Three letters and the terminating zero make exactly the four bytes copied into a section header.
const char* const kTags[cpTypeNum] = {"Tri", "Qad", "Lin", "Cyl", "Sph", "Pnt", "Elp", "Cap", "Pln", "Bbx"};
// Used for the array header and for each section header. Record sizes are multiples of 16 too, so
// records in an aligned block stay aligned.
constexpr int kHeaderSize = 16;

// One set of prototypes shared by all groups. A prototype shows a given record just until it is
// aimed at the next one, so whoever wants to keep the primitive must duplicate it.
ObjectTable s_tblPrimObj;

// Copying the bytes avoids any demand on the pointer's alignment or type.
int32_t ReadI32(const uint8_t* p) {
    int32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

void WriteI32(uint8_t* p, int32_t v) { std::memcpy(p, &v, 4); }

// Walks the sections of a linear array: f(type, count, records). The walk
// stays inside the array's own size and stops at a type it cannot size.
template <class F>
void ForEachSection(const void* array, F f) {
    if (!array) return;
    const uint8_t* base = static_cast<const uint8_t*>(array);
    int64_t total = ReadI32(base + 4);
    int32_t sections = ReadI32(base);
    int64_t off = kHeaderSize;
    for (int32_t i = 0; i < sections; i++) {
        // A section header that would reach past the end stops the walk before it is read.
        if (off + kHeaderSize > total) return;
        int32_t type = ReadI32(base + off), count = ReadI32(base + off + 4);
        if (type < 0 || type >= cpTypeNum || count < 0) return;
        // The product is formed in 64 bits: a count of 2147483647 quads would need about 206
        // billion bytes and overflow an int.
        int64_t bytes = static_cast<int64_t>(count) * g_sizetblPrimitive[type];
        // A section that does not fit completely is not visited at all, so f never receives a
        // partial count.
        if (off + kHeaderSize + bytes > total) return;
        f(type, count, base + off + kHeaderSize);
        // With two triangles in the first section, the header is at 16, the records at 32, and the
        // next header at 16 + 16 + 160 = 192.
        off += kHeaderSize + bytes;
    }
}

// Every record with a prototype: f(prototype aimed at the record). Sections
// of ellipsoids and bounding boxes have no prototype and are skipped.
template <class F>
void ForEachRecord(const void* array, F f) {
    ForEachSection(array, [&](int type, int count, const uint8_t* rec) {
        CPrimitive* proto = s_tblPrimObj[type];
        if (!proto) return;
        for (int i = 0; i < count; i++, rec += g_sizetblPrimitive[type]) {
            // SetDataPointer wants a mutable pointer, hence the cast; the walk itself writes
            // nothing to the record.
            proto->SetDataPointer(const_cast<uint8_t*>(rec));
            f(proto);
        }
    });
}

bool IsPolygon(const CPrimitive* p) { return p->GetType() == cpTrianglePolygon || p->GetType() == cpQuadPolygon; }

// Whatever is not a triangle is treated as a quad, so callers check IsPolygon first. The same
// holds for PlaneOf.
int GenerateEdgeOf(const CPrimitive* p, CPrimitiveGroup* g) {
    if (p->GetType() == cpTrianglePolygon) return static_cast<const CTriangle*>(p)->GenerateEdge(g);
    return static_cast<const CQuad*>(p)->GenerateEdge(g);
}

// The reference points into the primitive's record and lasts no longer than that record.
const Plane& PlaneOf(const CPrimitive* p) {
    if (p->GetType() == cpTrianglePolygon) return static_cast<const CTriangle*>(p)->Rec().GetPlane();
    return static_cast<const CQuad*>(p)->Rec().GetPlane();
}

// Whether the group holds a line equal to `line`; removes every such line
// when `erase` is set.
bool FindSame(CPrimitiveGroup* g, const CPrimitive& line, float tolerance, bool erase) {
    bool found = false;
    for (auto it = g->m_listPrimitive.begin(); it != g->m_listPrimitive.end();) {
        if ((*it)->IsSame(line, typeSameGeometory, tolerance)) {
            found = true;
            // A plain search can stop at the first match; erasing goes on to the end so that no
            // equal line remains. When erasing, `line` must not itself be a member, as it is still
            // compared after a deletion.
            if (!erase) return true;
            delete *it;
            it = g->m_listPrimitive.erase(it);
        } else {
            ++it;
        }
    }
    return found;
}

// Takes over the group: either it is handed back or it is deleted here, so the caller must use
// just the returned pointer.
CPrimitiveGroup* NullIfEmpty(CPrimitiveGroup* g) {
    if (g->m_listPrimitive.empty()) {
        delete g;
        return nullptr;
    }
    return g;
}

}  // namespace

// The braces zero the table. The slots not assigned below, ellipsoid and bounding box, stay null,
// and ForEachRecord relies on that to skip them.
ObjectTable::ObjectTable() : m_ptblPrimObj{} {
    m_ptblPrimObj[cpTrianglePolygon] = &m_Triangle;
    m_ptblPrimObj[cpQuadPolygon] = &m_Quad;
    m_ptblPrimObj[cpLine] = &m_Line;
    m_ptblPrimObj[cpCylinder] = &m_Cylinder;
    m_ptblPrimObj[cpSphere] = &m_Sphere;
    m_ptblPrimObj[cpPoint] = &m_Point;
    m_ptblPrimObj[cpCapsule] = &m_Capsule;
    m_ptblPrimObj[cpPlane] = &m_Plane;
}

// Nothing is left to do at run time, since the static table fills itself in its constructor.
void PrimitiveTableInitialize() {}
void PrintInfomation(CPrimitive*, FILE*) {}

// Group objects come from the zu heap and must go back to it; the two operators belong together.
void* CPrimitiveGroup::operator new(std::size_t size) { return zuMalloc(static_cast<int>(size)); }
void CPrimitiveGroup::operator delete(void* p) { zuFree(p); }

CPrimitiveGroup::~CPrimitiveGroup() { ReleasePrimitives(); }

// The array pointer is cleared with its ownership, so a second release
// (the destructor after an explicit one) frees nothing twice.
void CPrimitiveGroup::ReleasePrimitives() {
    // In list form the members are deleted. In array form the block is freed just when the group
    // allocated it; a block from outside stays with its owner and the pointer is kept.
    if (m_bSTL) {
        for (CPrimitive* p : m_listPrimitive) delete p;
        m_listPrimitive.clear();
    } else if (m_bAutoAllocate) {
        zuFree(m_pPrimitiveArray);
        m_pPrimitiveArray = nullptr;
        m_bAutoAllocate = false;
    }
}

// Counts down along the list, so the cost grows with the index. An index past the end gives null,
// and so does any index in array form, where the list is empty.
CPrimitive* CPrimitiveGroup::GetPrimitivePtr(int index) const {
    if (index < 0) return nullptr;
    for (CPrimitive* p : m_listPrimitive)
        if (index-- == 0) return p;
    return nullptr;
}

void CPrimitiveGroup::DeletePrimitive(CPrimitive* prim) {
    for (auto it = m_listPrimitive.begin(); it != m_listPrimitive.end(); ++it) {
        // Matches by address. A pointer that is not a member is left alone and not deleted; after
        // the erase the iterator is dead, hence the immediate return.
        if (*it == prim) {
            delete prim;
            m_listPrimitive.erase(it);
            return;
        }
    }
}

namespace {

// Every member passing the filter runs `test` (static or swept) with a local
// result; hits are pushed into the group.
template <class Test>
bool DetectEach(const CPrimitiveGroup& g, CResultGroup& gresult, PreDetectionCallback pre_func, Test test) {
    // The search does not stop at the first hit: the result group collects one entry per member
    // hit, and the return value says whether there was any.
    bool any = false;
    auto one = [&](const CPrimitive* p) {
        // The filter sees just the identity and runs before the costlier geometry test; a null
        // filter admits all members.
        if (pre_func && !pre_func(p->Identity())) return;
        // A fresh result for each member, so that nothing from an earlier test carries over.
        CResult r;
        if (test(p, r)) {
            gresult.Push(r);
            any = true;
        }
    };
    if (g.m_bSTL)
        for (const CPrimitive* p : g.m_listPrimitive) one(p);
    else
        ForEachRecord(g.m_pPrimitiveArray, one);
    return any;
}

}  // namespace

// The member is the stored side and prim the query, the order the typed Detect overloads expect.
bool CPrimitiveGroup::Detect(CResultGroup& gresult, const CPrimitive& prim, PreDetectionCallback pre_func) const {
    return DetectEach(*this, gresult, pre_func, [&](const CPrimitive* p, CResult& r) { return p->Detect(r, prim); });
}

bool CPrimitiveGroup::Detect(CResultGroup& gresult, const CPrimitive& prim, const Vector3& velocity,
                             PreDetectionCallback pre_func) const {
    return DetectEach(*this, gresult, pre_func,
                      [&](const CPrimitive* p, CResult& r) { return p->Detect(r, prim, velocity); });
}

void CPrimitiveGroup::MoveAllPrimitives(CPrimitiveGroup* dst, CopyIdentityCallback func) {
    ConvertToList();
    for (CPrimitive* p : m_listPrimitive) {
        // A record begins with its identity, so the data pointer can be read as one. The callback
        // can change it in place before the primitive changes hands.
        if (func) func(*static_cast<CIdentity*>(p->GetDataPointer()));
        dst->AddPrimitive(p);
    }
    // The objects now belong to dst, so the list is emptied without deleting them. dst has to be a
    // different group.
    m_listPrimitive.clear();
}

void CPrimitiveGroup::CopyAllPrimitives(CPrimitiveGroup* dst, CopyIdentityCallback func) {
    ConvertToList();
    for (CPrimitive* p : m_listPrimitive) {
        // The callback works on the duplicate's identity and the original keeps its own. The
        // source may still change form, since it is converted to a list first.
        CPrimitive* c = p->Duplicate();
        if (func) func(*static_cast<CIdentity*>(c->GetDataPointer()));
        dst->AddPrimitive(c);
    }
}

void CPrimitiveGroup::MovePrimitives(CPrimitiveGroup* dst, PreDetectionCallback func) {
    ConvertToList();
    for (auto it = m_listPrimitive.begin(); it != m_listPrimitive.end();) {
        if (!func || func((*it)->Identity())) {
            dst->AddPrimitive(*it);
            // Erasing removes the list node, not the primitive, and yields the next position.
            it = m_listPrimitive.erase(it);
        } else {
            ++it;
        }
    }
}

void CPrimitiveGroup::CopyPrimitives(CPrimitiveGroup* dst, PreDetectionCallback func) {
    ConvertToList();
    for (CPrimitive* p : m_listPrimitive)
        if (!func || func(p->Identity())) dst->AddPrimitive(p->Duplicate());
}

// Reads the list alone, so a group in array form adds nothing; the box is extended from whatever
// it held on entry.
void CPrimitiveGroup::GetBoundingBox(CoreBoundingBox& bbox) const {
    for (const CPrimitive* p : m_listPrimitive) p->GetBoundingBox(bbox);
}

// Counts list members. For a block, CountLinearRecords gives the number.
int CPrimitiveGroup::GetPrimitiveNum() const { return static_cast<int>(m_listPrimitive.size()); }

int CPrimitiveGroup::GetPrimitiveNum(CollisionType type) const {
    int n = 0;
    for (const CPrimitive* p : m_listPrimitive) n += p->GetType() == type;
    return n;
}

int CPrimitiveGroup::CheckLinearSize() const {
    int tbl[cpTypeNum];
    return CheckLinearSize(tbl);
}

// The table needs room for cpTypeNum entries. Types without members take no section: two triangles
// and one line need 16 + (16 + 160) + (16 + 48) = 256 bytes.
int CPrimitiveGroup::CheckLinearSize(int* prim_num_tbl) const {
    int size = kHeaderSize;
    for (int t = 0; t < cpTypeNum; t++) {
        prim_num_tbl[t] = GetPrimitiveNum(static_cast<CollisionType>(t));
        if (prim_num_tbl[t]) size += kHeaderSize + prim_num_tbl[t] * g_sizetblPrimitive[t];
    }
    return size;
}

bool CPrimitiveGroup::ConvertToLinearArray() {
    if (!m_bSTL) return true;
    int counts[cpTypeNum];
    // The counts are taken now because the loop below empties the list while it writes.
    int size = CheckLinearSize(counts);
    if (m_bAutoAllocate) zuFree(m_pPrimitiveArray);
    m_pPrimitiveArray = nullptr;
    m_bAutoAllocate = false;
    uint8_t* out = static_cast<uint8_t*>(zuMalloc(size));
    // On failure the list is still complete and m_bSTL still set, so the group remains usable as a
    // list.
    if (!out) return false;
    m_pPrimitiveArray = out;
    m_bAutoAllocate = true;
    int sections = 0;
    for (int t = 0; t < cpTypeNum; t++) sections += counts[t] != 0;
    WriteI32(out, sections);
    WriteI32(out + 4, size);
    // Seven characters and the terminating zero fill the second half of the 16-byte header.
    std::memcpy(out + 8, "PrmGrp ", 8);
    uint8_t* w = out + kHeaderSize;
    for (int t = 0; t < cpTypeNum; t++) {
        if (!counts[t]) continue;
        WriteI32(w, t);
        WriteI32(w + 4, counts[t]);
        // The section size includes its own header, 176 for two triangles.
        WriteI32(w + 8, kHeaderSize + counts[t] * g_sizetblPrimitive[t]);
        std::memcpy(w + 12, kTags[t], 4);
        w += kHeaderSize;
        // One pass per type pulls out the matching members, so records end up grouped by type and
        // keep their list order within a type.
        for (auto it = m_listPrimitive.begin(); it != m_listPrimitive.end();) {
            if ((*it)->GetType() == t) {
                // Copying from the data pointer also works for a member that views an external
                // record. The copy must precede the delete.
                std::memcpy(w, (*it)->GetDataPointer(), g_sizetblPrimitive[t]);
                w += g_sizetblPrimitive[t];
                delete *it;
                it = m_listPrimitive.erase(it);
            } else {
                ++it;
            }
        }
    }
    // Switched last, when the block is complete and the list has been emptied.
    m_bSTL = false;
    return true;
}

bool CPrimitiveGroup::ConvertToList() {
    if (m_bSTL) return true;
    // The prototype moves on to the next record, so each one needs a duplicate of its own.
    // Sections without a prototype do not reach the list.
    ForEachRecord(m_pPrimitiveArray, [&](const CPrimitive* proto) { m_listPrimitive.push_back(proto->Duplicate()); });
    // Safe to release after the loop, as the duplicates no longer refer to the block; a block from
    // outside is just let go.
    if (m_bAutoAllocate) zuFree(m_pPrimitiveArray);
    m_pPrimitiveArray = nullptr;
    m_bAutoAllocate = false;
    m_bSTL = true;
    return true;
}

int CPrimitiveGroup::WritePrimitiveHeader_Binary(FILE* file) {
    if (GetPrimitiveNum() == 0) return 0;
    if (!ConvertToLinearArray()) return 0;
    // The total in the header covers all headers and records. With an element size of 1, fwrite
    // returns the number of bytes written.
    int32_t total = ReadI32(static_cast<const uint8_t*>(m_pPrimitiveArray) + 4);
    return static_cast<int>(std::fwrite(m_pPrimitiveArray, 1, static_cast<size_t>(total), file));
}

// Over an array every record is compared by geometry, whatever is asked.
bool CPrimitiveGroup::ExistSamePrimitive(const CPrimitive& prim, CheckType check_type, float tolerance) const {
    if (m_bSTL) {
        for (const CPrimitive* p : m_listPrimitive)
            if (p->IsSame(prim, check_type, tolerance)) return true;
        return false;
    }
    bool found = false;
    ForEachRecord(m_pPrimitiveArray, [&](const CPrimitive* proto) {
        // The walk cannot be broken off, but once a match is found the comparison is skipped for
        // the remaining records.
        found = found || proto->IsSame(prim, typeSameGeometory, tolerance);
    });
    return found;
}

void CPrimitiveGroup::Draw(PreDetectionCallback func) const {
    if (m_bSTL) {
        for (const CPrimitive* p : m_listPrimitive)
            if (!func || func(p->Identity())) p->Draw();
        return;
    }
    ForEachSection(m_pPrimitiveArray, [&](int type, int count, const uint8_t* rec) {
        int step = g_sizetblPrimitive[type];
        // The filter gets the identity straight from the record's start, without aiming a
        // prototype.
        auto pass = [&](const uint8_t* r) { return !func || func(*reinterpret_cast<const CIdentity*>(r)); };
        if (type == cpTrianglePolygon || type == cpQuadPolygon) {
            int n = type == cpTrianglePolygon ? 3 : 4;
            // In OpenGL's numbering 3 is a line strip, so the outline is closed by sending the
            // first vertex again at the end: 0, 1, 2, 0 for a triangle.
            glBegin(3);
            // The record pointer advances in the loop header, so a filtered record is still
            // stepped over after continue.
            for (int i = 0; i < count; i++, rec += step) {
                const Plane* pl = reinterpret_cast<const Plane*>(rec + 16);
                const Vector3* v = reinterpret_cast<const Vector3*>(rec + 32);
                glNormal3fv(pl->m_Parameter.m_Vector);
                if (!pass(rec)) continue;
                glVertex3fvkc(v[0].m_Vector);
                for (int k = 1; k < n; k++) glVertex3fv(v[k].m_Vector);
                glVertex3fv(v[0].m_Vector);
            }
            glEnd();
        } else if (type == cpLine || type == cpPoint) {
            // 1 draws separate lines from pairs of vertices and 0 draws points, so each line sends
            // two vertices and each point one.
            glBegin(type == cpLine ? 1 : 0);
            for (int i = 0; i < count; i++, rec += step) {
                if (!pass(rec)) continue;
                if (type == cpPoint) {
                    glVertex3fv(reinterpret_cast<const CorePoint*>(rec)->GetPosition().m_Vector);
                } else {
                    const CoreLine* l = reinterpret_cast<const CoreLine*>(rec);
                    glVertex3fv(l->GetStart().m_Vector);
                    glVertex3fv(l->GetEnd().m_Vector);
                }
            }
            // Other shapes draw themselves through their prototype, and this batch is closed
            // before such a section is reached.
            glEnd();
        } else if (CPrimitive* proto = s_tblPrimObj[type]) {
            for (int i = 0; i < count; i++, rec += step) {
                if (!pass(rec)) continue;
                proto->SetDataPointer(const_cast<uint8_t*>(rec));
                proto->Draw();
            }
        }
    });
}

CPrimitiveGroup* CPrimitiveGroup::CreateLineFromPolygonEdge(float tolerance) {
    if (m_bSTL ? m_listPrimitive.empty() : m_pPrimitiveArray == nullptr) return nullptr;
    ConvertToList();
    CPrimitiveGroup* result = new CPrimitiveGroup();
    // Collects edges already met twice. Without it, a third polygon on the same edge would find it
    // gone from result and add it again as if it were open.
    CPrimitiveGroup shared;
    for (const CPrimitive* p : m_listPrimitive) {
        if (!IsPolygon(p)) continue;
        CPrimitiveGroup edges;
        GenerateEdgeOf(p, &edges);
        // Keeps edges used by one polygon. With triangles A B C and C B D, the first adds AB, BC
        // and CA; CB then matches BC, which leaves result for shared, and BD and DC are added. AB,
        // CA, BD and DC remain. Checking shared before result is what makes this order work.
        for (CPrimitive* e : edges.m_listPrimitive) {
            if (FindSame(&shared, *e, tolerance, false)) {
                delete e;
            } else if (FindSame(result, *e, tolerance, true)) {
                shared.AddPrimitive(e);
            } else {
                result->AddPrimitive(e);
            }
        }
        // Each edge has been deleted or given away by now; without the clear, the destructor of
        // edges would delete them a second time.
        edges.m_listPrimitive.clear();
    }
    return NullIfEmpty(result);
}

CPrimitiveGroup* CPrimitiveGroup::CreateWallFromPolygonEdge(const Vector3& direction, float tolerance) {
    Vector3 u = Normalize(direction);
    CPrimitiveGroup steep;
    // 0.342 is about the cosine of 70 degrees, so this gathers copies of polygons whose normal
    // leans further than that from the direction.
    for (const CPrimitive* p : m_listPrimitive)
        if (IsPolygon(p) && Dot(u, PlaneOf(p).GetNormal()) < 0.342f) steep.AddPrimitive(p->Duplicate());
    CPrimitiveGroup* steep_lines = steep.CreateLineFromPolygonEdge(tolerance);
    CPrimitiveGroup* all_lines = CreateLineFromPolygonEdge(tolerance);
    if (!all_lines) {
        delete steep_lines;
        return nullptr;
    }
    if (steep_lines) {
        // Drops open edges that belong to steep polygons, so walls rise from the open edges of the
        // others. An edge between a steep and a flatter polygon is not open and is missing from
        // all_lines anyway.
        for (auto it = all_lines->m_listPrimitive.begin(); it != all_lines->m_listPrimitive.end();) {
            if (FindSame(steep_lines, **it, kTolerance, false)) {
                delete *it;
                it = all_lines->m_listPrimitive.erase(it);
            } else {
                ++it;
            }
        }
        delete steep_lines;
    }
    // The walls are new quads that keep no reference to the lines, so the lines can be deleted
    // straight afterwards.
    CPrimitiveGroup* walls = all_lines->CreateWallFromLine(direction);
    delete all_lines;
    return walls;
}

CPrimitiveGroup* CPrimitiveGroup::CreateWallFromLine(const Vector3& direction) {
    Vector3 u = Normalize(direction);
    CPrimitiveGroup* walls = new CPrimitiveGroup();
    for (const CPrimitive* p : m_listPrimitive) {
        if (p->GetType() != cpLine) continue;
        const CoreLine& l = static_cast<const CLine*>(p)->Rec();
        // Lines within roughly 26 degrees of the direction would give a thin sliver instead of a
        // wall and are left out. The negated comparison also leaves out a dot product that is not
        // a number.
        if (!(std::fabs(Dot(l.GetDirection(), u)) < 0.9f)) continue;
        Vector3 s = l.GetStart(), e = l.GetEnd();
        // The unnormalized direction sets the wall's height. For s = (0,0,0), e = (1,0,0) and
        // direction (0,2,0) the normal is -z. Starting at e makes the wall face the inner side of
        // a polygon that runs counter-clockwise around the direction.
        CQuad* q = new CQuad(e, s, s + direction, e + direction);
        // The line got its identity from its polygon, so the wall inherits that polygon's
        // identity.
        q->Rec().m_ID.SetIdentity(l.m_ID);
        walls->AddPrimitive(q);
    }
    return NullIfEmpty(walls);
}

CPrimitiveGroup* CPrimitiveGroup::CreateLineFromMountainFoldedPolygonEdge(float tolerance) {
    if (m_bSTL ? m_listPrimitive.empty() : m_pPrimitiveArray == nullptr) return nullptr;
    ConvertToList();
    // The line is owned until it is passed to result or deleted; the polygons are borrowed from
    // this group's list.
    struct Edge {
        CPrimitive* line;
        std::vector<const CPrimitive*, NR::ZuMallocAllocator<const CPrimitive*>> polys;
    };
    std::vector<Edge, NR::ZuMallocAllocator<Edge>> edges;
    for (const CPrimitive* p : m_listPrimitive) {
        if (!IsPolygon(p)) continue;
        CPrimitiveGroup gen;
        GenerateEdgeOf(p, &gen);
        for (auto it = gen.m_listPrimitive.begin(); it != gen.m_listPrimitive.end();) {
            Edge* same = nullptr;
            for (Edge& e : edges)
                if (e.line->IsSame(**it, typeSameGeometory, tolerance)) {
                    same = &e;
                    break;
                }
            if (same) {
                // The repeated edge stays in gen and goes away with it. A new one is taken out of
                // gen's list below, so that gen's destructor does not delete a line that edges
                // still holds.
                same->polys.push_back(p);
                ++it;
            } else {
                edges.push_back(Edge{*it, {}});
                edges.back().polys.push_back(p);
                it = gen.m_listPrimitive.erase(it);
            }
        }
    }
    CPrimitiveGroup* result = new CPrimitiveGroup();
    for (Edge& e : edges) {
        // An edge with a single polygon has no fold to judge and is kept as it is.
        bool ridge = e.polys.size() == 1;
        std::vector<Vector3, NR::ZuMallocAllocator<Vector3>> centre, normal;
        for (const CPrimitive* p : e.polys) {
            // Centre and normal are pushed together, so the same index in both vectors belongs to
            // the same polygon.
            Vector3 c;
            if (p->GetType() == cpTrianglePolygon) {
                for (const Vector3& v : static_cast<const CTriangle*>(p)->Rec().m_vecVertices) c += v;
                c *= 0.333333f;
            } else if (p->GetType() == cpQuadPolygon) {
                for (const Vector3& v : static_cast<const CQuad*>(p)->Rec().m_vecVertices) c += v;
                c *= 0.25f;
            } else {
                zulibc::printf("Warning : Not polygon\n");
                continue;
            }
            centre.push_back(c);
            normal.push_back(PlaneOf(p).GetNormal());
        }
        for (size_t i = 0; i < centre.size() && !ridge; i++)
            for (size_t j = i + 1; j < centre.size() && !ridge; j++) {
                // Compares the tips of the normals planted at the centres. For a box edge with
                // centres (0,1) and (1,0) and normals (0,1) and (1,0), the tips are (0,2) and
                // (2,0) and both products are -2: a ridge. Between coplanar neighbours the
                // products are 0, and a floor meeting a wall gives no negative pair either. One
                // folded pair is enough.
                Vector3 pi = centre[i] + normal[i], pj = centre[j] + normal[j];
                ridge = Dot(normal[i], pj - pi) < -kTolerance && Dot(normal[j], pi - pj) < -kTolerance;
            }
        if (ridge)
            result->AddPrimitive(e.line);
        else
            delete e.line;
    }
    return NullIfEmpty(result);
}

// Applies the limits of ForEachSection but rejects the whole array instead of stopping midway. The
// stated total may be smaller than size, never larger, and a bare header with no sections passes.
bool CPrimitiveGroup::CheckLinearArray(const void* array, int size) {
    if (!array || size < kHeaderSize) return false;
    const uint8_t* base = static_cast<const uint8_t*>(array);
    int32_t sections = ReadI32(base), total = ReadI32(base + 4);
    if (sections < 0 || total < kHeaderSize || total > size) return false;
    int64_t off = kHeaderSize;
    for (int32_t i = 0; i < sections; i++) {
        if (off + kHeaderSize > total) return false;
        int32_t type = ReadI32(base + off), count = ReadI32(base + off + 4);
        if (type < 0 || type >= cpTypeNum || count < 0) return false;
        // Advances in 64 bits before comparing, so a huge count fails the check below instead of
        // wrapping around.
        off += kHeaderSize + static_cast<int64_t>(count) * g_sizetblPrimitive[type];
        if (off > total) return false;
    }
    return true;
}

// Includes sections that have no prototype, so the number can exceed what ConvertToList produces.
// Counting ends at the first section that does not fit, and a null array gives 0.
int CPrimitiveGroup::CountLinearRecords(const void* array) {
    int n = 0;
    ForEachSection(array, [&](int, int count, const uint8_t*) { n += count; });
    return n;
}

}  // namespace collision
