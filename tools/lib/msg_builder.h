// Message binaries: text turned into text codes through a small glyph table
// (printable ASCII as the proportional glyphs of page 10, as the font
// archive holds them, and Latin-1 letters, written in UTF-8, as the Latin-1
// codes 0xEF00 + code point - 160), messages made of pages, and the binary of kind 100,
// 200 or 300 around them. Shared by mkmsg and the tests.
#pragma once
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace mk {

typedef std::vector<uint16_t> MsgCodes;

constexpr uint16_t MSG_NEWLINE = 0xC000, MSG_PAGE = 0xC100, MSG_SPACE = 0xC400, MSG_END = 0xFFFF;

// Text to codes. Escapes in braces: {page}, {name N}, {face N}, {chara N},
// {select}, {wait N}, {color N}, {code HEX}; a newline is a new line.
bool MsgText(const std::string& s, MsgCodes& out, std::string& error);

// A message from its pages: each ends with a page break, the message with
// the end code.
MsgCodes MsgMessage(const std::vector<MsgCodes>& pages);

// The binary. langs[l] holds the messages of language l; kind 100 and other
// kinds use language 0 only; kinds 200 and 300 have six languages, a missing
// one repeating language 0.
std::vector<unsigned char> BuildMsg(uint32_t kind, const std::vector<std::vector<MsgCodes>>& langs);

// A kind-200 binary of one-page messages from their texts in the five text
// languages (texts[0] English, then French, Italian, German, Spanish: text
// languages 1 to 5); language 0 repeats English.
bool BuildMsgFiveLanguages(const std::vector<std::vector<const char*>>& texts, std::vector<unsigned char>& out,
                           std::string& error);

}  // namespace mk
