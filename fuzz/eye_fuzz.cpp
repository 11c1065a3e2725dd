// Eye, equipment and head records: one archive entry given to a character's
// eye work and driven through every blink type, expression, equipment mask,
// animation key and head mode, with the head hook called for every bone.
#include <cstdlib>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "src/game/g_eye.h"
#include "src/map3d/m3_sc.h"
#include "src/sys/s_dar.h"
#include "tools/lib/model_builder.h"
#include "zu/sys/zu_memory.h"

namespace {
// The character and its head-search target, made once: the eye work changes
// only what its removal resets (texture fakes, the bone hook) and the group
// flags, which every set-up writes again.
SubCharacter* s;
SubCharacter* t;
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzStartScene();
    gEyeAnimeInit();
    mk::ModelDesc d = mk::CapeModel(3, 4);
    d.funcs = {{2, 14}, {3, 8}, {4, 9}, {5, 10}, {6, 11}, {7, 5}};
    const std::vector<u8> m = mk::BuildModel(d);
    void* model = FuzzCopyIn(m.data(), m.size());
    s = SCCreateCharacter(SC_PRI_CHARA, model, nullptr);
    t = SCCreateCharacter(SC_PRI_CHARA, model, nullptr);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    EYE_TEX* rec = static_cast<EYE_TEX*>(FuzzDarWrap(data, size, 1, 0));
    const int heap = zuMemBlockCount();
    if (s && t) {
        SCAddEyeAnime(s, rec);
        zuAnime3d* ap = SCAnime3d(s);
        for (int i = 0; i < 10; i++) {
            SCSetEyeBlink(s, i);
            SCSetEyeDirection(s, i + 4);
            SCSetWeaponLevel(s, i % 3);
            SCSetEquipment(s, i + 2);
            SCSetShieldDisp(s, i & 1);
            if (i < 6)
                SCSetHeadMoveType(s, i + 1);
            else {
                // The head search reads the target's head bone from its eye
                // work; every work is stepped each frame, so the target gets
                // its own only when the search begins.
                if (i == 6) SCAddEyeAnime(t, rec);
                SCSetHeadSearchSubCharacter2(s, t);
            }
            for (int b = 0; b < ap->sk_num; b++) ap->key[b] = 1;
            for (int f = 0; f < 12; f++) gEyeAnimeExec();
            zuMat out, rot = mk::Unit();
            if (ap->hook2)
                for (int b = 0; b < ap->sk_num; b++) ap->hook2(&out, ap, &rot, b);
        }
        SCSetHeadControlMode(s, HEAD_CTRL_TEST);
        gEyeAnimeExec();
        SCDeleteEyeAnime(s);
        SCDeleteEyeAnime(t);
    }
    if (zuMemBlockCount() != heap) std::abort();
    FuzzDarRelease();
    return 0;
}
