// The battle formulas' world as a table: units with their side, cell, HP,
// level, parameters, skills, spheres, statuses, equipment bonuses and bonds,
// the magic records, and the draws of battle stream 1. Every unit accessor
// the formulas read answers from here (link-time intercepts); a scripted
// draw list replaces the stream while it lasts, and every draw is counted.
#pragma once
#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <set>
#include <vector>
#include <utility>

#include "src/game/slg/slg_calc.h"
#include "src/game/slg/slg_unit.h"

struct CalcUnit {
    bool used = false;
    int type = 1;   // unit type: 0 player, 1 enemy, 3 special object
    int side = 0;   // partners share a side
    int chara = 0;  // set by Add: 100 + index unless given
    int hp = 100, max_hp = 100, level = 10;
    int uparam[11] = {};   // unit parameters 0-10 (battle values)
    int cparam[9] = {};    // character parameters 0-8 (base values)
    std::map<int, std::pair<int, int>> skill;   // id -> (param 0, param 1)
    int sphere[3] = {};
    u64 status = 0;
    std::map<u64, int> status_param;
    std::map<int, int> equip;   // bonus kind -> per cent
    bool ride = false, thrower = false, shield = false, heavy = false, no_evade = false, air = false;
    bool child_kin = false, can_attack = true;
    int sp_obj = 0, angry = 0, attacked_by = -1, turn_damage = 0, turn_flags = 0;
    int attack_add[16] = {}, resist[16] = {};
    int drop_potch = 0;
    struct {
        int id = 0, nums = 0, prob = 0, stolen = 0;
    } steal[2];
    int love_unit[12] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    int leave = 0, bflags16 = 0, chara_flag1 = 0, magic_level = -1, magic_attr_value = 100;
    SLGGRID_POS pos = {0, 0};
};

struct CalcMagic {
    int type = 1, attribute = 0, flags = 0, efct[2] = {0, 0};
    int source_status = 0, source_status_time = 0, source_damage = 0;
    bool sword = false, random = false, air_immune = false, target_attribute = false;
    int target_attr[2] = {0, 0};
    int stat[4][4] = {};   // per entry: target kind, kind, turns, chance or rate
    int param[4] = {};
};

struct CalcWorld {
    CalcUnit unit[SLGUNIT_MAX];
    std::map<std::pair<int, int>, int> love_level, love_point;   // (unit, unit)
    std::set<std::pair<int, int>> kin;                           // character pairs
    std::set<std::pair<int, int>> no_support;                    // (unit, unit) out of support range
    std::map<int, int> catch_type;                               // source * 100 + target -> side
    std::map<int, CalcMagic> magic;
    std::map<u_int, int> flags;
    std::map<int, int> cell_attr;   // v * 256 + h -> element
    int average_enemy_level = 10;
    std::vector<int> unite_members;   // units of the one unite attack
    std::deque<int> draws;   // scripted stream-1 draws, used first
    int draw_count = 0;
    SLGUNIT_WORK* works = nullptr;   // engine heap, one per unit
};

extern CalcWorld cw;

// A unit in the world: index, side, HP; POW/DEF/attack/defence for damage.
CalcUnit& CalcAddUnit(int index, int type, int side, int hp = 100);
// Draws in order (each the value SlgRand returns).
void CalcScriptDraws(std::initializer_list<int> draws);

class CalcTest : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    int blocks = 0;
};
