// The script assembler and event-archive builder (tools/lib/event_builder.h).
#include "tools/lib/event_builder.h"

namespace mk {

// Turns event source text into the entries of a binary archive. CompileEventSource splits the text
// into blocks, passes each body to the encoder for its kind and collects the bytes by entry
// number; BuildEventArchive then packs the entries. Script bodies go through AssembleScript, which
// emits words while noting label positions and afterwards patches the operands that named a label.
// The offsets written by the script, list, container and voice encoders count bytes from the start
// of the data each one produces. The assembler and the compiler report failure by returning false
// with a reason in `error`.
bool EventParseInt(const std::string& s, int64_t& out) {
    if (s.empty()) return false;
    char* end = nullptr;
    // strtoull signals overflow through errno and does not reset it on success, so an old value
    // has to be cleared first.
    errno = 0;
    const bool neg = s[0] == '-';
    // Base 0 lets the prefix choose the radix: 0x10 is 16, 10 is ten and 010 is octal 8. The sign
    // is skipped here so that the limit below applies to the magnitude.
    unsigned long long v = std::strtoull(s.c_str() + (neg ? 1 : 0), &end, 0);
    if (errno || *end || v > 0xFFFFFFFFull) return false;
    out = neg ? -static_cast<int64_t>(v) : static_cast<int64_t>(v);
    return true;
}

int EventFindFunction(const std::string& name) {
    for (int i = 0; i < GFUNC_INFO_N; i++) {
        const char* full = gfunc_operand_list[i].name;
        // The second comparison skips the five letters of `gFunc`, so `gFuncWait` and `Wait` give
        // the same index.
        if (name == full || name == full + 5) return i;
    }
    return -1;
}

std::vector<std::string> EventWords(const std::string& line) {
    std::string text = line.substr(0, line.find('#'));
    std::istringstream in(text);
    std::vector<std::string> words;
    for (std::string w; in >> w;) words.push_back(w);
    return words;
}

bool AssembleScript(const std::string& text, Bytes& out, std::string& error) {
    struct Fixup {
        size_t at;
        std::string label;
        int line;
    };
    std::map<std::string, uint32_t> labels;
    std::vector<Fixup> fixups;
    out.clear();
    std::istringstream in(text);
    int line_no = 0;
    auto fail = [&](const std::string& why) {
        error = "line " + std::to_string(line_no) + ": " + why;
        return false;
    };
    for (std::string line; std::getline(in, line);) {
        line_no++;
        std::vector<std::string> w = EventWords(line);
        if (w.empty()) continue;
        if (w.size() == 1 && w[0].size() > 1 && w[0].back() == ':') {
            std::string label = w[0].substr(0, w[0].size() - 1);
            if (labels.count(label)) return fail("label '" + label + "' defined twice");
            // A label stands for the byte offset of whatever is emitted next, counted from the
            // script's start. The label line itself emits nothing.
            labels[label] = static_cast<uint32_t>(out.size());
            continue;
        }
        int64_t v = 0;
        if (w[0] == ".u16" || w[0] == ".u32" || w[0] == "cmd") {
            if (w.size() != 2 || !EventParseInt(w[1], v)) return fail("'" + w[0] + "' takes one number");
            // Negative numbers wrap to two's complement in the cast: `.u32 -1` emits 0xFFFFFFFF.
            if (w[0] == ".u32")
                AppendU32(out, static_cast<uint32_t>(v));
            else
                AppendU16(out, static_cast<uint32_t>(v));
            continue;
        }
        std::string name = w[0];
        uint32_t x = 0;
        if (size_t at = name.find('@'); at != std::string::npos) {
            if (!EventParseInt(name.substr(at + 1), v) || v < 0 || v > 63) return fail("bad extra datum in '" + name + "'");
            x = static_cast<uint32_t>(v);
            name = name.substr(0, at);
        }
        const int index = EventFindFunction(name);
        if (index < 0) return fail("unknown command '" + name + "'");
        // The operand list holds one letter per operand, so its length is also the number of words
        // expected after the name.
        const std::string kinds = gfunc_operand_list[index].operands;
        if (w.size() - 1 != kinds.size())
            return fail(name + " takes " + std::to_string(kinds.size()) + " operand(s)");
        // The function index sits in the low ten bits and the extra datum in the six above, which
        // is why `@X` stops at 63. Index 5 with `@3` gives 5 | 3 << 10 = 0x0C05.
        AppendU16(out, static_cast<uint32_t>(index) | x << 10);
        for (size_t k = 0; k < kinds.size(); k++) {
            const std::string& op = w[k + 1];
            if (kinds[k] == 'f') {
                char* end = nullptr;
                float f = std::strtof(op.c_str(), &end);
                if (*end) return fail("bad number '" + op + "'");
                uint32_t bits;
                // The float is emitted as its bit pattern, not converted to an integer: 1.0
                // becomes 0x3F800000.
                std::memcpy(&bits, &f, 4);
                AppendU32(out, bits);
            } else if (kinds[k] == 'a' && !EventParseInt(op, v)) {
                // An address operand that does not parse as a number is taken as a label, which
                // may be defined further down. Four zero bytes hold its place so that later
                // offsets are already right, and the fixup remembers where they are. A numeric
                // address takes the branch below and is written as it stands.
                fixups.push_back({out.size(), op, line_no});
                AppendU32(out, 0);
            } else {
                if (!EventParseInt(op, v)) return fail("bad number '" + op + "'");
                if (kinds[k] == 'h')
                    AppendU16(out, static_cast<uint32_t>(v));
                else
                    AppendU32(out, static_cast<uint32_t>(v));
            }
        }
    }
    for (const Fixup& f : fixups) {
        auto it = labels.find(f.label);
        if (it == labels.end()) {
            // `fail` reports line_no, which by now is the last line of the script, so it is set
            // back to the line that used the label.
            line_no = f.line;
            return fail("unknown label '" + f.label + "'");
        }
        SetU32(out, f.at, it->second);
    }
    return true;
}

Bytes EventScriptList(const std::vector<Bytes>& scripts) {
    Bytes b;
    // The first script follows the offsets and the closing 0. Scripts of 8 and 12 bytes give the
    // words 12, 20, 0, and then the scripts with no padding between them.
    uint32_t at = static_cast<uint32_t>(4 * (scripts.size() + 1));
    for (const Bytes& s : scripts) {
        AppendU32(b, at);
        at += static_cast<uint32_t>(s.size());
    }
    AppendU32(b, 0);
    for (const Bytes& s : scripts) b.insert(b.end(), s.begin(), s.end());
    return b;
}

Bytes EventLanguageContainer(const std::vector<Bytes>& per_language) {
    Bytes b;
    AppendU32(b, 0x0000FFFFu);
    uint32_t at = static_cast<uint32_t>(4 + 4 * per_language.size());
    for (const Bytes& s : per_language) {
        // An empty script is written as absent and adds nothing to the running offset. With 8
        // bytes for language 0, none for 1 and 6 for 2, the offsets are 16, 0 and 24.
        AppendU32(b, s.empty() ? 0 : at);
        at += static_cast<uint32_t>(s.size());
    }
    for (const Bytes& s : per_language) b.insert(b.end(), s.begin(), s.end());
    return b;
}

Bytes EventMessageBinary(int count) {
    std::vector<MsgCodes> messages;
    for (int i = 0; i < count; i++) messages.push_back(MsgMessage({{static_cast<uint16_t>(i + 1)}}));
    return BuildMsg(100, {messages});
}

Bytes EventVoiceTable(const std::vector<EventSpeaker>& speakers) {
    Bytes b;
    uint32_t total = 0;
    for (const EventSpeaker& s : speakers) total += static_cast<uint32_t>(s.streams.size());
    AppendU32(b, total);
    AppendU32(b, static_cast<uint32_t>(speakers.size()));
    // Two header words and three words per speaker come before the stream numbers. Two speakers
    // with 2 and 1 streams put their streams at offsets 32 and 40, and the table is 44 bytes long.
    uint32_t at = static_cast<uint32_t>(8 + 12 * speakers.size());
    for (const EventSpeaker& s : speakers) {
        AppendU32(b, s.chara_id);
        AppendU32(b, at);
        AppendU32(b, static_cast<uint32_t>(s.streams.size()));
        at += static_cast<uint32_t>(4 * s.streams.size());
    }
    for (const EventSpeaker& s : speakers)
        for (uint32_t id : s.streams) AppendU32(b, id);
    return b;
}

Bytes EventInfoRecord(const EVENT_INFO& info) {
    Bytes b(sizeof info);
    // The record is the struct's memory image, so a change to the order, types or padding of
    // EVENT_INFO changes the bytes in the archive.
    std::memcpy(b.data(), &info, sizeof info);
    return b;
}

bool CompileEventSource(const std::string& text, std::vector<CdDarEntry>& entries, std::string& error) {
    std::istringstream in(text);
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    std::map<uint32_t, std::map<int, Bytes>> languages;   // script entries by language
    std::vector<uint32_t> order;
    std::map<uint32_t, Bytes> data;
    auto fail = [&](size_t i, const std::string& why) {
        error = "line " + std::to_string(i + 1) + ": " + why;
        return false;
    };
    // Stores a finished entry. A repeated number replaces the earlier bytes but keeps its first
    // place in `order`, so each number is listed once.
    auto add = [&](uint32_t no, Bytes b) {
        if (!data.count(no) && !languages.count(no)) order.push_back(no);
        data[no] = std::move(b);
    };
    // The lines of a block up to its `end`; `i` moves past it.
    auto block = [&](size_t& i, std::string& body, std::vector<size_t>* starts) {
        size_t first = i;
        for (i++; i < lines.size(); i++) {
            std::vector<std::string> w = EventWords(lines[i]);
            // `i` is left on the `end` line; the main loop's own increment then steps past it.
            if (w.size() == 1 && w[0] == "end") return true;
            if (starts && w.size() == 1 && w[0] == "script") {
                starts->push_back(body.size());
                body += "\n";
                continue;
            }
            body += lines[i] + "\n";
        }
        i = first;
        return false;
    };
    for (size_t i = 0; i < lines.size(); i++) {
        std::vector<std::string> w = EventWords(lines[i]);
        if (w.empty()) continue;
        int64_t no = 0;
        if (w.size() < 2 || !EventParseInt(w[1], no) || no < 0) return fail(i, "expected a block and its entry number");
        const uint32_t entry = static_cast<uint32_t>(no);
        // Reading a block moves `i` to its end, so errors found in the body are reported against
        // the opening line kept here.
        const size_t head = i;
        std::string body;
        if (w[0] == "info") {
            if (!block(i, body, nullptr)) return fail(head, "info without end");
            // Keys left out of the block stay zero.
            EVENT_INFO info{};
            std::istringstream b(body);
            for (std::string l; std::getline(b, l);) {
                std::vector<std::string> kv = EventWords(l);
                if (kv.empty()) continue;
                int64_t v = 0;
                if (kv.size() != 2 || !EventParseInt(kv[1], v)) return fail(head, "bad info line '" + l + "'");
                const uint32_t u = static_cast<uint32_t>(v);
                const std::string& k = kv[0];
                if (k == "type") info.event_type = static_cast<uint16_t>(u);
                else if (k == "start_flag") info.start_flag = static_cast<uint16_t>(u);
                else if (k == "end_flag") info.end_flag = static_cast<uint16_t>(u);
                else if (k == "standby_flag") info.standby_flag = static_cast<uint16_t>(u);
                else if (k == "evb") info.evb = u;
                else if (k == "middle") info.middle_dar = u;
                else if (k == "msb") info.msb = u;
                else if (k == "status") info.status_evb = u;
                else if (k == "voice") info.voice_table_evb = u;
                else if (k == "efct") info.efct_evb = u;
                else if (k == "bgm") info.bgm_id = u;
                else if (k == "blackback") info.is_blackback = static_cast<uint8_t>(u);
                else return fail(head, "unknown info key '" + k + "'");
            }
            add(entry, EventInfoRecord(info));
        } else if (w[0] == "script") {
            int64_t lang = -1;
            if (w.size() == 4 && w[2] == "lang") {
                if (!EventParseInt(w[3], lang) || lang < 0 || lang > 15) return fail(i, "bad language");
            } else if (w.size() != 2) {
                return fail(i, "script NO [lang L]");
            }
            if (!block(i, body, nullptr)) return fail(head, "script without end");
            Bytes s;
            // The message is put together from the assembler's `error` before `fail` overwrites
            // that string, so the result names both the block's line and the line inside the
            // script.
            if (!AssembleScript(body, s, error)) return fail(head, "script " + std::to_string(entry) + ", " + error);
            if (lang < 0) {
                add(entry, s);
            } else {
                // The entry takes its place in the archive at its first language block, although
                // its bytes are not built until the whole source has been read.
                if (!data.count(entry) && !languages.count(entry)) order.push_back(entry);
                languages[entry][static_cast<int>(lang)] = s;
            }
        } else if (w[0] == "list") {
            std::vector<size_t> starts;
            if (!block(i, body, &starts)) return fail(head, "list without end");
            std::vector<Bytes> scripts;
            for (size_t k = 0; k < starts.size(); k++) {
                // A script runs up to the start of the next one, and the last runs to the end of
                // the body.
                const size_t to = k + 1 < starts.size() ? starts[k + 1] : body.size();
                Bytes s;
                if (!AssembleScript(body.substr(starts[k], to - starts[k]), s, error))
                    return fail(head, "list " + std::to_string(entry) + " script " + std::to_string(k) + ", " + error);
                scripts.push_back(s);
            }
            add(entry, EventScriptList(scripts));
        } else if (w[0] == "message") {
            int64_t count = 0;
            if (w.size() != 3 || !EventParseInt(w[2], count) || count < 0 || count > 1000)
                return fail(i, "message NO COUNT");
            add(entry, EventMessageBinary(static_cast<int>(count)));
        } else if (w[0] == "voice") {
            if (!block(i, body, nullptr)) return fail(head, "voice without end");
            std::vector<EventSpeaker> speakers;
            std::istringstream b(body);
            for (std::string l; std::getline(b, l);) {
                std::vector<std::string> sw = EventWords(l);
                if (sw.empty()) continue;
                int64_t v = 0;
                if (sw[0] != "speaker" || sw.size() < 2 || !EventParseInt(sw[1], v)) return fail(head, "speaker CHARA STREAM...");
                EventSpeaker s{static_cast<uint32_t>(v), {}};
                for (size_t k = 2; k < sw.size(); k++) {
                    if (!EventParseInt(sw[k], v)) return fail(head, "bad stream '" + sw[k] + "'");
                    s.streams.push_back(static_cast<uint32_t>(v));
                }
                speakers.push_back(s);
            }
            add(entry, EventVoiceTable(speakers));
        } else {
            return fail(i, "unknown block '" + w[0] + "'");
        }
    }
    for (auto& [no, by_lang] : languages) {
        // The container reaches up to the highest language given. Blocks for languages 0 and 3
        // make four slots, with 1 and 2 empty and so written as offset 0.
        std::vector<Bytes> per(static_cast<size_t>(by_lang.rbegin()->first + 1));
        for (auto& [l, s] : by_lang) per[static_cast<size_t>(l)] = s;
        data[no] = EventLanguageContainer(per);
    }
    entries.clear();
    // Entries come out in order of first appearance, not sorted by number. `entries` is untouched
    // until here, so a failed compile leaves the caller's list as it was.
    for (uint32_t no : order) entries.push_back(CdDarEntry{no, 0, data[no]});
    return true;
}

bool BuildEventArchive(const std::string& text, uint32_t archive_no, Bytes& out, std::string& error) {
    std::vector<CdDarEntry> entries;
    return CompileEventSource(text, entries, error) && CdDarBuild(entries, archive_no, out, error);
}

}  // namespace mk
