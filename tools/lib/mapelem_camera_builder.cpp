// Bodies of the builder in tools/lib/mapelem_camera_builder.h.
#include "tools/lib/mapelem_camera_builder.h"

#include "tools/lib/bytes.h"

namespace mk {

// Turns camera descriptions into the bytes of a camera block, working from the inside out.
// BoxCamera and CameraLine supply inputs, CameraPath encodes control vertices, CameraRecordBytes
// joins parameter, focus data and path, and CameraBlock places the records behind an offset table.
// The last two append data first and copy their head in at the end, when the sizes are known.
// Record offsets count from the block's start, a path's offset from its own record's start.
void CameraArea(CameraParameter& p, const zuFVec& lo, const zuFVec& hi) {
    p.Planes[0] = {-1, 0, 0, lo.x};
    p.Planes[1] = {1, 0, 0, -hi.x};
    p.Planes[2] = {0, -1, 0, lo.y};
    p.Planes[3] = {0, 1, 0, -hi.y};
    p.Planes[4] = {0, 0, -1, lo.z};
    p.Planes[5] = {0, 0, 1, -hi.z};
    // Bits 0, 1 and 2 of i pick hi over lo for x, y and z, so vertex 5 is (hi.x, lo.y, hi.z).
    for (int i = 0; i < 8; i++)
        p.AreaVertices[i] = {(i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 4) ? hi.z : lo.z, 1};
}

// Members not set here keep their initial values; callers add position, target, path or focus
// afterwards. Planes and vertices are computed once, so a later change of box needs another
// CameraArea call.
CameraRecord BoxCamera(int type, const zuFVec& lo, const zuFVec& hi) {
    CameraRecord r;
    CameraParameter& p = r.param;
    p.typeCamera = type;
    p.fLimitAngle = 40;
    p.fAgility = 20;
    p.fFovy = 50;
    p.fNearPlane = 10;
    p.fFarPlane = 20000;
    p.bFog = 1;
    p.ftblFogColor = {0.5f, 0.6f, 0.7f, 0.5f};
    p.fFogNear = 3000;
    p.fFogFar = 15000;
    p.fOffsetTargetHeight = 50;
    p.fSpeed = 600;
    p.fminDistanceToChara = 50;
    p.fmaxDistanceToChara = 600;
    p.iPriority = 1;
    p.fminLimitPitch = -0.5f;
    p.fmaxLimitPitch = 1.0f;
    CameraArea(p, lo, hi);
    return r;
}

// Weights the first or last three vertices by 1/6, 4/6 and 1/6, so the curve stops short of the
// outermost ones: x values -600, -360 and -120 give (-600 - 1440 - 120) / 6 = -360. cv needs at
// least three vertices, because the unsigned size() - 3 would wrap.
zuFVec CameraPathEnd(const std::vector<zuFVec>& cv, bool end) {
    const size_t i = end ? cv.size() - 3 : 0;
    const zuFVec& a = cv[i];
    const zuFVec& b = cv[i + 1];
    const zuFVec& c = cv[i + 2];
    return {(a.x + 4 * b.x + c.x) / 6, (a.y + 4 * b.y + c.y) / 6, (a.z + 4 * b.z + c.z) / 6,
            (a.w + 4 * b.w + c.w) / 6};
}

std::vector<uint8_t> CameraPath(const std::vector<zuFVec>& cv) {
    const int n = static_cast<int>(cv.size());
    std::vector<uint8_t> out(BSplineRecordSize(n));
    BSpline head{};
    head.numSize = static_cast<s32>(out.size());
    head.numControlVertex = n;
    // Shorter lists keep zero end points and a zero length, but their vertices are still stored.
    if (n >= BSPLINE_MIN_CONTROL_VERTEX) {
        head.vecStart = CameraPathEnd(cv, false);
        head.vecEnd = CameraPathEnd(cv, true);
    }
    std::memcpy(out.data(), &head, sizeof head);
    if (n) std::memcpy(out.data() + sizeof head, cv.data(), 16u * static_cast<size_t>(n));
    // The interpolation reads the head and vertices out of the byte buffer, so both must be copied
    // before this. The length is the sum of 200 straight chords, and the head is then copied again
    // to store it.
    if (n >= BSPLINE_MIN_CONTROL_VERTEX) {
        const auto* path = reinterpret_cast<const BSpline*>(out.data());
        float length = 0;
        zuFVec prev = head.vecStart, p;
        for (int k = 1; k <= 200; k++) {
            BSplineGetInterpolatePoint(path, &p, static_cast<float>(k) / 200.0f);
            length += std::sqrt((p.x - prev.x) * (p.x - prev.x) + (p.y - prev.y) * (p.y - prev.y) +
                                (p.z - prev.z) * (p.z - prev.z));
            prev = p;
        }
        head.fLength = length;
        std::memcpy(out.data(), &head, sizeof head);
    }
    return out;
}

std::vector<uint8_t> CameraRecordBytes(const CameraRecord& r) {
    std::vector<uint8_t> out(sizeof(CameraInfoHeader) + sizeof(CameraParameter));
    CameraParameter p = r.param;
    // Set on the copy from r.focus, overriding the caller's value, so the flag agrees with whether
    // focus data follows.
    p.bExtFocus = r.focus ? 1 : 0;
    std::memcpy(out.data() + sizeof(CameraInfoHeader), &p, sizeof p);
    if (r.focus) {
        const size_t at = out.size();
        out.resize(at + sizeof(FocusParameter));
        std::memcpy(out.data() + at, &r.focus_data, sizeof r.focus_data);
    }
    AlignTo(out, 16);
    CameraInfoHeader info{};
    // With focus data the record is 16 + 368 + 40 = 424 bytes, padded to 432, where the path
    // begins. Without a path this equals sizeTotal.
    info.offsetToData = static_cast<s32>(out.size());
    if (!r.path.empty()) {
        const std::vector<uint8_t> path = CameraPath(r.path);
        out.insert(out.end(), path.begin(), path.end());
        AlignTo(out, 16);
    }
    info.sizeTotal = static_cast<s32>(out.size());
    std::memcpy(out.data(), &info, sizeof info);
    return out;
}

std::vector<uint8_t> CameraBlock(const std::vector<CameraRecord>& records) {
    std::vector<uint8_t> out(sizeof(CameraBlockHeader) + 4 * records.size());
    AlignTo(out, 16);
    std::vector<u32> offsets;
    for (const CameraRecord& r : records) {
        // For six records the first offset is 16 + 24 = 40, padded to 48. Each record's length is
        // already a multiple of 16, which keeps the next one aligned.
        offsets.push_back(static_cast<u32>(out.size()));
        const std::vector<uint8_t> bytes = CameraRecordBytes(r);
        out.insert(out.end(), bytes.begin(), bytes.end());
    }
    CameraBlockHeader head{};
    head.numCamera = static_cast<s32>(records.size());
    head.sizeTotal = static_cast<s32>(out.size());
    std::memcpy(out.data(), &head, sizeof head);
    if (!offsets.empty()) std::memcpy(out.data() + sizeof head, offsets.data(), 4 * offsets.size());
    return out;
}

// A non-empty line needs n of at least 2, since the spacing divides by n - 1.
std::vector<zuFVec> CameraLine(float x0, float x1, float y, float z, int n) {
    std::vector<zuFVec> cv;
    for (int i = 0; i < n; i++) cv.push_back({x0 + (x1 - x0) * static_cast<float>(i) / static_cast<float>(n - 1), y, z, 1});
    return cv;
}

std::vector<CameraRecord> SampleCameras() {
    std::vector<CameraRecord> r;
    CameraRecord fixed = BoxCamera(MAP_CAMERA_TYPE_FIX, {-1000, -1000, -1000, 1}, {1000, 1000, 1000, 1});
    fixed.param.vecPosition = {0, -400, -800, 1};
    fixed.param.vecTarget = {0, 0, 0, 1};
    fixed.focus = true;
    fixed.focus_data.size = sizeof(FocusParameter);
    fixed.focus_data.typeFilter = 1;
    for (int i = 0; i < 4; i++) fixed.focus_data.table[i] = {i + 1, 500.0f * static_cast<float>(i + 1)};
    r.push_back(fixed);

    CameraRecord path = BoxCamera(MAP_CAMERA_TYPE_PATH, {-500, -1000, -500, 1}, {500, 1000, 500, 1});
    path.param.iPriority = 0;
    path.path = CameraLine(-600, 600, -300, -700, 6);
    r.push_back(path);

    CameraRecord follow_path = BoxCamera(MAP_CAMERA_TYPE_FOLLOW_PATH, {200, -1000, -1000, 1}, {1000, 1000, 1000, 1});
    follow_path.path = CameraLine(0, 1200, -250, -600, 5);
    r.push_back(follow_path);

    CameraRecord al = BoxCamera(MAP_CAMERA_TYPE_FOLLOW_PATH_AL, {1000, -1000, -1000, 1}, {2000, 1000, 1000, 1});
    // The vertices lie 1200 / 7 apart, so the curve runs from about x 1071 to 1929, inside the
    // area's 1000 to 2000.
    al.path = CameraLine(900, 2100, -250, -600, 8);
    al.param.fLimitAngle = 60;
    r.push_back(al);

    CameraRecord follow = BoxCamera(MAP_CAMERA_TYPE_FOLLOW, {-2000, -1000, -1000, 1}, {-1000, 1000, 1000, 1});
    follow.param.vecPosition = {-1500, -300, -600, 1};
    follow.param.vecFollowOffset = {0, -300, -500, 0};
    r.push_back(follow);

    CameraRecord free = BoxCamera(MAP_CAMERA_TYPE_FREE, {-1000, -1000, 1000, 1}, {1000, 1000, 2000, 1});
    free.param.fmaxDistanceToChara = 400;
    r.push_back(free);
    return r;
}
}  // namespace mk
