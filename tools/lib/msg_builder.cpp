// Bodies of the builder in tools/lib/msg_builder.h.
#include "tools/lib/msg_builder.h"

#include <cstdlib>

#include "tools/lib/bytes.h"

namespace mk {

// Reads the string byte by byte and appends codes to out, which is not cleared first. On failure
// error is set, and out keeps the codes made before the bad character, so a caller must look at
// the result before using out.
bool MsgText(const std::string& s, MsgCodes& out, std::string& error) {
    for (size_t i = 0; i < s.size(); i++) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        if (c == '\n') {
            out.push_back(MSG_NEWLINE);
        } else if (c == ' ') {
            out.push_back(MSG_SPACE);
        } else if (c == '{') {
            // The escape runs to the nearest closing brace, so a second opening brace inside it
            // simply becomes part of the body and ends in the unknown-escape error.
            size_t e = s.find('}', i);
            if (e == std::string::npos) {
                error = "unclosed escape at " + std::to_string(i);
                return false;
            }
            std::string body = s.substr(i + 1, e - i - 1);
            std::string name = body.substr(0, body.find(' '));
            std::string arg = body.find(' ') == std::string::npos ? "" : body.substr(body.find(' ') + 1);
            // A missing argument parses as 0, so {name} gives the same code as {name 0}. Only
            // "code" reads its argument as hexadecimal.
            unsigned long v = std::strtoul(arg.c_str(), nullptr, name == "code" ? 16 : 10);
            if (name == "page") out.push_back(MSG_PAGE);
            else if (name == "select") out.push_back(0xB000);
            else if (name == "name" && v < 18) out.push_back(static_cast<uint16_t>(0xAA00 | v));
            else if (name == "face" && v < 512) out.push_back(static_cast<uint16_t>(0xAE00 | v));
            else if (name == "chara" && v < 512) out.push_back(static_cast<uint16_t>(0xB400 | v));
            else if (name == "wait" && v < 512) out.push_back(static_cast<uint16_t>(0xB600 | v));
            else if (name == "color" && v < 16) out.push_back(static_cast<uint16_t>(0xB800 | v));
            else if (name == "code" && v <= 0xFFFF) out.push_back(static_cast<uint16_t>(v));
            else {
                error = "unknown escape {" + body + "}";
                return false;
            }
            // Leaves i on the closing brace; the loop's own step then moves past it.
            i = e;
        } else if (c > 0x20 && c <= 0x7A) {
            // 'A' (0x41) becomes 0x8A21. The range stops at 'z', so a closing brace outside an
            // escape, '|' and '~' are refused.
            out.push_back(static_cast<uint16_t>(0x8A00 | (c - 0x20)));
        } else if ((c == 0xC2 || c == 0xC3) && i + 1 < s.size() &&
                   (static_cast<unsigned char>(s[i + 1]) & 0xC0) == 0x80 &&
                   (((c & 0x1F) << 6) | (static_cast<unsigned char>(s[i + 1]) & 0x3F)) >= 160) {
            // A Latin-1 letter in UTF-8: its glyph in the Latin-1 table.
            const unsigned cp = ((c & 0x1F) << 6) | (static_cast<unsigned char>(s[++i]) & 0x3F);
            // The two bytes C3 A9 give code point 233, and 233 - 160 = 73, so the code is 0xEF49.
            // The second byte was already consumed by the ++i above.
            out.push_back(static_cast<uint16_t>(0xEF00 | (cp - 160)));
        } else {
            error = "character " + std::to_string(c) + " has no glyph";
            return false;
        }
    }
    return true;
}

// An empty page list still gives a valid end: the message is then the end code alone.
MsgCodes MsgMessage(const std::vector<MsgCodes>& pages) {
    MsgCodes m;
    for (const MsgCodes& p : pages) {
        m.insert(m.end(), p.begin(), p.end());
        m.push_back(MSG_PAGE);
    }
    m.push_back(MSG_END);
    return m;
}

// Lays out an 8-byte header, a table of text offsets and then the texts. langs must hold at least
// language 0, since at(0) throws on an empty list.
std::vector<unsigned char> BuildMsg(uint32_t kind, const std::vector<std::vector<MsgCodes>>& langs) {
    const std::vector<MsgCodes>& first = langs.at(0);
    size_t n = first.size();
    int n_lang = kind == 200 || kind == 300 ? 6 : 1;
    // Kind 100 has two table halves of n entries; only the second is filled below, and the first
    // stays zero.
    size_t data_num = kind == 100 ? 2 * n : kind == 200 || kind == 300 ? 6 * n : n;
    size_t esize = kind == 300 ? 4 : 2;
    std::vector<uint32_t> offsets(data_num, 0);
    MsgCodes texts;
    for (int l = 0; l < n_lang; l++) {
        // A language whose message count differs from language 0 is replaced whole, so that entry
        // n * l + id exists for each id. The repeated texts are stored again, not shared.
        const std::vector<MsgCodes>& msgs = l < static_cast<int>(langs.size()) && langs[l].size() == n ? langs[l] : first;
        for (size_t id = 0; id < n; id++) {
            size_t entry = kind == 100 ? n + id : n * static_cast<size_t>(l) + id;
            // Offsets count 16-bit codes from the start of the texts, not bytes: after a first
            // message of 5 codes the second has offset 5.
            offsets[entry] = static_cast<uint32_t>(texts.size());
            texts.insert(texts.end(), msgs[id].begin(), msgs[id].end());
        }
    }
    Bytes b;
    AppendU32(b, kind);
    AppendU16(b, 0);
    AppendU16(b, static_cast<uint32_t>(data_num));
    // Kind 300 has 4-byte entries; the 2-byte entries of the other kinds can express offsets up to
    // 65535 codes.
    for (uint32_t o : offsets) esize == 4 ? AppendU32(b, o) : AppendU16(b, o);
    // Other kinds: the text starts right after the header, the table unused.
    if (kind != 100 && kind != 200 && kind != 300) b.resize(8);
    for (uint16_t c : texts) AppendU16(b, c);
    AlignTo(b, 16);
    return b;
}

// texts needs five lists, as at() throws on a shorter one. out is assigned only after every text
// has been converted, so a failure leaves it as it was.
bool BuildMsgFiveLanguages(const std::vector<std::vector<const char*>>& texts, std::vector<unsigned char>& out,
                           std::string& error) {
    std::vector<std::vector<MsgCodes>> langs(6);
    for (size_t l = 0; l < 6; l++)
        for (const char* t : texts.at(l == 0 ? 0 : l - 1)) {
            MsgCodes c;
            if (!MsgText(t, c, error)) return false;
            langs[l].push_back(MsgMessage({c}));
        }
    out = BuildMsg(200, langs);
    return true;
}
}  // namespace mk
