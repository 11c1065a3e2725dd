// BSP collision files and linear primitive arrays: the checks a loaded block
// passes, then binding and the queries the map runs (point, sphere and line
// brushes with detection, drawing, counting) on whatever passed.
#include "fuzz/fuzz_support.h"
#include "src/maplibs/bsp/bsp.h"
#include "zu/sys/zu_memory.h"

using namespace collision;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzStartSystem();
    zuInitHeap();
    return 0;
}

namespace {

// Detection runs only when Brush returns true, so a query that misses the tree costs one walk.
// Both Detect overloads, with and without the vector, share one result group that is then sorted
// and stripped of repeated IDs.
void Query(CBspNode* root, const CPrimitive& q, const Vector3& v) {
    CClipResult clip;
    CResultGroup hits;
    if (root->Brush(clip, q, v)) {
        clip.Detect(hits, q, v, nullptr);
        clip.Detect(hits, q, nullptr);
        hits.Sort();
        hits.EraseResultWithSameID();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The limit, 134217727 bytes, keeps the cast to int below from overflowing or turning
    // negative.
    if (size > 0x7FFFFFF) return 0;
    unsigned char* block = static_cast<unsigned char*>(FuzzCopyIn(data, size));
    const int n = static_cast<int>(size);
    if (CBspNode::CheckBinary(block, n)) {
        CBspNode* root = CBspNode::MakeBspTreeFromBinary(block, nullptr);
        Query(root, CPoint(Vector3(10, -50, 10)), Vector3(0, 100, 0));
        Query(root, CSphere(Vector3(0, -100, 0), 17.5f), Vector3(400, 0, 30));
        Query(root, CLine(Vector3(-300, -20, 0), Vector3(300, -20, 0)), Vector3(0, 40, 0));
        root->GetTreeDepth();
        root->GetAllPrimitiveNum();
        root->CheckSize();
    }
    // Tested independently of the first check, on the same block after any tree queries have run
    // over it.
    if (CPrimitiveGroup::CheckLinearArray(block, n)) {
        CPrimitiveGroup over(block);
        CResultGroup hits;
        over.Detect(hits, CSphere(Vector3(0, -100, 0), 17.5f), Vector3(400, 0, 30), nullptr);
        over.ExistSamePrimitive(CLine(Vector3(0, 0, 0), Vector3(1, 0, 0)), typeSameGeometory, kTolerance);
        CPrimitiveGroup::CountLinearRecords(block);
        over.ConvertToList();
        // The caller owns the returned object; deleting a null result does nothing.
        delete over.CreateLineFromPolygonEdge(kTolerance);
    }
    // Freed last: the tree came from this block, and the group's destructor has already run at the
    // end of its scope.
    FuzzFree(block);
    return 0;
}
