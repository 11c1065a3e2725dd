/*
 * Replaces battle, model, archive and subtitle services with small fakes that read and change the
 * one World g. AddChara fills the world, Find looks a character up by unit and slot, and Of goes
 * the other way from the pointer a service receives. Services that change or start something
 * append a line of text to calls, while queries answer without one, so a test sees the effects in
 * their order. Reset has to run between tests, because g and calls are globals that outlive a
 * fixture.
 */
#include "tests/src/game/slg/me/action/ua_world.h"

#include <cstdio>
#include "src/game/slg/slg_grid.h"
#include "zu/sys/zu_memory.h"

namespace uaw {

World g;
std::vector<std::string> calls;

Chara& AddChara(int unit, int slot) {
    Chara c;
    c.sc = static_cast<SubCharacter*>(zuCalloc(1, sizeof(SubCharacter)));
    c.unit = unit;
    c.slot = slot;
    // Indexing creates the unit when it is missing and leaves an existing one alone, so adding a
    // character in slot 1 keeps the unit's positions and its moving state.
    g.units[unit];
    // Pushing onto the back of a deque leaves references to its other elements valid, so a Chara&
    // from an earlier AddChara can still be used; a vector could move them.
    g.chara.push_back(c);
    return g.chara.back();
}

Chara* Find(int unit, int slot) {
    for (Chara& c : g.chara)
        if (c.unit == unit && c.slot == slot) return &c;
    return nullptr;
}

namespace {

// Matches by address. A pointer that belongs to no character in g fails the test but still yields
// an object, so the calling fake can go on without a null check.
Chara& Of(SubCharacter* sc) {
    for (Chara& c : g.chara)
        if (c.sc == sc) return c;
    ADD_FAILURE() << "unknown character";
    static Chara none;
    return none;
}

std::string N(SubCharacter* sc) {
    const Chara& c = Of(sc);
    return "u" + std::to_string(c.unit) + "s" + std::to_string(c.slot);
}
std::string S(int v) { return std::to_string(v); }
std::string F(float v, int digits = 2) {
    char t[32];
    std::snprintf(t, sizeof t, "%.*f", digits, static_cast<double>(v));
    return t;
}
void Log(const std::string& s) { calls.push_back(s); }

// Fake entry addresses are this base plus the entry number and are not dereferenced here: entry
// 1003 becomes 0x100000 + 1003, and the animation fake subtracts the base to log 1003.
constexpr uintptr_t ENTRY_BASE = 0x100000;

}  // namespace

void Reset() {
    // The characters' blocks go first, since assigning a new World drops the pointers to them.
    for (Chara& c : g.chara) zuFree(c.sc);
    g = World{};
    calls.clear();
}

void Play::SetUp() {
    Reset();
    smetest::Play::SetUp();
}

void Play::TearDown() {
    // The engine goes while the characters still exist, since ending its actions may call fakes
    // that look them up. A test may have destroyed it already, hence the null test.
    if (SME::Engine::GetInstance()) SME::Engine::GetInstance()->Destroy();
    Reset();
    smetest::Play::TearDown();
}

std::vector<std::string> Play::Take() {
    std::vector<std::string> r;
    // Swapping leaves calls empty, so a later Take returns just the newer lines.
    r.swap(calls);
    return r;
}

}  // namespace uaw

using namespace uaw;

// The fakes are bound by mangled name, so name and parameter list have to agree with the real
// function. A missing character gives a null pointer and id -1, for which the data lookup returns
// 0. Starting a move on an unknown unit returns -1; on a known one it sets moving, which stays set
// until a cancel or the test clears it, and an unknown unit counts as having finished. The
// subtitle's draw returns the frames left and then takes one off: from 2 it answers 2, 1, 0.
WRAP(SubCharacter*, _Z14SlgUnit_GetSCPii, (int unit, int slot), {
    Chara* c = Find(unit, slot);
    return c ? c->sc : nullptr;
})
WRAP(int, _Z18SlgUnit_GetCharaIDii, (int unit, int slot), { return Find(unit, slot) ? 100 * unit + slot : -1; })
// Motion kind k of a character is entry 1000 + k when that entry exists.
WRAP(int, _Z17SlgData_GetDataIDii, (int chara, int type), {
    if (chara < 0 || !g.entries.count(1000 + type)) return 0;
    return 1000 + type;
})
WRAP(void*, _Z14DarDataAddressj, (unsigned int no), {
    return g.entries.count(static_cast<int>(no)) ? reinterpret_cast<void*>(ENTRY_BASE + no) : nullptr;
})
WRAP(void, _Z12SCJointAnimeP12SubCharacterPvii, (SubCharacter * sc, void* anime, int flag, int frame), {
    Of(sc).running = true;
    Log("Anime " + N(sc) + " " + S(static_cast<int>(reinterpret_cast<uintptr_t>(anime) - ENTRY_BASE)) + " once " +
        S(flag) + " blend " + S(frame));
})
WRAP(void, _Z13SCAnimeSwitchP12SubCharacteri, (SubCharacter * sc, int on), { Log("Switch " + N(sc) + " " + S(on)); })
WRAP(void, _Z17SCLoopAnimeSwitchP12SubCharacteri, (SubCharacter * sc, int on), { Log("Loop " + N(sc) + " " + S(on)); })
WRAP(void, _Z15SCSetAnimeSpeedP12SubCharacterf, (SubCharacter * sc, float s), { Log("Speed " + N(sc) + " " + F(s)); })
WRAP(int, _Z16IsSCAnimeRunningP12SubCharacter, (SubCharacter * sc), { return Of(sc).running ? 1 : 0; })
WRAP(void, _Z21SCSetToLastAnimeFlameP12SubCharacter, (SubCharacter * sc), {
    Of(sc).running = false;
    Log("Last " + N(sc));
})
WRAP(void, _Z14SCSetEquipmentP12SubCharacteri, (SubCharacter * sc, int e), { Log("Equip " + N(sc) + " " + S(e)); })
WRAP(void, _Z27SCSetAutoEquipChangeDisableP12SubCharacter, (SubCharacter * sc), { Log("NoAutoEquip " + N(sc)); })
WRAP(void, _Z15SCSetShieldDispP12SubCharacteri, (SubCharacter * sc, int on), { Log("Shield " + N(sc) + " " + S(on)); })

