/*
 * Keeps a fixed table of water surfaces, steps their ripples, draws them and tests points against
 * them. A surface enters the table from a water record or from a mesh size given at run time, and
 * its index there is the handle the setters, drops and flags take. A non-null water pointer is
 * what marks an entry as used, and numWater must follow each change of it, because update, draw
 * and the point test return early when it is 0. Init clears the table without deleting anything,
 * so surfaces still held have to be released before it.
 */
#include "src/game/g_map_water.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/ee/ee_addr.h"
#include "platform/gs/gs_regs.h"
#include "src/game/g_map_light.h"
#include "src/game/g_rcpk.h"
#include "src/game/g_tex_scroll.h"
#include "src/map3d/light.h"
#include "src/maplibs/collision/primitive.h"
#include "src/maplibs/water/zu_water.h"
#include "src/sys/s_sprpk.h"
#include "src/sys/s_tex.h"
#include "src/sys/s_tex_tmp.h"
#include "zu/libc/zu_libc.h"

namespace {

// One thirtieth of a second per gMapWaterUpdate call, whatever time has really passed.
constexpr float SIMULATE_STEP = 0.033333331f;
constexpr int MESH_POINTS_MAX = 128 * 128;
// A band of rows must fit half of the scratchpad area.
constexpr int SPR_BYTES = 0x4000;
constexpr int BUF_BYTES = 0x8000;
constexpr u_long TEX1_BILINEAR = 0x60;

MapWaterWork s_Work;
sceVif1Packet s_Packet;

// The water object of a used entry; handles outside the table are refused.
zuWaterVU1* water_of(int handle, const char* func) {
    // An index inside the table whose entry is free also answers null, but without a message, so
    // callers need only the one null test.
    if (handle < 0 || handle >= MAP_WATER_MAX) {
        std::fprintf(stderr, "%s: water handle %d outside 0 to %d refused\n", func, handle, MAP_WATER_MAX - 1);
        return nullptr;
    }
    return s_Work.tblWater[handle].pWater;
}

int free_entry() {
    for (int i = 0; i < MAP_WATER_MAX; i++)
        if (!s_Work.tblWater[i].pWater) return i;
    return -1;
}

void copy4(float* dst, const float* src) { std::memcpy(dst, src, 4 * sizeof(float)); }

// Whether a record can be used in place: its head inside its size, a mesh the
// water object can hold.
bool check_record(const void* data) {
    // The fields are read only after the address is known to be non-null and a multiple of 4. The
    // product of two s16 counts fits an int, and fDistance > 0.0f also turns away NaN.
    if (!data || EeAddr(data) % 4) return false;
    const WaterMeshInfo* info = static_cast<const WaterMeshInfo*>(data);
    return info->sizeTotal >= static_cast<s32>(sizeof(WaterMeshInfo)) && info->numMeshU > 0 && info->numMeshV > 0 &&
           info->numMeshU * info->numMeshV <= MESH_POINTS_MAX && info->fDistance > 0.0f;
}

// Answers the new handle, or -1 with the table and the count untouched: the entry is filled only
// after the water object has been created.
int bind(void* data) {
    if (!check_record(data)) {
        std::fprintf(stderr, "gMapWaterBindBinary: water record at 0x%08x refused: size or mesh out of range\n",
                     EeAddr(data));
        return -1;
    }
    const int h = free_entry();
    if (h < 0) {
        zulibc::printf("Cannot found free work.\n");
        return -1;
    }
    WaterMeshInfo* info = static_cast<WaterMeshInfo*>(data);
    zuWaterVU1* w = new zuWaterVU1;
    if (!w->Create(info->numMeshU, info->numMeshV, info->fDistance, info->bTransmissionSpeed)) {
        std::fprintf(stderr, "gMapWaterBindBinary: water record at 0x%08x refused: mesh %d x %d not drawable\n",
                     EeAddr(data), info->numMeshU, info->numMeshV);
        delete w;
        return -1;
    }
    copy4(w->m_vecDrawOffset.m_Vector, info->vecPosition);
    w->m_fAttenuation = info->fAttenuation;
    if (info->bTransmissionSpeed) w->m_fTransmissionSpeed = info->vecPosition[3];
    // Texture numbers of 0 or less leave what the water object already has.
    if (info->noBaseTexture > 0) w->m_idTextureBase = info->noBaseTexture;
    if (info->noSphereMapTexture > 0) w->m_idTextureEnvMap = info->noSphereMapTexture;
    copy4(w->m_vecAmbient.m_Vector, info->vecAmbient);
    w->m_vecAmbient[3] = 1.0f;
    copy4(w->m_vecColor.m_Vector, info->vecMaterialColor);
    copy4(w->m_vecColorEnvMap.m_Vector, info->vecReflectionColor);
    // The mask table starts right behind the 132-byte head. A record of sizeTotal 1156 hands over
    // 1156 - 132 = 1024 bytes, and one of exactly 132 hands over none.
    w->CopyMaskTable(reinterpret_cast<const u8*>(info) + sizeof(WaterMeshInfo),
                     info->sizeTotal - static_cast<int>(sizeof(WaterMeshInfo)));
    w->m_bUseDestinationAlpha = info->bTextureMasking;
    MapWaterEntry& e = s_Work.tblWater[h];
    e.pWater = w;
    e.bDisplay = 1;
    // The record is kept by pointer, not copied: gMapWaterUpdate reads its ripple strength later,
    // so its memory must outlive the surface.
    e.info = info;
    e.bAutoPitching = info->bAutoPitching;
    s_Work.numWater++;
    return h;
}

void destroy(MapWaterEntry& e) {
    // A scroll bound to the surface must not outlive it.
    gTexScrollDelete(reinterpret_cast<SubCharacter*>(e.pWater));
    delete e.pWater;
    // Clearing the entry frees the handle for the next bind or create. numWater is left to the
    // caller, since gMapWaterRelease resets it once for the whole table.
    e = {};
}

}  // namespace

