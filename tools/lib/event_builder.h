// Event data on the host side: the script assembler behind tools/mkevent and
// the event fixtures of the tests. docs/event.md describes the formats.
//
// Script text: one command a line, `NAME operand...`, where NAME is a script
// function ("gFuncWait" or "Wait"), optionally with `@X` for the command
// word's extra datum (0 to 63). Operands follow the function's list: integers
// (decimal or 0x hex, negative allowed) for u16 and u32, numbers for f32, and
// a label or an offset for addresses (stored relative to the script's start).
// `NAME:` on a line of its own is a label; `#` starts a comment. Raw forms:
// `cmd N` (a command word N with no operands), `.u16 N`, `.u32 N`.
//
// Event source (mkevent): blocks that each become an archive entry.
//   info NO                  the event info record; then `key value` lines:
//     type T, start_flag F, end_flag F, standby_flag F, blackback B,
//     evb NO, msb NO, status NO, voice NO, middle NO, efct NO, bgm N
//   end
//   script NO [lang L]       a talk script (several `lang` blocks of one
//     ...                    entry make a language container)
//   end
//   list NO                  a script list: each `script` line starts the
//     script                 next script of the list
//     ...
//   end
//   message NO COUNT         a message binary of COUNT one-page messages
//   voice NO                 a voice table: `speaker CHARA STREAM...` lines
//   end
#pragma once
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/cdvd/cd_darfile.h"
#include "src/game/g_event_data.h"
#include "src/game/g_event_func.h"
#include "tools/lib/bytes.h"
#include "tools/lib/msg_builder.h"

namespace mk {

bool EventParseInt(const std::string& s, int64_t& out);

// The entry of a script function by its full or short name; -1 when none.
int EventFindFunction(const std::string& name);

std::vector<std::string> EventWords(const std::string& line);

// Assembles one script; false with a reason naming the line.
bool AssembleScript(const std::string& text, Bytes& out, std::string& error);

// A script list: offsets of the scripts from the list's start, 0, then the
// scripts.
Bytes EventScriptList(const std::vector<Bytes>& scripts);

// A language container: 0x0000FFFF, one offset per language (0 = absent),
// then the scripts.
Bytes EventLanguageContainer(const std::vector<Bytes>& per_language);

// The smallest message binary of one language (kind 100): `count` messages,
// each one page of one glyph (its number).
Bytes EventMessageBinary(int count);

struct EventSpeaker {
    uint32_t chara_id;
    std::vector<uint32_t> streams;
};

Bytes EventVoiceTable(const std::vector<EventSpeaker>& speakers);

Bytes EventInfoRecord(const EVENT_INFO& info);

// Compiles an event source into archive entries (kind 0).
bool CompileEventSource(const std::string& text, std::vector<CdDarEntry>& entries, std::string& error);

// An event source as one archive.
bool BuildEventArchive(const std::string& text, uint32_t archive_no, Bytes& out, std::string& error);

}  // namespace mk