WRAP(int, _Z20SlgUnit_EventMoveSetiPK11SLGGRID_POSii, (int u, const SLGGRID_POS* p, int type, int speed), {
    if (!g.units.count(u)) return -1;
    g.units[u].moving = true;
    Log("Move " + S(u) + " " + S(p->v) + "," + S(p->h) + " " + S(type) + " speed " + S(speed));
    return 0;
})
WRAP(int, _Z26SlgUnit_EventMoveSetByTimeiPK11SLGGRID_POSif, (int u, const SLGGRID_POS* p, int type, float t), {
    if (!g.units.count(u)) return -1;
    g.units[u].moving = true;
    Log("Move " + S(u) + " " + S(p->v) + "," + S(p->h) + " " + S(type) + " time " + F(t));
    return 0;
})
WRAP(void, _Z17SlgUnit_ChangeDiriif, (int u, int dir, float t), {
    g.units[u].moving = true;
    Log("Turn " + S(u) + " " + S(dir) + " " + F(t));
})
WRAP(int, _Z15SlgUnit_MoveEndi, (int u), { return g.units.count(u) && g.units[u].moving ? 0 : 1; })
WRAP(void, _Z18SlgUnit_MoveCanceli, (int u), {
    g.units[u].moving = false;
    Log("MoveCancel " + S(u));
})
WRAP(void, _Z14SlgUnit_SetDirii, (int u, int dir), { Log("SetDir " + S(u) + " " + S(dir)); })
WRAP(void, _Z14SlgUnit_SetPosiPK11SLGGRID_POS, (int u, const SLGGRID_POS* p), {
    Log("SetPos " + S(u) + " " + S(p->v) + "," + S(p->h));
})
WRAP(void, _Z19SlgUnit_GetWorldPosiiP6zuFVec, (int u, int slot, zuFVec* p), {
    if (g.units.count(u)) *p = g.units[u].pos[slot];
})
WRAP(void, _Z19SlgUnit_SetWorldPosiiPK6zuFVec, (int u, int slot, const zuFVec* p), {
    g.units[u].pos[slot] = *p;
    Log("Pos " + S(u) + "/" + S(slot) + " " + F(p->x) + " " + F(p->y) + " " + F(p->z));
})
WRAP(void, _Z18SlgUnit_DispSwitchiii, (int u, int slot, int on), { Log("Disp " + S(u) + "/" + S(slot) + " " + S(on)); })
WRAP(int, _Z16SlgGrid_GetNumsVv, (), { return g.nums_v; })
WRAP(int, _Z16SlgGrid_GetNumsHv, (), { return g.nums_h; })
// Cell (v, h) has its centre at x = 10 h, z = -10 v; the ground rises with x.
WRAP(void, _Z25SlgGrid_GetCenterWorldPosP6zuFVecPK11SLGGRID_POS, (zuFVec * d, const SLGGRID_POS* p), {
    *d = zuFVec{};
    d->x = 10.0f * p->h;
    d->z = -10.0f * p->v;
})
WRAP(float, _Z24SlgGrid_GetHeightFromPosPK6zuFVec, (const zuFVec* p), { return p->x / 10.0f; })

WRAP(void, _Z9SCSetRotYP12SubCharacterf, (SubCharacter * sc, float y), {
    sc->rot.y = y;
    Log("RotY " + N(sc) + " " + F(y, 4));
})
WRAP(void, _Z11SCSetRotXYZP12SubCharacterfff, (SubCharacter * sc, float x, float y, float z), {
    Log("Rot " + N(sc) + " " + F(x, 7) + " " + F(y, 7) + " " + F(z, 7));
})
WRAP(void, _Z28SCSetHeadSearchSubCharacter2P12SubCharacterS0_, (SubCharacter * a, SubCharacter* b), {
    Log("Look " + N(a) + " " + N(b));
})
WRAP(void, _Z17SCSetHeadMoveTypeP12SubCharacteri, (SubCharacter * sc, int t), {
    Of(sc).head = t;
    Log("Head " + N(sc) + " " + S(t));
})
WRAP(int, _Z17SCGetHeadMoveTypeP12SubCharacter, (SubCharacter * sc), { return Of(sc).head; })

WRAP(int, _Z18gEventSubtitleInitii, (int n, int chara), {
    Log("SubOpen " + S(n) + " " + S(chara));
    return g.sub_opens ? 1 : 0;
})
WRAP(int, _Z25gEventSubtitleInitSetPageiii, (int n, int chara, int page), {
    Log("SubOpen " + S(n) + " " + S(chara) + " page " + S(page));
    return g.sub_opens ? 1 : 0;
})
WRAP(int, _Z18gEventSubtitleDrawv, (), { return g.sub_frames > 0 ? g.sub_frames-- : 0; })
WRAP(void, _Z18gEventSubtitleQuitv, (), { Log("SubClose"); })
WRAP(int, _Z27gEventSubtitleStreamIsReadyv, (), { return g.sub_ready ? 1 : 0; })