void gMapWaterInit() { std::memset(static_cast<void*>(&s_Work), 0, sizeof s_Work); }

// The forced pitching flag survives a release; only gMapWaterInit clears it.
void gMapWaterRelease() {
    for (MapWaterEntry& e : s_Work.tblWater)
        if (e.pWater) destroy(e);
    std::memset(s_Work.ptblSubCharacter, 0, sizeof s_Work.ptblSubCharacter);
    s_Work.numWater = 0;
}

void gMapWaterBindBinary(void* data) { bind(data); }

void gMapWaterBindBinaryWithTexScroll(void* water_data, void* scroll_data) {
    const int h = bind(water_data);
    // The scroll is tied to the water object just bound, so a refused record leaves the scroll
    // data unused.
    if (h >= 0) gTexScrollBindBinaryForMapWater(s_Work.tblWater[h].pWater, scroll_data);
}

int gMapWaterCreate(int step_u, int step_v, float distance) {
    if (step_u <= 0 || step_v <= 0 || step_u * step_v > MESH_POINTS_MAX) {
        std::fprintf(stderr, "gMapWaterCreate: mesh %d x %d refused\n", step_u, step_v);
        return -1;
    }
    const int h = free_entry();
    if (h < 0) {
        zulibc::printf("Cannot found free work.\n");
        return -1;
    }
    zuWaterVU1* w = new zuWaterVU1;
    if (!w->Create(step_u, step_v, distance, false)) {
        std::fprintf(stderr, "gMapWaterCreate: mesh %d x %d refused\n", step_u, step_v);
        delete w;
        return -1;
    }
    // The entry's other fields stay zero, so a surface made here is hidden until
    // gMapWaterSetDisplayFlag shows it, and having no record it does not pitch by itself.
    s_Work.tblWater[h].pWater = w;
    s_Work.numWater++;
    return h;
}

void gMapWaterDelete(int handle) {
    // A free entry stops here too, so deleting a handle twice does not lower the count twice.
    if (!water_of(handle, "gMapWaterDelete")) return;
    destroy(s_Work.tblWater[handle]);
    s_Work.numWater--;
}

void gMapWaterSetPosition(int handle, float* pos) {
    if (zuWaterVU1* w = water_of(handle, "gMapWaterSetPosition")) copy4(w->m_vecDrawOffset.m_Vector, pos);
}
void gMapWaterSetBaseColor(int handle, float* color) {
    if (zuWaterVU1* w = water_of(handle, "gMapWaterSetBaseColor")) copy4(w->m_vecColor.m_Vector, color);
}
void gMapWaterSetEnvColor(int handle, float* color) {
    if (zuWaterVU1* w = water_of(handle, "gMapWaterSetEnvColor")) copy4(w->m_vecColorEnvMap.m_Vector, color);
}
void gMapWaterSetAmbient(int handle, float* color) {
    if (zuWaterVU1* w = water_of(handle, "gMapWaterSetAmbient")) copy4(w->m_vecAmbient.m_Vector, color);
}
void gMapWaterSetBaseTexture(int handle, int tex_no) {
    if (zuWaterVU1* w = water_of(handle, "gMapWaterSetBaseTexture")) w->m_idTextureBase = tex_no;
}
void gMapWaterSetEnvTexture(int handle, int tex_no) {
    if (zuWaterVU1* w = water_of(handle, "gMapWaterSetEnvTexture")) w->m_idTextureEnvMap = tex_no;
}

