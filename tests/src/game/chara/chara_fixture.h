// Scene characters with a face record and cloth: the cape model of the model
// builder, its records as entries of one registered archive, and the frame
// clock at two vertical blanks per frame.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/cdvd/cd_darfile.h"
#include "platform/ee/ee_printf.h"
#include "src/game/g_cloth.h"
#include "src/game/g_eye.h"
#include "src/game/sys/g_dt.h"
#include "src/map3d/clani.h"
#include "src/map3d/m3_sc.h"
#include "src/map3d/m3_view.h"
#include "src/sys/s_dar.h"
#include "src/sys/s_main.h"
#include "tools/lib/model_builder.h"
#include "zu/scene/zu_scene.h"
#include "zu/sys/zu_memory.h"

class CharaFixture : public testing::Test {
protected:
    static constexpr float FRAME_DT = 2.0f / 59.94f;

    void SetUp() override {
        std::memset(&scene, 0, sizeof scene);
        zuInitSceneContext(&scene);
        zuSetSceneContext(&scene);
        zuInitAnime3d();
        ClusterAnimeInit();
        InitViewMan();
        InitSubMan();
        DarInit();
        gSetIPF(2);
        gSetDT(FRAME_DT);
        InitRand(1234);
        gEyeAnimeInit();
        gClothInit();
        EePrintfClear();
        heap_blocks = zuMemBlockCount();
    }
    void TearDown() override {
        gClothQuit();
        gEyeAnimeQuit();
        QuitSubMan();
        SCExecDeleteAll();
        for (void* m : models) zuFree(m);
        models.clear();
        for (void* a : archives) {
            DarDel(a);
            zuFree(a);
        }
        DarQuit();
        EXPECT_EQ(zuMemBlockCount(), heap_blocks);
        zuSetSceneContext(nullptr);
    }

    // Registers `bytes` as entry `no` of a new archive; its address.
    void* Entry(const std::vector<u8>& bytes, u32 no) {
        std::vector<unsigned char> dar;
        std::string error;
        CdDarEntry e;
        e.no = no;
        e.kind = 0;
        e.bytes = bytes;
        EXPECT_TRUE(CdDarBuild({e}, static_cast<u32>(archives.size() + 1), dar, error)) << error;
        void* a = zuMalloc(static_cast<int>(dar.size()));
        std::memcpy(a, dar.data(), dar.size());
        EXPECT_EQ(DarAddSize(a, static_cast<u_int>(dar.size())), 0);
        archives.push_back(a);
        return DarDataAddress(no);
    }

    // A character of the given model; its model lives as long as the test.
    SubCharacter* Character(const mk::ModelDesc& d) {
        const std::vector<u8> bytes = mk::BuildModel(d);
        void* m = zuMalloc(static_cast<int>(bytes.size()));
        std::memcpy(m, bytes.data(), bytes.size());
        models.push_back(m);
        SubCharacter* s = SCCreateCharacter(SC_PRI_CHARA, m, nullptr);
        EXPECT_NE(s, nullptr);
        return s;
    }

    static CS_CLOTH* Cloth(const SubCharacter* s) {
        for (CS_CLOTH& c : cs.cloth)
            if (c.scp == s) return &c;
        return nullptr;
    }
    static EYE_W* Eye(const SubCharacter* s) {
        for (EYE_W& w : eye_work)
            if (w.scp == s) return &w;
        return nullptr;
    }

    void Frames(int n) {
        for (int i = 0; i < n; i++) {
            gEyeAnimeExec();
            gClothExec();
        }
    }

    zuScene scene;
    int heap_blocks = 0;
    std::vector<void*> archives;
    std::vector<void*> models;
};
