#include "src/game/g_subtitle.h"

#include <cstdio>
#include <cstring>

#include "src/game/g_fontcode.h"
#include "src/game/g_message.h"
#include "src/game/slg/slg_data.h"

namespace {

constexpr int NAME_CODES = MSG_NAME_LEN - 1;   // codes before the end code
constexpr int NAME_IN_MAX = 128;               // bytes of a name after widening

struct NameWork {
    bool shu_set;   // the hero's name has been written once
};
NameWork s_Name;

const char* const default_shu = "Hero";
const char* const default_fune = "The ship of RUDA";
const char* const default_gun = "Hero's Army";
const char* const army_suffix = " Army";

// Copies codes up to the end code into slot `n` after `at` codes already
// there, cut to fit; returns the codes now in the slot.
int put_codes(int n, int at, const u16* codes, int max) {
    u16* slot = msg_value[n];
    int i = 0;
    while (at < NAME_CODES && i < max && codes[i] != FONTCODE_END && codes[i] != FONTCODE_PAGE) slot[at++] = codes[i++];
    slot[at] = FONTCODE_END;
    return at;
}

// Converts a typed name into slot `n` after `at` codes. Bytes of 160 or more
// (Latin-1 letters) become the full-width at sign and their value, which the
// converter turns into one Latin-1 code.
int put_string(int n, int at, const char* str, int type) {
    char wide[NAME_IN_MAX] = {};
    int w = 0;
    for (const u_char* s = reinterpret_cast<const u_char*>(str); *s && w < NAME_IN_MAX - 6; s++) {
        if (*s >= 160)
            w += std::snprintf(wide + w, 6, "\x81\x97%u", static_cast<unsigned>(*s));
        else
            wide[w++] = static_cast<char>(*s);
    }
    wide[w] = 0;
    u16 codes[NAME_IN_MAX + 1];
    for (u16& c : codes) c = FONTCODE_END;
    GFontcodeGetStr(reinterpret_cast<const u_char*>(wide), codes, type);
    codes[NAME_IN_MAX] = FONTCODE_END;
    return put_codes(n, at, codes, NAME_IN_MAX);
}

void clear_slot(int n) {
    for (u16& c : msg_value[n]) c = FONTCODE_END;
}

void set_slot(int n, const char* str, int type) {
    clear_slot(n);
    put_string(n, 0, str, type);
}

// The codes of a character's name message, up to its page break.
void set_chara_name(int n, int chara_id) {
    const int id = SlgData_GetCharaNameID(chara_id);
    if (id < 0) return;
    int max = 0;
    const u16* codes = gMessageGetCodeRange(4, id, &max);
    if (!codes) return;
    clear_slot(n);
    put_codes(n, 0, codes, max);
}

}  // namespace

void gMessageNameInit() {
    for (int n = 0; n < MSG_NAME_SLOT_MAX; n++) clear_slot(n);
    s_Name = {};
}

void gMessageSetNamePlayer(const char* str, int type) {
    set_slot(MSG_VALUE_SHU, str ? str : default_shu, type);
    s_Name.shu_set = true;
}

void gMessageSetNameBaseShip(const char* str, int type) { set_slot(MSG_VALUE_FUNE, str ? str : default_fune, type); }

void gMessageSetNamePlayerForces(const char* str, int type) {
    if (str || !s_Name.shu_set) {
        set_slot(MSG_VALUE_GUN, str ? str : default_gun, type);
        return;
    }
    // The hero's name and " Army", cut to the slot.
    clear_slot(MSG_VALUE_GUN);
    const int at = put_codes(MSG_VALUE_GUN, 0, msg_value[MSG_VALUE_SHU], NAME_CODES);
    put_string(MSG_VALUE_GUN, at, army_suffix, type);
}

void gMessageSetNamePartyMember(int party_no, int chara_id) {
    if (party_no < 0 || party_no >= 7 || chara_id == 0) return;
    set_chara_name(party_no, chara_id);
}

void gMessageSetNameChara(int chara_id) { set_chara_name(MSG_VALUE_FREENAME, chara_id); }

void gMessageSetNamePartyMemberAll() {}