void gMapWaterDrop(int handle, int u, int v, float pow) {
    zuWaterVU1* w = water_of(handle, "gMapWaterDrop");
    if (!w) return;
    // The surface has no mesh point there.
    if (u < 0 || v < 0 || u >= w->m_stepDisplayMeshU || v >= w->m_stepDisplayMeshV) return;
    w->Drop(u, v, pow, false);
}

void gMapWaterDropByPosition(int handle, float* pos, float pow) {
    zuWaterVU1* w = water_of(handle, "gMapWaterDropByPosition");
    if (!w || !(w->m_stepfDistance > 0.0f)) return;
    // The mesh runs with u along z and v along x. With a step of 50 and the corner at z = 100, a
    // drop at z = 230 gives u = 2.6, which the cast below cuts to row 2.
    const float u = (pos[2] - w->m_vecDrawOffset[2]) / w->m_stepfDistance;
    const float v = (pos[0] - w->m_vecDrawOffset[0]) / w->m_stepfDistance;
    // Positions off the surface by more than its size drop nothing.
    if (!(u > -1.0f && u < 32768.0f && v > -1.0f && v < 32768.0f)) return;
    gMapWaterDrop(handle, static_cast<int>(u), static_cast<int>(v), pow);
}

void gMapWaterSetForcePitchingFlag(int flag) { s_Work.bForcePitching = flag != 0; }
int gMapWaterGetForcePitchingFlag() { return s_Work.bForcePitching; }

void gMapWaterSetDisplayFlag(int handle, int true_or_false) {
    if (!water_of(handle, "gMapWaterSetDisplayFlag")) {
        zulibc::printf("Warning : Invalid water handle(%d)\n", handle);
        return;
    }
    s_Work.tblWater[handle].bDisplay = true_or_false != 0;
}

int gMapWaterGetDisplayFlag(int handle) {
    if (!water_of(handle, "gMapWaterGetDisplayFlag")) return 0;
    return s_Work.tblWater[handle].bDisplay;
}

// Hidden surfaces are stepped too, so their ripples have moved on when they are shown again.
void gMapWaterUpdate() {
    if (!s_Work.numWater) return;
    for (MapWaterEntry& e : s_Work.tblWater) {
        zuWaterVU1* w = e.pWater;
        if (!w) continue;
        // A surface made at run time has no record to give the ripple strength:
        // it pitches only when bound from a file.
        if ((s_Work.bForcePitching || e.bAutoPitching) && e.info) {
            // The remainders lie from 0 to the mesh count less one, so the ripple starts at a
            // random point of the mesh.
            const int u = std::rand() % w->m_stepDisplayMeshU;
            const int v = std::rand() % w->m_stepDisplayMeshV;
            w->Drop(u, v, e.info->fPitchingPower, false);
        }
        w->Simulate(SIMULATE_STEP);
    }
}

