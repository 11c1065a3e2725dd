// The live instances' heap budget over a magic control's life: what its
// second initialisation and its character frames take is charged too.
#include <cstring>

#include "src/game/efct/efct_control.h"
#include "tests/src/game/efct/magic/magic_fixture.h"
#include "tools/lib/efct_builder.h"
#include "zu/sys/zu_memory.h"

namespace mctest {
namespace {

class InstanceHeap : public McTest {};

TEST_F(InstanceHeap, EveryBlockAnInstanceTakesLaterIsCharged) {
    const mk::Bytes bytes = mk::EfctMagicControlSampleBinary();
    auto* bin = static_cast<EfctBinaryHeader*>(Alloc(bytes.size()));
    std::memcpy(bin, bytes.data(), bytes.size());
    EfctInitData* root = EfctBinaryHeaderUnserialize(bin, static_cast<u32>(bytes.size()), 0);
    ASSERT_NE(root, nullptr);
    SubCharacter* charas[5];
    for (int i = 0; i < 5; i++) charas[i] = Chara(static_cast<float>(i), 0, 0);
    // A first life brings up what the engine keeps from then on.
    auto life = [&] {
        EfctHeader* h = EfctBasicCreate(root);
        EMCAddSourceChara(h, charas[4]);
        for (int i = 0; i < 4; i++) EMCAddTargetChara(h, charas[i]);
        EMC2ndInit(h);
        for (int kind = 0; kind < EFCT_INST_CHARA_SIDE_NUMS; kind++) EMCAttachFrameToTargetNull(h, kind, 0, 0);
        EfctBasicDestroy(h, 1, 0);
    };
    life();
    const int heap = zuMemTaken();
    const u32 charged = EfctControlWorkGetWork()->instanceHeap;
    auto uncharged = [&] {
        return static_cast<long>(zuMemTaken() - heap) - static_cast<long>(EfctControlWorkGetWork()->instanceHeap - charged);
    };
    EfctHeader* h = EfctBasicCreate(root);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(uncharged(), 0) << "at creation";
    EMCAddSourceChara(h, charas[4]);
    for (int i = 0; i < 4; i++) EMCAddTargetChara(h, charas[i]);
    EMC2ndInit(h);
    EXPECT_EQ(uncharged(), 0) << "after the second initialisation";
    for (int kind = 0; kind < EFCT_INST_CHARA_SIDE_NUMS; kind++) EMCAttachFrameToTargetNull(h, kind, 0, 0);
    EXPECT_EQ(uncharged(), 0) << "after character frames";
    EfctBasicDestroy(h, 1, 0);
    EXPECT_EQ(zuMemTaken(), heap);
    EXPECT_EQ(EfctControlWorkGetWork()->instanceHeap, charged);
}

}  // namespace
}  // namespace mctest
