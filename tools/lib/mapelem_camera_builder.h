// Camera blocks (".cams") built on the host for mkmapelem and the tests: a
// 16-byte head with one offset per record, then the records, each a 16-byte
// record head, the 368-byte camera parameter, the 40-byte focus data when
// asked for, and for the path types a path record (48 bytes and 16 per
// control vertex); every record and path starts on a 16-byte boundary.
// Layout in docs/map-camera.md.
#pragma once
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "src/game/g_bspline.h"
#include "src/game/g_map_camera.h"

namespace mk {

struct CameraRecord {
    CameraParameter param{};
    bool focus = false;
    FocusParameter focus_data{};
    std::vector<zuFVec> path;   // control vertices (path types)
};

// The box [lo, hi] as the record's area: inside means n.p + d < 0 for all six
// planes, so a point on a face is outside.
void CameraArea(CameraParameter& p, const zuFVec& lo, const zuFVec& hi);

// A record of `type` with ordinary view settings over the box [lo, hi].
CameraRecord BoxCamera(int type, const zuFVec& lo, const zuFVec& hi);

// The path point at parameter 0 or 1 of a uniform cubic B-spline.
zuFVec CameraPathEnd(const std::vector<zuFVec>& cv, bool end);

// The path record of control vertices `cv`, its length measured along the
// curve.
std::vector<uint8_t> CameraPath(const std::vector<zuFVec>& cv);

// One record: head, parameter, focus data, then the path.
std::vector<uint8_t> CameraRecordBytes(const CameraRecord& r);

// The block: head, the records' offsets, then the records.
std::vector<uint8_t> CameraBlock(const std::vector<CameraRecord>& records);

// A path along x at height y and depth z, from x0 to x1 with `n` control
// vertices.
std::vector<zuFVec> CameraLine(float x0, float x1, float y, float z, int n);

// The sample block: a fixed camera over the whole field with focus data, a
// path camera and a follow-path camera whose areas overlap it (the path
// camera competes at low priority), a follow-path camera with an angle limit,
// a follow camera and a free camera in their own areas.
std::vector<CameraRecord> SampleCameras();

}  // namespace mk
