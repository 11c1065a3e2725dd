// A set of collision primitives, either as an owning list of objects or as
// one linear array of bare records grouped by type ("PrmGrp "), which is also
// how map collision is stored. Detection over an array re-aims one prototype
// object per type at each record, so it needs no objects and no allocation.
//
// Linear array (little-endian, offsets from its start, 16-byte aligned):
//   0  int32  number of type sections
//   4  int32  total size in bytes, this header included
//   8  char8  "PrmGrp " and a zero byte
//   16 sections: int32 type, int32 count, int32 size (16 + count * record),
//      char4 tag ("Tri", "Qad", ...), then the records.
#pragma once
#include <cstdio>
#include <list>

#include "src/maplibs/collision/primitive.h"

namespace collision {

// Record size by CollisionType.
extern const int g_sizetblPrimitive[cpTypeNum];

// One prototype object per instantiable type; ellipsoid and bounding box
// have none.
class ObjectTable {
public:
    CPrimitive* m_ptblPrimObj[cpTypeNum];
    CTriangle m_Triangle;
    CQuad m_Quad;
    CLine m_Line;
    CCylinder m_Cylinder;
    CSphere m_Sphere;
    CPoint m_Point;
    CCapsule m_Capsule;
    CPlane m_Plane;

    ObjectTable();
    CPrimitive* GetObject(int type) const { return type >= 0 && type < cpTypeNum ? m_ptblPrimObj[type] : nullptr; }
    CPrimitive* operator[](int type) const { return GetObject(type); }
    void Release() {}
};

void PrimitiveTableInitialize();
void PrintInfomation(CPrimitive* prim, FILE* file);

class CPrimitiveGroup {
public:
    typedef std::list<CPrimitive*, NR::ZuMallocAllocator<CPrimitive*>> List;

    List m_listPrimitive;
    void* m_pPrimitiveArray = nullptr;
    bool m_bAutoAllocate = false;
    bool m_bSTL = true;

    CPrimitiveGroup() = default;
    // A linear group over an array it does not own.
    explicit CPrimitiveGroup(void* array) : m_pPrimitiveArray(array), m_bSTL(false) {}
    CPrimitiveGroup(const CPrimitiveGroup&) = delete;
    CPrimitiveGroup& operator=(const CPrimitiveGroup&) = delete;
    ~CPrimitiveGroup();

    // Groups live on the engine heap (nodes of a tree keep 32-bit links to them).
    static void* operator new(std::size_t size);
    static void operator delete(void* p);

    void ReleasePrimitives();
    void AddPrimitive(CPrimitive* prim) { m_listPrimitive.push_back(prim); }
    // Stores a duplicate: the group owns what it holds.
    void AddPrimitive(const CPrimitive& prim) { m_listPrimitive.push_back(prim.Duplicate()); }
    CPrimitive* GetPrimitivePtr(int index) const;
    void DeletePrimitive(CPrimitive* prim);

    bool Detect(CResultGroup& gresult, const CPrimitive& prim, PreDetectionCallback pre_func) const;
    bool Detect(CResultGroup& gresult, const CPrimitive& prim, const Vector3& velocity,
                PreDetectionCallback pre_func) const;

    void MoveAllPrimitives(CPrimitiveGroup* gprim_dst, CopyIdentityCallback func);
    void CopyAllPrimitives(CPrimitiveGroup* gprim_dst, CopyIdentityCallback func);
    void MovePrimitives(CPrimitiveGroup* gprim_dst, PreDetectionCallback func);
    void CopyPrimitives(CPrimitiveGroup* gprim_dst, PreDetectionCallback func);

    void GetBoundingBox(CoreBoundingBox& bbox) const;
    int GetPrimitiveNum() const;
    int GetPrimitiveNum(CollisionType type) const;
    int CheckLinearSize() const;
    int CheckLinearSize(int* prim_num_tbl) const;
    bool ConvertToLinearArray();
    bool ConvertToList();
    int WritePrimitiveHeader_Binary(FILE* file);
    int WritePrimitiveHeader_Ascii(FILE*) { return 0; }
    bool ExistSamePrimitive(const CPrimitive& prim, CheckType check_type, float tolerance) const;
    void Draw(PreDetectionCallback func) const;

    CPrimitiveGroup* CreateLineFromPolygonEdge(float tolerance);
    CPrimitiveGroup* CreateWallFromPolygonEdge(const Vector3& direction, float tolerance);
    CPrimitiveGroup* CreateWallFromLine(const Vector3& direction);
    CPrimitiveGroup* CreateLineFromMountainFoldedPolygonEdge(float tolerance);

    // Whether `size` bytes at `array` hold a well-formed linear array: the
    // header, every section header and every record lie inside both the
    // array's own size and `size`, and every type is known. Checked once
    // when loaded data is bound, before any walk.
    static bool CheckLinearArray(const void* array, int size);
    // Records in a (checked) linear array.
    static int CountLinearRecords(const void* array);
};

}  // namespace collision