// Everything goes into one packet opened by SprPkInit and sent by SprPkExec, so the texture filter
// and the scene lights are set up once before the loop. Scene lights come first; with extra lights
// present, each surface then refreshes them for its own bounding box.
void gMapWaterDraw() {
    if (!s_Work.numWater) return;
    SprPkInit(1, 1, &s_Packet, static_cast<u_long128*>(EePtr(EE_SCRATCHPAD)), SPR_BYTES, nullptr, BUF_BYTES);
    gRcPkBeginAD(&s_Packet);
    sceVif1PkAddGsAD(&s_Packet, GS_TEX1_1, TEX1_BILINEAR);
    gRcPkEndAD(&s_Packet);
    if (LightCheckCallbackFunc apply = gMapLightGetCallbackFunc(2)) apply(nullptr, nullptr);
    LightUpdateInfoByScene();
    const bool extras = LightNExtras() > 0;
    for (MapWaterEntry& e : s_Work.tblWater) {
        zuWaterVU1* w = e.pWater;
        if (!w || !e.bDisplay) continue;
        if (extras) {
            zuFVec box[2];
            const zuFVec origin = {0.0f, 0.0f, 0.0f, 0.0f};
            collision::Vector3 lo, hi;
            w->GetBoundMinMax(lo, hi);
            std::memcpy(&box[0], lo.m_Vector, sizeof box[0]);
            std::memcpy(&box[1], hi.m_Vector, sizeof box[1]);
            LightUpdateInfoByPos2(box, &origin, 250.0f);
        }
        // Remembered because the masking step below may swap in a temporary texture for this one
        // draw.
        const int env = w->m_idTextureEnvMap;
        u_int mask_tex = 0;
        // A masked surface with a visible reflection draws from a 256 x 256 temporary copy of its
        // reflection texture, blended in at the fixed alpha of the reflection colour. If no
        // temporary can be had or locked, the surface is drawn with the reflection texture itself.
        if (w->m_bUseDestinationAlpha && w->m_vecColorEnvMap[3] > 0.0f) {
            mask_tex = TexTmpAlloc(256, 256, 1, 1);
            if (mask_tex && TexTmpLock(mask_tex) == 0) {
                const TexHeader* hp = TexAddress(static_cast<u_int>(env));
                const rcRect dst = {0, 0, 256, 256};
                const rcRect src = {0, 0, static_cast<short>(hp ? TexW(hp) : 256), static_cast<short>(hp ? TexH(hp) : 256)};
                gRcPkPush(&s_Packet);
                gRcPkChangeTarget(&s_Packet, mask_tex, 0);
                gRcPkTexDrawRectFixAlpha(&s_Packet, &dst, static_cast<u_int>(env), &src, w->m_vecColorEnvMap[3], 0);
                gRcPkPop(&s_Packet);
                w->m_idTextureEnvMap = static_cast<int>(mask_tex);
            } else if (mask_tex) {
                TexTmpFree(mask_tex);
                mask_tex = 0;
            }
        }
        w->DrawSprPk(&s_Packet);
        // The swap has to be undone before the temporary is freed, or the next frame would start
        // from a texture number that is no longer held.
        w->m_idTextureEnvMap = env;
        if (mask_tex) {
            TexTmpUnlock(mask_tex);
            TexTmpFree(mask_tex);
        }
    }
    SprPkExec();
    zuWaterVU1::RestoreContext();
}

int gMapWaterCheckWaterByPoint(float* pos, float* velo) {
    if (!s_Work.numWater) return -1;
    const collision::CPoint point(collision::Vector3(pos[0], pos[1], pos[2]));
    const collision::Vector3 move(velo[0], velo[1], velo[2]);
    for (int h = 0; h < MAP_WATER_MAX; h++) {
        const zuWaterVU1* w = s_Work.tblWater[h].pWater;
        if (!w) continue;
        const float x = w->m_vecDrawOffset[0], y = w->m_vecDrawOffset[1], z = w->m_vecDrawOffset[2];
        const float d = w->m_stepfDistance;
        // The quad spans the gaps between mesh points, one fewer than the points. A mesh of U = 17
        // and V = 33 with step 50 covers 32 * 50 = 1600 along x and 16 * 50 = 800 along z. It is
        // flat at the corner's height, so ripples do not count.
        const float ex = d * static_cast<float>(w->m_stepDisplayMeshV - 1);
        const float ez = d * static_cast<float>(w->m_stepDisplayMeshU - 1);
        const collision::CQuad quad(collision::Vector3(x, y, z), collision::Vector3(x + ex, y, z),
                                    collision::Vector3(x + ex, y, z + ez), collision::Vector3(x, y, z + ez));
        collision::CResult result;
        // Entries are tried in handle order, so of several surfaces crossed the lowest handle
        // wins, not the nearest surface. Hidden surfaces are tested as well.
        if (quad.Detect(result, point, move)) return h;
    }
    return -1;
}

int gMapWaterGetNum() { return s_Work.numWater; }

zuWaterVU1* gdMapWaterGetObjectFormIndex(int index) {
    for (MapWaterEntry& e : s_Work.tblWater)
        if (e.pWater && index-- == 0) return e.pWater;
    return nullptr;
}

const MapWaterWork* gMapWaterGetWork() { return &s_Work; }
