// Battle event word code: 32-bit little-endian words, each instruction an
// instruction word (opcode in the low half, argument count in the high half)
// followed by its arguments, the script ended by a word of opcode 0.
#pragma once
#include "src/game/slg/me/sme_exec_data.h"
#include "zu/zu_types.h"

namespace SME {

struct WordCodeInst {
    u16 inst;
    u16 argc;
};
union WordCodeArg {
    s32 i;
    u32 u;
    float r;
    u8 b[4];
    s16 s[2];
};
union WordCodeWord {
    WordCodeInst inst;
    WordCodeArg arg;
    u32 word;
};
static_assert(sizeof(WordCodeWord) == 4);

enum WORDCODE_ARG_KIND_ { WORDCODE_ARG_I_ = 0, WORDCODE_ARG_R_ = 1, WORDCODE_ARG_B_ = 2, WORDCODE_ARG_S_ = 3 };

struct InstDef_ {
    int type;         // the opcode
    int argc;         // argument words it carries
    const int* argv;  // their kinds
};
constexpr int INST_DEF_NUM = 73;
// First opcode of the action instructions: action type = opcode - 7.
constexpr int WORDCODE_ACTION_BEGIN = 7;
extern const InstDef_ INST_DEF_[INST_DEF_NUM];

class WordCodeData {
public:
    // The words themselves; count 0 empties the code.
    static bool Create(WordCodeData& wc, const unsigned int* words, unsigned int count);
    // Up to the end word; null empties the code.
    static bool Create(WordCodeData& wc, const unsigned int* words);
    static bool Create(WordCodeData& wc, const unsigned char* bytes, unsigned int size);
    static bool Create(WordCodeData& wc, const unsigned char* bytes);
    // Up to the end word, which must lie within `limit` words (a stored entry's
    // size); refused when it does not.
    static bool CreateBounded(WordCodeData& wc, const unsigned int* words, unsigned int limit);
    // Words before the end word.
    static unsigned int CalcSize(const unsigned int* words);
    static unsigned int CalcSize(const unsigned char* bytes);
    // As CalcSize, within `limit` words; -1 when no end word lies inside.
    static int CalcSizeBounded(const unsigned int* words, unsigned int limit);

    int ToI(unsigned int i) const { return static_cast<int>(code[i]); }
    unsigned int ToU(unsigned int i) const { return code[i]; }
    float ToR(unsigned int i) const;
    const u8* ToB(unsigned int i) const { return reinterpret_cast<const u8*>(&code[i]); }
    const s16* ToS(unsigned int i) const { return reinterpret_cast<const s16*>(&code[i]); }
    unsigned int Size() const { return static_cast<unsigned int>(code.size()); }

    // The loaded event, or null (and out null) when the script is refused.
    ExecData* ToExecData(ExecData*& out) const;

    HeapVector<u32> code;
};

}  // namespace SME
