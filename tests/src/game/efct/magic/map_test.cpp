// Map effects: hit areas, the children switched by the character's zone,
// and the access by unique id.
#include "src/game/efct/efct_map.h"
#include "tests/src/game/efct/magic/magic_fixture.h"

namespace mctest {
namespace {

class MapTest : public McTest {
protected:
    // A started map effect with one running child and source 0 at x.
    EfctHeader* MapWithChild(float x) {
        mk::EfctMagicControlDesc d;
        d.sourceNums = 1;
        d.targetNums = 0;
        EfctHeader* h = EfctBasicCreate(McNode(15, "map", d, {Node(TYPE_PLAIN, "child", {}, {WaitScript(100.0f)})}));
        EfctBasicStart(h);
        // The child is started by hand so that an update made outside an on area has something
        // running to stop.
        EfctBasicStart(h->child);
        chara_ = Chara(x, 0, 0);
        EMCAddSourceChara(h, chara_);
        return h;
    }
    // Centre at the origin, radius 10 and height 20, so a character at x = 50 is outside and one
    // at x = 0 is inside.
    static EfctMapHitCylinder Cylinder(int onoff) { return {{0, 0, 0, 1}, 10.0f, 20.0f, onoff}; }
    static bool Running(EfctHeader* h) { return (h->child->core.flg & EFCT_FLG_START) != 0; }
    SubCharacter* chara_ = nullptr;
};

TEST_F(MapTest, AreaTests) {
    const EfctMapHitCylinder c = Cylinder(1);
    struct Case {
        zuFVec p;
        int inside;
    } cylinder[] = {
        {{10, 0, 0, 1}, 0},      // exactly the radius away
        {{9.9f, 0, 0, 1}, 1},
        {{0, -10, 0, 1}, 1},     // height / 2 above
        {{0, -10.5f, 0, 1}, 0},
    };
    // The radius is exclusive and the height inclusive: x = 10 is outside and 9.9 inside, while y
    // = -10, just half of the height 20, still counts as inside.
    for (const Case& k : cylinder) EXPECT_EQ(efct_hitcheck_cylinder(&k.p, &c), k.inside) << k.p.x << " " << k.p.y;
    EfctMapHitSquare s = {};
    s.pos = {100, 0, 0, 1};
    s.width = 5;
    s.depth = 3;
    s.height = 10;
    for (int i = 0; i < 4; i++) s.rotMat.m[i][i] = 1.0f;
    // Width and depth reach out to both sides of the centre at x = 100: 104.9 is inside and 105
    // outside, z = 2.9 inside and 3 outside. The height is the full size, so y = -6 is past its
    // half of 5.
    Case square[] = {{{104.9f, 0, 2.9f, 1}, 1}, {{105, 0, 0, 1}, 0}, {{100, 0, 3, 1}, 0}, {{100, -6, 0, 1}, 0}};
    for (const Case& k : square) EXPECT_EQ(efct_hitcheck_square(&k.p, &s), k.inside) << k.p.x << " " << k.p.z;
}

TEST_F(MapTest, ChildrenRunInsideAnOnArea) {
    EfctHeader* h = MapWithChild(50.0f);
    const EfctMapHitCylinder c = Cylinder(1);
    EfctMapSetMapHit(h, EFCT_MAPHIT_TYPE_CYLINDER, &c);
    EfctMapPartsUpdate(h, DT);
    EXPECT_FALSE(Running(h)) << "outside from the start";
    chara_->pos.x = 0.0f;
    // A planted instruction number: reading 0 after the character enters shows that the script was
    // restarted, not resumed.
    h->child->core.currentInstNo = 7;
    EfctMapPartsUpdate(h, DT);
    EXPECT_TRUE(Running(h));
    EXPECT_EQ(h->child->core.currentInstNo, 0) << "its script from the start";
    chara_->pos.x = 50.0f;
    EfctMapPartsUpdate(h, DT);
    EXPECT_FALSE(Running(h));
    EfctBasicDestroy(h, 1, 0);
}

TEST_F(MapTest, ChildrenRunOutsideAnOffArea) {
    EfctHeader* h = MapWithChild(50.0f);
    const EfctMapHitCylinder c = Cylinder(0);
    EfctMapSetMapHit(h, EFCT_MAPHIT_TYPE_CYLINDER, &c);
    EfctMapPartsUpdate(h, DT);
    EXPECT_TRUE(Running(h));
    // The hit info tells where the character is, not whether the children run: here it is 0 while
    // they run, and 1 once they are stopped.
    EXPECT_EQ(EfctMapCheckHitInfo(h), 0);
    chara_->pos.x = 0.0f;
    EfctMapPartsUpdate(h, DT);
    EXPECT_FALSE(Running(h));
    EXPECT_EQ(EfctMapCheckHitInfo(h), 1);
    // Switching off: the hit is still kept, the children left alone.
    EfctMapSetWorkFlag(h, EFCT_MAP_FLAG_NO_SWITCH, 1);
    chara_->pos.x = 50.0f;
    EfctMapPartsUpdate(h, DT);
    // Outside an off area the child would normally run again; it stays stopped because of the
    // flag, while the hit info below still changes to 0.
    EXPECT_FALSE(Running(h));
    EXPECT_EQ(EfctMapCheckHitInfo(h), 0);
    // A full table ignores more areas.
    for (int i = 0; i < EFCT_MAPHIT_MAX + 2; i++) EfctMapSetMapHit(h, EFCT_MAPHIT_TYPE_CYLINDER, &c);
    EXPECT_EQ(reinterpret_cast<EfctMapControl*>(h)->hitNums, EFCT_MAPHIT_MAX);
    EfctMapSetMapHit(h, 2, &c);
    EfctBasicDestroy(h, 1, 0);
}

TEST_F(MapTest, StartByUniqueIdJumpsOnMapSix) {
    mk::EfctMagicControlDesc d;
    EfctHeader* h = EfctBasicCreate(McNode(8, "mc", d));
    rec.effectNo[5] = 3;
    rec.effect[3] = h;
    for (int map : {6, 7}) {
        // Both passes share one effect, so the jump flag left by the pass for map 6 has to be
        // cleared before map 7 is tried.
        h->core.flg &= ~EMC_FLG_JUMP;
        rec.calls.clear();
        rec.mapID = map;
        EfctMapStart(5);
        EXPECT_EQ(h->core.flg & EMC_FLG_JUMP, map == 6 ? EMC_FLG_JUMP : 0u) << map;
        EXPECT_EQ(rec.calls, (std::vector<std::string>{"unique 5", "start 3"}));
    }
    rec.calls.clear();
    EfctMapStart(64);
    EfctMapStart(11);
    EfctMapStop(5);
    // Id 64 is dropped before the lookup and leaves no entry. Id 11 is looked up, gets -1 and
    // starts nothing. Id 5 leads to effect 3, which is stopped with a fade argument of 1.
    EXPECT_EQ(rec.calls, (std::vector<std::string>{"unique 11", "unique 5", "stop 3 1"}));
    EfctBasicDestroy(h, 1, 0);
}

}  // namespace
}  // namespace mctest
