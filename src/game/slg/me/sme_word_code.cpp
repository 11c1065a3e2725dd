/*
 * Turns an event's word code into an ExecData. Each instruction is a head word, with the opcode in
 * the low 16 bits and the argument count in the high 16, followed by that many argument words;
 * opcode 0 ends the script. The Create functions fill the code, and ToExecData walks it, checks
 * each count against INST_DEF_ and passes known opcodes to Handle, which sends actions on to
 * AddAction. Order matters in the script: a timeline must come before its containers, and a
 * container before its actions.
 */
#include "src/game/slg/me/sme_word_code.h"

#include <climits>
#include <cstring>
#include "src/game/slg/me/sme_action.h"
#include "src/game/slg/slg_stage_data.h"

namespace SME {

// Argument kinds of each instruction (opcodes 0 and 1 share the first).
static const int WCA_KIND0_[] = {WORDCODE_ARG_I_};
// Handle reads opcodes 1 to 6 directly as integers; the kind lists are consulted only in
// AddAction.
static const int WCA_KIND2_[] = {WORDCODE_ARG_I_, WORDCODE_ARG_I_};
// Seven words in the field order of UnitInitData, from no to game_unit_no.
static const int WCA_KIND3_[] = {WORDCODE_ARG_I_, WORDCODE_ARG_I_, WORDCODE_ARG_I_, WORDCODE_ARG_I_, WORDCODE_ARG_I_, WORDCODE_ARG_I_, WORDCODE_ARG_I_};
static const int WCA_KIND4_[] = {WORDCODE_ARG_I_};
// Word 0 is the timeline and word 1 the unit; AddAction later finds the container by the same
// pair.
static const int WCA_KIND5_[] = {WORDCODE_ARG_I_, WORDCODE_ARG_I_};
static const int WCA_KIND6_[] = {WORDCODE_ARG_I_};
// From here on the lists belong to actions. Word 0 is the timeline index and, for a unit action,
// word 1 is the unit number; AddAction uses these up itself and passes on only the words after
// them.
static const int WCA_KIND7_[] = {WORDCODE_ARG_I_, WORDCODE_ARG_I_, WORDCODE_ARG_R_, WORDCODE_ARG_R_, WORDCODE_ARG_R_, WORDCODE_ARG_R_, WORDCODE_ARG_R_, WORDCODE_ARG_I_, WORDCODE_ARG_I_};
static const int WCA_KIND8_[] = {WORDCODE_ARG_I_, WORDCODE_ARG_I_, WORDCODE_ARG_I_, WORDCODE_ARG_I_, WORDCODE_ARG_I_, WORDCODE_ARG_I_, WORDCODE_ARG_I_};
static const int WCA_KIND9_[] = {WORDCODE_ARG_I_, WORDCODE_ARG_I_, WORDCODE_ARG_I_, WORDCODE_ARG_I_, WORDCODE_ARG_I_, WORDCODE_ARG_R_, WORDCODE_ARG_I_};
static const int WCA_KIND10_[] = {WORDCODE_ARG_I_, WORDCODE_ARG_I_, WORDCODE_ARG_I_, WORDCODE_ARG_R_, WORDCODE_ARG_I_};
static const int WCA_KIND11_[] = {WORDCODE_ARG_I_, WORDCODE_ARG_I_, WORDCODE_ARG_I_, WORDCODE_ARG_I_, WORDCODE_ARG_I_, WORDCODE_ARG_I_};
static const int WCA_KIND12_[] = {WORDCODE_ARG_I_, WORDCODE_ARG_I_, WORDCODE_ARG_I_, WORDCODE_ARG_I_};
static const int WCA_KIND13_[] = {WORDCODE_ARG_I_, WORDCODE_ARG_I_, WORDCODE_ARG_I_};
static const int WCA_KIND14_[] = {WORDCODE_ARG_I_, WORDCODE_ARG_R_, WORDCODE_ARG_I_};
static const int WCA_KIND15_[] = {WORDCODE_ARG_I_, WORDCODE_ARG_R_, WORDCODE_ARG_I_, WORDCODE_ARG_I_, WORDCODE_ARG_I_, WORDCODE_ARG_I_};
static const int WCA_KIND16_[] = {WORDCODE_ARG_I_, WORDCODE_ARG_R_, WORDCODE_ARG_I_};
static const int WCA_KIND17_[] = {WORDCODE_ARG_I_, WORDCODE_ARG_R_, WORDCODE_ARG_I_, WORDCODE_ARG_I_, WORDCODE_ARG_I_, WORDCODE_ARG_I_};
// As a unit action only the real is left after timeline and unit, so it becomes args[0].
static const int WCA_KIND18_[] = {WORDCODE_ARG_I_, WORDCODE_ARG_I_, WORDCODE_ARG_R_};
static const int WCA_KIND19_[] = {WORDCODE_ARG_I_, WORDCODE_ARG_R_};
static const int WCA_KIND20_[] = {WORDCODE_ARG_I_, WORDCODE_ARG_I_, WORDCODE_ARG_I_, WORDCODE_ARG_I_, WORDCODE_ARG_R_, WORDCODE_ARG_I_, WORDCODE_ARG_I_, WORDCODE_ARG_I_};
static const int WCA_KIND21_[] = {WORDCODE_ARG_I_, WORDCODE_ARG_I_, WORDCODE_ARG_I_, WORDCODE_ARG_I_, WORDCODE_ARG_R_, WORDCODE_ARG_I_, WORDCODE_ARG_I_};
static const int WCA_KIND22_[] = {WORDCODE_ARG_I_, WORDCODE_ARG_I_, WORDCODE_ARG_R_, WORDCODE_ARG_R_, WORDCODE_ARG_I_, WORDCODE_ARG_I_};
static const int WCA_KIND23_[] = {WORDCODE_ARG_I_, WORDCODE_ARG_I_, WORDCODE_ARG_R_, WORDCODE_ARG_R_, WORDCODE_ARG_I_, WORDCODE_ARG_R_, WORDCODE_ARG_I_};
static const int WCA_KIND24_[] = {WORDCODE_ARG_I_, WORDCODE_ARG_I_, WORDCODE_ARG_I_, WORDCODE_ARG_I_, WORDCODE_ARG_I_, WORDCODE_ARG_I_, WORDCODE_ARG_I_};
static const int WCA_KIND25_[] = {WORDCODE_ARG_I_, WORDCODE_ARG_I_, WORDCODE_ARG_I_, WORDCODE_ARG_I_};
static const int WCA_KIND26_[] = {WORDCODE_ARG_I_, WORDCODE_ARG_I_, WORDCODE_ARG_I_};
static const int WCA_KIND27_[] = {WORDCODE_ARG_I_, WORDCODE_ARG_I_, WORDCODE_ARG_I_};
static const int WCA_KIND28_[] = {WORDCODE_ARG_I_, WORDCODE_ARG_I_, WORDCODE_ARG_I_, WORDCODE_ARG_I_};
static const int WCA_KIND29_[] = {WORDCODE_ARG_I_, WORDCODE_ARG_I_, WORDCODE_ARG_I_};
static const int WCA_KIND30_[] = {WORDCODE_ARG_I_, WORDCODE_ARG_R_, WORDCODE_ARG_R_, WORDCODE_ARG_R_, WORDCODE_ARG_R_, WORDCODE_ARG_R_, WORDCODE_ARG_R_, WORDCODE_ARG_R_, WORDCODE_ARG_I_};
static const int WCA_KIND31_[] = {WORDCODE_ARG_I_, WORDCODE_ARG_R_, WORDCODE_ARG_R_, WORDCODE_ARG_R_, WORDCODE_ARG_R_, WORDCODE_ARG_R_, WORDCODE_ARG_R_, WORDCODE_ARG_R_, WORDCODE_ARG_I_};
// The same list as opcode 31 with two more integers after the timeline, so each real lies two
// words further on.
static const int WCA_KIND32_[] = {WORDCODE_ARG_I_, WORDCODE_ARG_I_, WORDCODE_ARG_I_, WORDCODE_ARG_R_, WORDCODE_ARG_R_, WORDCODE_ARG_R_, WORDCODE_ARG_R_, WORDCODE_ARG_R_, WORDCODE_ARG_R_, WORDCODE_ARG_R_, WORDCODE_ARG_I_};
static const int WCA_KIND33_[] = {WORDCODE_ARG_I_, WORDCODE_ARG_R_, WORDCODE_ARG_R_, WORDCODE_ARG_R_, WORDCODE_ARG_R_, WORDCODE_ARG_R_, WORDCODE_ARG_R_, WORDCODE_ARG_I_, WORDCODE_ARG_R_, WORDCODE_ARG_I_};
static const int WCA_KIND34_[] = {WORDCODE_ARG_I_, WORDCODE_ARG_R_, WORDCODE_ARG_R_, WORDCODE_ARG_R_, WORDCODE_ARG_R_, WORDCODE_ARG_R_, WORDCODE_ARG_R_, WORDCODE_ARG_I_, WORDCODE_ARG_R_, WORDCODE_ARG_I_};
// The longest list, 12 words. Less the timeline word it leaves at most 11 values, which fit the 16
// places of args in AddAction; a longer instruction must be checked against that size.
static const int WCA_KIND35_[] = {WORDCODE_ARG_I_, WORDCODE_ARG_I_, WORDCODE_ARG_I_, WORDCODE_ARG_R_, WORDCODE_ARG_R_, WORDCODE_ARG_R_, WORDCODE_ARG_R_, WORDCODE_ARG_R_, WORDCODE_ARG_R_, WORDCODE_ARG_I_, WORDCODE_ARG_R_, WORDCODE_ARG_I_};
static const int WCA_KIND36_[] = {WORDCODE_ARG_I_, WORDCODE_ARG_I_, WORDCODE_ARG_I_};
static const int WCA_KIND37_[] = {WORDCODE_ARG_I_, WORDCODE_ARG_I_, WORDCODE_ARG_I_, WORDCODE_ARG_I_, WORDCODE_ARG_I_, WORDCODE_ARG_R_, WORDCODE_ARG_I_, WORDCODE_ARG_I_};
static const int WCA_KIND38_[] = {WORDCODE_ARG_I_, WORDCODE_ARG_I_, WORDCODE_ARG_I_, WORDCODE_ARG_I_, WORDCODE_ARG_I_, WORDCODE_ARG_R_, WORDCODE_ARG_I_};
static const int WCA_KIND39_[] = {WORDCODE_ARG_I_, WORDCODE_ARG_I_, WORDCODE_ARG_I_, WORDCODE_ARG_I_, WORDCODE_ARG_I_};
static const int WCA_KIND40_[] = {WORDCODE_ARG_I_, WORDCODE_ARG_I_, WORDCODE_ARG_I_, WORDCODE_ARG_I_, WORDCODE_ARG_I_, WORDCODE_ARG_I_, WORDCODE_ARG_I_};
static const int WCA_KIND41_[] = {WORDCODE_ARG_I_, WORDCODE_ARG_I_, WORDCODE_ARG_I_, WORDCODE_ARG_I_, WORDCODE_ARG_I_, WORDCODE_ARG_I_, WORDCODE_ARG_I_, WORDCODE_ARG_I_};
static const int WCA_KIND42_[] = {WORDCODE_ARG_I_, WORDCODE_ARG_I_, WORDCODE_ARG_I_, WORDCODE_ARG_I_, WORDCODE_ARG_I_, WORDCODE_ARG_I_, WORDCODE_ARG_I_, WORDCODE_ARG_I_};
static const int WCA_KIND43_[] = {WORDCODE_ARG_I_, WORDCODE_ARG_I_, WORDCODE_ARG_I_, WORDCODE_ARG_I_, WORDCODE_ARG_I_, WORDCODE_ARG_I_, WORDCODE_ARG_I_};
static const int WCA_KIND44_[] = {WORDCODE_ARG_I_, WORDCODE_ARG_I_, WORDCODE_ARG_I_, WORDCODE_ARG_I_, WORDCODE_ARG_I_, WORDCODE_ARG_I_, WORDCODE_ARG_I_};
static const int WCA_KIND45_[] = {WORDCODE_ARG_I_, WORDCODE_ARG_I_, WORDCODE_ARG_I_};
static const int WCA_KIND46_[] = {WORDCODE_ARG_I_, WORDCODE_ARG_I_, WORDCODE_ARG_I_};
static const int WCA_KIND47_[] = {WORDCODE_ARG_I_, WORDCODE_ARG_I_, WORDCODE_ARG_I_, WORDCODE_ARG_R_, WORDCODE_ARG_R_, WORDCODE_ARG_I_, WORDCODE_ARG_I_, WORDCODE_ARG_I_, WORDCODE_ARG_I_, WORDCODE_ARG_I_};
static const int WCA_KIND48_[] = {WORDCODE_ARG_I_, WORDCODE_ARG_I_, WORDCODE_ARG_I_, WORDCODE_ARG_R_, WORDCODE_ARG_R_, WORDCODE_ARG_I_, WORDCODE_ARG_I_, WORDCODE_ARG_I_, WORDCODE_ARG_I_, WORDCODE_ARG_I_};
static const int WCA_KIND49_[] = {WORDCODE_ARG_I_, WORDCODE_ARG_I_, WORDCODE_ARG_I_, WORDCODE_ARG_R_, WORDCODE_ARG_R_, WORDCODE_ARG_I_, WORDCODE_ARG_I_, WORDCODE_ARG_I_, WORDCODE_ARG_I_};
static const int WCA_KIND50_[] = {WORDCODE_ARG_I_, WORDCODE_ARG_I_, WORDCODE_ARG_I_, WORDCODE_ARG_R_, WORDCODE_ARG_R_, WORDCODE_ARG_I_, WORDCODE_ARG_I_, WORDCODE_ARG_I_, WORDCODE_ARG_I_};
static const int WCA_KIND51_[] = {WORDCODE_ARG_I_, WORDCODE_ARG_I_};
static const int WCA_KIND52_[] = {WORDCODE_ARG_I_, WORDCODE_ARG_I_};
static const int WCA_KIND53_[] = {WORDCODE_ARG_I_, WORDCODE_ARG_I_, WORDCODE_ARG_I_, WORDCODE_ARG_R_, WORDCODE_ARG_I_, WORDCODE_ARG_I_, WORDCODE_ARG_I_};
static const int WCA_KIND54_[] = {WORDCODE_ARG_I_, WORDCODE_ARG_I_};
static const int WCA_KIND55_[] = {WORDCODE_ARG_I_, WORDCODE_ARG_R_, WORDCODE_ARG_I_};
static const int WCA_KIND56_[] = {WORDCODE_ARG_I_, WORDCODE_ARG_I_, WORDCODE_ARG_I_};
static const int WCA_KIND57_[] = {WORDCODE_ARG_I_, WORDCODE_ARG_I_, WORDCODE_ARG_I_};
static const int WCA_KIND58_[] = {WORDCODE_ARG_I_, WORDCODE_ARG_I_, WORDCODE_ARG_I_};
static const int WCA_KIND59_[] = {WORDCODE_ARG_I_, WORDCODE_ARG_I_, WORDCODE_ARG_I_};
static const int WCA_KIND60_[] = {WORDCODE_ARG_I_, WORDCODE_ARG_I_};
static const int WCA_KIND61_[] = {WORDCODE_ARG_I_, WORDCODE_ARG_I_};
static const int WCA_KIND62_[] = {WORDCODE_ARG_I_, WORDCODE_ARG_I_};
static const int WCA_KIND63_[] = {WORDCODE_ARG_I_, WORDCODE_ARG_I_};
static const int WCA_KIND64_[] = {WORDCODE_ARG_I_, WORDCODE_ARG_I_, WORDCODE_ARG_R_, WORDCODE_ARG_I_};
static const int WCA_KIND65_[] = {WORDCODE_ARG_I_, WORDCODE_ARG_I_, WORDCODE_ARG_R_, WORDCODE_ARG_I_};
static const int WCA_KIND66_[] = {WORDCODE_ARG_I_, WORDCODE_ARG_I_, WORDCODE_ARG_I_, WORDCODE_ARG_R_, WORDCODE_ARG_I_};
static const int WCA_KIND67_[] = {WORDCODE_ARG_I_, WORDCODE_ARG_I_, WORDCODE_ARG_I_, WORDCODE_ARG_R_, WORDCODE_ARG_I_};
static const int WCA_KIND68_[] = {WORDCODE_ARG_I_, WORDCODE_ARG_I_};
static const int WCA_KIND69_[] = {WORDCODE_ARG_I_, WORDCODE_ARG_I_};
static const int WCA_KIND70_[] = {WORDCODE_ARG_I_, WORDCODE_ARG_I_};
static const int WCA_KIND71_[] = {WORDCODE_ARG_I_, WORDCODE_ARG_I_, WORDCODE_ARG_R_, WORDCODE_ARG_I_};
static const int WCA_KIND72_[] = {WORDCODE_ARG_I_, WORDCODE_ARG_I_, WORDCODE_ARG_I_, WORDCODE_ARG_R_, WORDCODE_ARG_I_};

// Indexed by opcode, so row n must describe opcode n. The second value is the exact argument count
// ToExecData demands, and the list must have at least that many entries, as AddAction reads one
// per argument.
const InstDef_ INST_DEF_[INST_DEF_NUM] = {
    {0, 0, WCA_KIND0_},  // end of script
    {1, 1, WCA_KIND0_},  // version
    {2, 2, WCA_KIND2_},  // event number (stage, no)
    {3, 7, WCA_KIND3_},  // unit-init record
    {4, 1, WCA_KIND4_},  // timeline
    {5, 2, WCA_KIND5_},  // unit-action container (timeline, unit)
    {6, 1, WCA_KIND6_},  // map-action container (timeline)
    {7, 9, WCA_KIND7_},  // UAZZZDummy
    {8, 7, WCA_KIND8_},  // UAMoveGrid
    {9, 7, WCA_KIND9_},  // UAMoveGrid2
    {10, 5, WCA_KIND10_},  // UAChangeDir
    {11, 6, WCA_KIND11_},  // UAMessage
    {12, 4, WCA_KIND12_},  // UASetGridPos
    {13, 3, WCA_KIND13_},  // UASetUnitDir
    {14, 3, WCA_KIND14_},  // MAFadeIn
    {15, 6, WCA_KIND15_},  // MAFadeOut
    {16, 3, WCA_KIND16_},  // MAFade3dIn
    {17, 6, WCA_KIND17_},  // MAFade3dOut
    {18, 3, WCA_KIND18_},  // UAWait
    {19, 2, WCA_KIND19_},  // MAWait
    {20, 8, WCA_KIND20_},  // UAMotion
    {21, 7, WCA_KIND21_},  // UAMotionLoop
    {22, 6, WCA_KIND22_},  // UASetWorldPosXZ
    {23, 7, WCA_KIND23_},  // UAMoveWorldXZ
    {24, 7, WCA_KIND24_},  // UAMessageWithPage
    {25, 4, WCA_KIND25_},  // UAEquipment
    {26, 3, WCA_KIND26_},  // UASetShield
    {27, 3, WCA_KIND27_},  // UALookUnit
    {28, 4, WCA_KIND28_},  // UAMoveHead
    {29, 3, WCA_KIND29_},  // MACameraMode
    {30, 9, WCA_KIND30_},  // MACameraPos
    {31, 9, WCA_KIND31_},  // MACameraGrid
    {32, 11, WCA_KIND32_},  // MACameraUnit
    {33, 10, WCA_KIND33_},  // MACameraChangePos
    {34, 10, WCA_KIND34_},  // MACameraChangeGrid
    {35, 12, WCA_KIND35_},  // MACameraChangeUnit
    {36, 3, WCA_KIND36_},  // MAGroupDisp
    {37, 8, WCA_KIND37_},  // UAMotionSP
    {38, 7, WCA_KIND38_},  // UAMotionLoopSP
    {39, 5, WCA_KIND39_},  // UASetDisp
    {40, 7, WCA_KIND40_},  // UASetRot
    {41, 8, WCA_KIND41_},  // UAEffect
    {42, 8, WCA_KIND42_},  // UAEffectSP
    {43, 7, WCA_KIND43_},  // UAEffectStart
    {44, 7, WCA_KIND44_},  // UAEffectStartSP
    {45, 3, WCA_KIND45_},  // UAEffectStop
    {46, 3, WCA_KIND46_},  // UAEffectClear
    {47, 10, WCA_KIND47_},  // MAEffect
    {48, 10, WCA_KIND48_},  // MAEffectSP
    {49, 9, WCA_KIND49_},  // MAEffectStart
    {50, 9, WCA_KIND50_},  // MAEffectStartSP
    {51, 2, WCA_KIND51_},  // MAEffectStop
    {52, 2, WCA_KIND52_},  // MAEffectClear
    {53, 7, WCA_KIND53_},  // UAChangeRot
    {54, 2, WCA_KIND54_},  // MABgmStart
    {55, 3, WCA_KIND55_},  // MABgmStop
    {56, 3, WCA_KIND56_},  // UASoundCall
    {57, 3, WCA_KIND57_},  // UASoundStop
    {58, 3, WCA_KIND58_},  // UASoundCallSP
    {59, 3, WCA_KIND59_},  // UASoundStopSP
    {60, 2, WCA_KIND60_},  // MASoundCall
    {61, 2, WCA_KIND61_},  // MASoundStop
    {62, 2, WCA_KIND62_},  // MASoundCallSP
    {63, 2, WCA_KIND63_},  // MASoundStopSP
    {64, 4, WCA_KIND64_},  // MASoundFadeOutSP
    {65, 4, WCA_KIND65_},  // MASoundFadeOut
    {66, 5, WCA_KIND66_},  // MASoundChangeVolume
    {67, 5, WCA_KIND67_},  // MASoundChangeVolumeSP
    {68, 2, WCA_KIND68_},  // MABgmReserve
    {69, 2, WCA_KIND69_},  // MASoundReserve
    {70, 2, WCA_KIND70_},  // MASoundReserveSP
    {71, 4, WCA_KIND71_},  // MAEnvironmentSound
    {72, 5, WCA_KIND72_},  // UASoundFadeOut
};

// Copies the bits rather than converting the number: the word 0x3F800000 reads as 1.0. The index
// must lie inside the code, as it is not checked here.
float WordCodeData::ToR(unsigned int i) const {
    float r;
    std::memcpy(&r, &code[i], sizeof r);
    return r;
}

// A count of 0 is a valid empty script, whatever words is; null with a count fails and leaves the
// code empty. words must not point into wc itself, because the old code is cleared before the
// copy.
bool WordCodeData::Create(WordCodeData& wc, const unsigned int* words, unsigned int count) {
    wc.code.clear();
    if (count == 0) return true;
    if (!words) return false;
    wc.code.assign(words, words + count);
    return wc.code.size() == count;
}

// Null counts as an empty script and succeeds, unlike in CreateBounded. Otherwise the script must
// have an end mark, since CalcSize reads until it finds one; the mark itself is not stored.
bool WordCodeData::Create(WordCodeData& wc, const unsigned int* words) {
    if (!words) {
        wc.code.clear();
        return true;
    }
    return Create(wc, words, CalcSize(words));
}

bool WordCodeData::Create(WordCodeData& wc, const unsigned char* bytes, unsigned int size) {
    if (size % 4 != 0) return false;
    if (size == 0) return Create(wc, static_cast<const unsigned int*>(nullptr), 0);
    if (!bytes) return false;
    wc.code.resize(size / 4);
    // Copying bytes lets the source start at any address; the words keep the machine's own byte
    // order.
    std::memcpy(wc.code.data(), bytes, size);
    return true;
}

// Reads the bytes as words in place, so bytes must be aligned for unsigned int and the script must
// have an end mark.
bool WordCodeData::Create(WordCodeData& wc, const unsigned char* bytes) {
    return Create(wc, reinterpret_cast<const unsigned int*>(bytes));
}

// For a buffer of limit words. The code is cleared first, so it is empty after a failure, be it
// null words or no end mark before limit.
bool WordCodeData::CreateBounded(WordCodeData& wc, const unsigned int* words, unsigned int limit) {
    wc.code.clear();
    if (!words) return false;
    int n = CalcSizeBounded(words, limit);
    if (n < 0) return false;
    return Create(wc, words, static_cast<unsigned int>(n));
}

// Hops from head word to head word and returns the index of the end mark, which is the word count
// without it. For 0x00010001, 1, 0x00020002, 12, 5, 0 the index goes 0, 2, 5 and the result is 5.
// Argument words are stepped over, so an argument of 0 does not end the script.
unsigned int WordCodeData::CalcSize(const unsigned int* words) {
    if (!words) return 0;
    unsigned int i = 0;
    while ((words[i] & 0xFFFF) != 0) i += 1 + (words[i] >> 16);
    return i;
}

unsigned int WordCodeData::CalcSize(const unsigned char* bytes) {
    return CalcSize(reinterpret_cast<const unsigned int*>(bytes));
}

// Same walk, but reading only below limit. The six words of the CalcSize example with limit 4 go
// 0, 2, 5 and give -1, as 5 is already past the limit; an end mark at index 5 needs a limit of at
// least 6.
int WordCodeData::CalcSizeBounded(const unsigned int* words, unsigned int limit) {
    if (!words) return 0;
    unsigned int i = 0;
    while (i < limit) {
        if ((words[i] & 0xFFFF) == 0) return static_cast<int>(i);
        i += 1 + (words[i] >> 16);
    }
    return -1;
}

namespace {

// Builds one action and gives it to its container. arg0 is the index of the first argument word;
// ToExecData has already matched the count, so the words the list names are present. A false
// result makes ToExecData drop the whole event.
bool AddAction(ExecData& ed, int op, const WordCodeData& wc, unsigned int arg0) {
    const int type = op - WORDCODE_ACTION_BEGIN;
    if (type >= ActionGetTypeSize()) return false;
    const int timeline = wc.ToI(arg0);
    if (timeline < 0 || timeline >= static_cast<int>(ed.timeline_data.size())) return false;
    const int category = ActionData::Category(type);
    unsigned int first;   // first argument word that belongs to the action
    ActionContainer* container = nullptr;
    // The first container that fits takes the action: for a unit action the one of the same unit,
    // for a map action the first map container of the timeline.
    for (ActionContainer* c : ed.timeline_data[timeline].containers) {
        if (!c) continue;
        if (category == UNIT_ACTION_DATA && c->GetType() == UNIT_ACTION_CONTAINER &&
            static_cast<UnitActionContainer*>(c)->unit_no == wc.ToI(arg0 + 1)) {
            container = c;
            break;
        }
        if (category == MAP_ACTION_DATA && c->GetType() == MAP_ACTION_CONTAINER) {
            container = c;
            break;
        }
    }
    if (category == UNIT_ACTION_DATA)
        first = 2;
    else if (category == MAP_ACTION_DATA)
        first = 1;
    else
        return false;
    // Containers are not made on demand; opcode 5 or 6 must have added one earlier.
    if (!container) return false;
    const InstDef_& def = INST_DEF_[op];
    ActionArgData args[16];
    // args starts at the action's own values, hence k - first. Opcode 20 as a unit action has 8
    // words, so words 2 to 7 go to args[0] to args[5], with the real of word 4 in args[2].
    for (int k = static_cast<int>(first); k < def.argc; ++k) {
        ActionArgData& a = args[k - first];
        if (def.argv[k] == WORDCODE_ARG_I_) {
            a.type = ARG_INT;
            a.d.i = wc.ToI(arg0 + k);
        } else if (def.argv[k] == WORDCODE_ARG_R_) {
            a.type = ARG_REAL;
            a.d.r = wc.ToR(arg0 + k);
        }
    }
    ActionData* action = ActionCreate(type, container, args);
    if (!action) return false;
    // After a successful Add the container owns the action; otherwise it is still ours to delete.
    if (container->Add(action)) return true;
    delete action;
    return false;
}

// Applies one instruction to ed, with a the index of its first argument. Several values are stored
// before they are tested; a false result makes ToExecData destroy ed, so they do not outlive it.
bool Handle(ExecData& ed, int op, const WordCodeData& wc, unsigned int a) {
    switch (op) {
    case 1:
        ed.version = wc.ToI(a);
        return ed.version < 2;
    case 2:
        ed.ev_no.stage = wc.ToI(a);
        ed.ev_no.no = wc.ToI(a + 1);
        // A stage number too large for its stage id names no stage.
        if (ed.ev_no.stage < 0 || ed.ev_no.stage > INT_MAX / 1000) return false;
        // Stage ids are the stage number times 1000: stage 12 is looked up as 12000. The unsigned
        // compare refuses negative event numbers along with those above 999.
        return SlgStage_IsValidID(ed.ev_no.stage * 1000) && wc.ToU(a + 1) < 1000;
    case 3: {
        // A battle holds no more units than its unit table.
        if (ed.unit_init_data.size() >= static_cast<std::size_t>(EVENT_UNIT_MAX)) return false;
        UnitInitData u{wc.ToI(a), wc.ToI(a + 1), wc.ToI(a + 2), wc.ToI(a + 3),
                       wc.ToI(a + 4), wc.ToI(a + 5), wc.ToI(a + 6)};
        ed.unit_init_data.push_back(u);
        // no must equal the record's own place, so the first is 0, because actions address units
        // by it. The unsigned compares refuse negative values too.
        return u.no == static_cast<int>(ed.unit_init_data.size()) - 1 && wc.ToU(a + 1) < 2 &&
               wc.ToU(a + 2) < 6 && wc.ToU(a + 5) < 2;
    }
    case 4:
        ed.timeline_data.emplace_back();
        ed.timeline_data.back().no = wc.ToI(a);
        // Timelines must be numbered 0, 1, 2 in script order, since later instructions use the
        // number as an index into timeline_data.
        return ed.timeline_data.back().no == static_cast<int>(ed.timeline_data.size()) - 1;
    case 5:
    case 6: {
        const int t = wc.ToI(a);
        if (t < 0 || t >= static_cast<int>(ed.timeline_data.size())) return false;
        ActionContainer* c;
        if (op == 5)
            c = new UnitActionContainer(wc.ToI(a + 1));
        else
            c = new MapActionContainer();
        // From here the timeline owns the container and deletes it in Clear.
        ed.timeline_data[t].containers.push_back(c);
        return true;
    }
    default:
        return AddAction(ed, op, wc, a);
    }
}

}  // namespace

// All or nothing: the first bad instruction drops everything built so far and gives null in both
// out and the result. On success the caller owns the event.
ExecData* WordCodeData::ToExecData(ExecData*& out) const {
    ExecData* ed = NR::ZuMallocNew<ExecData>();
    const unsigned int size = Size();
    for (unsigned int i = 0; i < size;) {
        const unsigned int op = code[i] & 0xFFFF;
        const unsigned int n = code[i] >> 16;
        if (op == 0) break;
        // The arguments must lie inside the code, and an instruction the
        // reader knows must carry exactly the words it reads.
        bool ok = n < size - i;
        // With size 7 and i 5, one argument fits (1 < 2) and two do not. Opcodes beyond the table
        // are skipped by their count, not refused.
        if (ok && op < static_cast<unsigned int>(INST_DEF_NUM))
            ok = static_cast<int>(n) == INST_DEF_[op].argc && Handle(*ed, static_cast<int>(op), *this, i + 1);
        if (!ok) {
            // Destroyed by hand to match ZuMallocNew; the destructor also deletes the containers
            // already attached.
            ed->~ExecData();
            zuFree(ed);
            out = nullptr;
            return nullptr;
        }
        i += n + 1;
    }
    out = ed;
    return ed;
}

}  // namespace SME
