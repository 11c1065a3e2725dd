/*
 * Draws a sphere zone into an open effect packet as belts of triangle strips. The texture
 * registers are written once, then the local-to-world and world-view matrices are joined, and each
 * belt opens a strip and sends its columns through the shared A+D writer. That writer does the
 * clipping and projection, so the points given to it are already in view space. The joined matrix
 * lives in scratchpad memory, which is pushed at the start and popped at the end.
 */
#include "src/game/efct/efct_sphere_packet.h"

#include "platform/gs/gs_regs.h"
#include "platform/gs/gs_values.h"
#include "platform/pkt/libpkt.h"
#include "src/game/efct/efct_kernel_common.h"
#include "src/game/efct/efct_spad.h"
#include "src/game/efct/efct_spherical_sonic_render.h"
#include "zu/scene/zu_scene.h"

EfctGifPacket* EfctSpherePacketSet1(EfctGifPacket* efctPacket, const zuMat* mvMat, float radius, float sGamma,
                                    float lGamma, int texFlg, u64 texTransTag, int, const zuFVec* st,
                                    const zuSVec* crop, int uMode, int vMode, float, float, u32 rgba, int,
                                    int beltNums, int beltSegs) {
    if (!efctPacket || !mvMat || !st || !crop) return efctPacket;
    // Nothing has been written or pushed before this point, so a failed push can return the packet
    // as it came.
    auto* wvMat = static_cast<zuMat*>(EfctKernelPushSPad(sizeof(zuMat), "EfctSpherePacketSet1"));
    if (!wvMat) return efctPacket;
    *wvMat = *zuGetWorldViewMatrix();
    EfctShellAD w;
    EfctShellADBegin(&w, efctPacket);
    sceVif1PkAddGsAD(&efctPacket->packet, GS_TEX1_1, GsTex1Value(true, 0, 1, 1));
    sceVif1PkAddGsAD(&efctPacket->packet, GS_TEX0_1, texTransTag);
    sceVif1PkAddGsAD(&efctPacket->packet, GS_CLAMP_1, EfctShellClamp(uMode, vMode, *crop));
    // The output is also the second operand, which works because EfctShellMul builds its result in
    // a temporary.
    EfctShellMul(wvMat, *mvMat, *wvMat);
    if (beltNums >= 1) {
        // From 0 to π in 4 belts, each belt spans π/4.
        const float dGamma = (lGamma - sGamma) / static_cast<float>(beltNums);
        const float dT1 = (st->w - st->y) / static_cast<float>(beltNums);
        // Without segments a belt is its closing column alone, which draws nothing.
        const float dS1 = beltSegs > 0 ? (st->z - st->x) / static_cast<float>(beltSegs) : 0.0f;
        const float dSheeta = beltSegs > 0 ? EFCT_SHELL_TWO_PI / static_cast<float>(beltSegs) : 0.0f;
        float gamma = sGamma, T = st->y;
        // A full packet takes nothing more, so stop once it is full.
        for (int b = 0; b < beltNums && !efctPacket->packet.overflow; b++) {
            const float gamma2 = gamma + dGamma, T2 = T + dT1;
            const float r1 = radius * EfctShellSin(gamma), h1 = radius * EfctShellCos(gamma);
            const float r2 = radius * EfctShellSin(gamma2), h2 = radius * EfctShellCos(gamma2);
            EfctShellADRow(&w, texFlg);
            auto column = [&](float theta, float S) {
                const float sn = EfctShellSin(theta), cs = EfctShellCos(theta);
                EfctShellADColumn(&w, EfctShellColumn{EfctShellApply(*wvMat, r1 * sn, h1, r1 * cs),
                                                      EfctShellApply(*wvMat, r2 * sn, h2, r2 * cs), S, T, T2, rgba,
                                                      rgba});
            };
            float theta = 0.0f, S = st->x;
            for (int j = 0; j < beltSegs; j++) {
                column(theta, S);
                theta += dSheeta;
                S += dS1;
            }
            // The closing column takes st->z itself, so rounding in the summed S never shifts the
            // texture's right edge.
            column(theta, st->z);
            // Only the next belt's start is wrapped; this belt's far edge used gamma2 as it was.
            gamma = EfctShellWrapGamma(gamma2);
            T = T2;
        }
    }
    EfctPopSPad();
    return efctPacket;
}
