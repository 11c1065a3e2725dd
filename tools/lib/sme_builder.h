// Battle event word code from text, shared by the tests and fuzz corpus.
//
// One instruction a line: a name and its arguments (integers, decimal or
// 0x-hex; a number with a point or exponent is a float word). Names:
// "version", "event" (stage, no), "unit" (seven words), "timeline",
// "ucontainer" (timeline, unit), "mcontainer" (timeline), "end", the action
// classes by name (UAWait, MAFadeIn, ...), "op N" for any opcode with the
// words that follow, and "word W" for one raw word. '#' starts a comment.
// Each instruction word carries the number of words written after it.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace mk {

// The opcode of an instruction name, -1 when unknown.
int SmeOpcode(const std::string& name);
// The words of the text; false (error set to "line N: ...") on a bad line.
bool BuildSme(const std::string& text, std::vector<uint32_t>& out, std::string& error);
// The words as the bytes of an archive entry.
std::vector<unsigned char> SmeBytes(const std::vector<uint32_t>& words);

}  // namespace mk
