/*
 * Turns line-based battle event text into 32-bit words, and those words into little-endian bytes.
 * BuildSme cuts the comment off a line, parses the arguments first and then settles the opcode,
 * through SmeOpcode or the op form. Words are appended to the caller's vector as lines are read,
 * so after a failure it still holds the output of the earlier lines. SmeBytes is a separate last
 * step on the finished words.
 */
#include "tools/lib/sme_builder.h"

#include <cstdlib>
#include <cstring>
#include <sstream>

namespace mk {

namespace {

// Action classes in opcode order from opcode 7.
const char* const ACTION_NAMES[] = {
    "UAZZZDummy",
    "UAMoveGrid",
    "UAMoveGrid2",
    "UAChangeDir",
    "UAMessage",
    "UASetGridPos",
    "UASetUnitDir",
    "MAFadeIn",
    "MAFadeOut",
    "MAFade3dIn",
    "MAFade3dOut",
    "UAWait",
    "MAWait",
    "UAMotion",
    "UAMotionLoop",
    "UASetWorldPosXZ",
    "UAMoveWorldXZ",
    "UAMessageWithPage",
    "UAEquipment",
    "UASetShield",
    "UALookUnit",
    "UAMoveHead",
    "MACameraMode",
    "MACameraPos",
    "MACameraGrid",
    "MACameraUnit",
    "MACameraChangePos",
    "MACameraChangeGrid",
    "MACameraChangeUnit",
    "MAGroupDisp",
    "UAMotionSP",
    "UAMotionLoopSP",
    "UASetDisp",
    "UASetRot",
    "UAEffect",
    "UAEffectSP",
    "UAEffectStart",
    "UAEffectStartSP",
    "UAEffectStop",
    "UAEffectClear",
    "MAEffect",
    "MAEffectSP",
    "MAEffectStart",
    "MAEffectStartSP",
    "MAEffectStop",
    "MAEffectClear",
    "UAChangeRot",
    "MABgmStart",
    "MABgmStop",
    "UASoundCall",
    "UASoundStop",
    "UASoundCallSP",
    "UASoundStopSP",
    "MASoundCall",
    "MASoundStop",
    "MASoundCallSP",
    "MASoundStopSP",
    "MASoundFadeOutSP",
    "MASoundFadeOut",
    "MASoundChangeVolume",
    "MASoundChangeVolumeSP",
    "MABgmReserve",
    "MASoundReserve",
    "MASoundReserveSP",
    "MAEnvironmentSound",
    "UASoundFadeOut"};
constexpr int ACTION_NUM = static_cast<int>(sizeof ACTION_NAMES / sizeof ACTION_NAMES[0]);

// Reads one token as a 32-bit word; the number must use up the whole token, so 12x fails.
bool ParseWord(const std::string& s, uint32_t& out) {
    if (s.empty()) return false;
    char* end = nullptr;
    // The 0x test is needed because e is also a hex digit: 0x1e must stay the integer 30.
    const bool real = s.find_first_of(".eE") != std::string::npos && s.find("0x") == std::string::npos;
    if (real) {
        float r = std::strtof(s.c_str(), &end);
        // Copies the float's bit pattern, not its value: 1.5 becomes 0x3FC00000.
        std::memcpy(&out, &r, sizeof out);
    } else {
        // Base 0 takes the radix from the prefix. The wider type holds both 0xFFFFFFFF and -1,
        // which end as the same word.
        long long v = std::strtoll(s.c_str(), &end, 0);
        out = static_cast<uint32_t>(v);
    }
    return end && *end == 0;
}

}  // namespace

int SmeOpcode(const std::string& name) {
    static const char* const BASE[] = {"end", "version", "event", "unit", "timeline", "ucontainer", "mcontainer"};
    for (int i = 0; i < 7; ++i)
        if (name == BASE[i]) return i;
    // Seven base names come before the table, so UAWait at index 11 is opcode 18.
    for (int i = 0; i < ACTION_NUM; ++i)
        if (name == ACTION_NAMES[i]) return i + 7;
    return -1;
}

bool BuildSme(const std::string& text, std::vector<uint32_t>& out, std::string& error) {
    std::istringstream in(text);
    std::string line;
    int line_no = 0;
    while (std::getline(in, line)) {
        ++line_no;
        const std::size_t hash = line.find('#');
        if (hash != std::string::npos) line.erase(hash);
        std::istringstream ls(line);
        std::string name;
        if (!(ls >> name)) continue;
        std::vector<uint32_t> words;
        std::string tok;
        while (ls >> tok) {
            uint32_t w;
            if (!ParseWord(tok, w)) {
                error = "line " + std::to_string(line_no) + ": bad number " + tok;
                return false;
            }
            words.push_back(w);
        }
        // Raw words go out without an instruction word in front, so no argument count covers them.
        if (name == "word") {
            out.insert(out.end(), words.begin(), words.end());
            continue;
        }
        int op = SmeOpcode(name);
        if (name == "op") {
            if (words.empty()) {
                error = "line " + std::to_string(line_no) + ": op without opcode";
                return false;
            }
            // The first argument becomes the opcode and is then removed, so the count below covers
            // only what follows it.
            op = static_cast<int>(words[0] & 0xFFFF);
            words.erase(words.begin());
        }
        if (op < 0) {
            error = "line " + std::to_string(line_no) + ": unknown instruction " + name;
            return false;
        }
        // Opcode in the low half, argument count in the high half: UAWait 30 gives 0x00010012,
        // then 0x1E.
        out.push_back(static_cast<uint32_t>(op) | static_cast<uint32_t>(words.size()) << 16);
        out.insert(out.end(), words.begin(), words.end());
    }
    return true;
}

std::vector<unsigned char> SmeBytes(const std::vector<uint32_t>& words) {
    std::vector<unsigned char> bytes(words.size() * 4);
    for (std::size_t i = 0; i < words.size(); ++i)
        for (int b = 0; b < 4; ++b) bytes[i * 4 + b] = static_cast<unsigned char>(words[i] >> (8 * b));
    return bytes;
}

}  // namespace mk
