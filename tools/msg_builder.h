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

namespace msgb {

typedef std::vector<uint16_t> Codes;

constexpr uint16_t NEWLINE = 0xC000, PAGE = 0xC100, SPACE = 0xC400, END = 0xFFFF;

// Text to codes. Escapes in braces: {page}, {name N}, {face N}, {chara N},
// {select}, {wait N}, {color N}, {code HEX}; a newline is a new line.
inline bool text(const std::string& s, Codes& out, std::string& error) {
    for (size_t i = 0; i < s.size(); i++) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        if (c == '\n') {
            out.push_back(NEWLINE);
        } else if (c == ' ') {
            out.push_back(SPACE);
        } else if (c == '{') {
            size_t e = s.find('}', i);
            if (e == std::string::npos) {
                error = "unclosed escape at " + std::to_string(i);
                return false;
            }
            std::string body = s.substr(i + 1, e - i - 1);
            std::string name = body.substr(0, body.find(' '));
            std::string arg = body.find(' ') == std::string::npos ? "" : body.substr(body.find(' ') + 1);
            unsigned long v = std::strtoul(arg.c_str(), nullptr, name == "code" ? 16 : 10);
            if (name == "page") out.push_back(PAGE);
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
            i = e;
        } else if (c > 0x20 && c <= 0x7A) {
            out.push_back(static_cast<uint16_t>(0x8A00 | (c - 0x20)));
        } else if ((c == 0xC2 || c == 0xC3) && i + 1 < s.size() &&
                   (static_cast<unsigned char>(s[i + 1]) & 0xC0) == 0x80 &&
                   (((c & 0x1F) << 6) | (static_cast<unsigned char>(s[i + 1]) & 0x3F)) >= 160) {
            // A Latin-1 letter in UTF-8: its glyph in the Latin-1 table.
            const unsigned cp = ((c & 0x1F) << 6) | (static_cast<unsigned char>(s[++i]) & 0x3F);
            out.push_back(static_cast<uint16_t>(0xEF00 | (cp - 160)));
        } else {
            error = "character " + std::to_string(c) + " has no glyph";
            return false;
        }
    }
    return true;
}

// A message from its pages: each ends with a page break, the message with
// the end code.
inline Codes message(const std::vector<Codes>& pages) {
    Codes m;
    for (const Codes& p : pages) {
        m.insert(m.end(), p.begin(), p.end());
        m.push_back(PAGE);
    }
    m.push_back(END);
    return m;
}

// The binary. langs[l] holds the messages of language l; kind 100 and other
// kinds use language 0 only; kinds 200 and 300 have six languages, a missing
// one repeating language 0.
inline std::vector<unsigned char> build(uint32_t kind, const std::vector<std::vector<Codes>>& langs) {
    const std::vector<Codes>& first = langs.at(0);
    size_t n = first.size();
    int n_lang = kind == 200 || kind == 300 ? 6 : 1;
    size_t data_num = kind == 100 ? 2 * n : kind == 200 || kind == 300 ? 6 * n : n;
    size_t esize = kind == 300 ? 4 : 2;
    std::vector<uint32_t> offsets(data_num, 0);
    Codes texts;
    for (int l = 0; l < n_lang; l++) {
        const std::vector<Codes>& msgs = l < static_cast<int>(langs.size()) && langs[l].size() == n ? langs[l] : first;
        for (size_t id = 0; id < n; id++) {
            size_t entry = kind == 100 ? n + id : n * static_cast<size_t>(l) + id;
            offsets[entry] = static_cast<uint32_t>(texts.size());
            texts.insert(texts.end(), msgs[id].begin(), msgs[id].end());
        }
    }
    std::vector<unsigned char> b;
    auto put = [&](uint32_t v, int bytes) {
        for (int i = 0; i < bytes; i++) b.push_back(static_cast<unsigned char>(v >> (8 * i)));
    };
    put(kind, 4);
    put(0, 2);
    put(static_cast<uint32_t>(data_num), 2);
    for (uint32_t o : offsets) put(o, static_cast<int>(esize));
    // Other kinds: the text starts right after the header, the table unused.
    if (kind != 100 && kind != 200 && kind != 300) b.resize(8);
    for (uint16_t c : texts) put(c, 2);
    while (b.size() % 16) b.push_back(0);
    return b;
}

// A kind-200 binary of one-page messages from their texts in the five text
// languages (texts[0] English, then French, Italian, German, Spanish: text
// languages 1 to 5); language 0 repeats English.
inline bool build_five_languages(const std::vector<std::vector<const char*>>& texts, std::vector<unsigned char>& out,
                                 std::string& error) {
    std::vector<std::vector<Codes>> langs(6);
    for (size_t l = 0; l < 6; l++)
        for (const char* t : texts.at(l == 0 ? 0 : l - 1)) {
            Codes c;
            if (!text(t, c, error)) return false;
            langs[l].push_back(message({c}));
        }
    out = build(200, langs);
    return true;
}

}  // namespace msgb
