// Builds the stored records of effect data that the effect runtime makes
// usable in place or as heap copies: a record's fixed bytes followed by the
// key arrays and names of its slots (each on a 4-byte boundary), with the
// count fields set and every offset counted from the record's start. The
// record layouts are the runtime's own (EfctUnserializeRecord), so a record
// built here is laid out exactly as the loader reads it. Broken variants for
// the loader's refusals are made from good ones.
#pragma once
#include <string>
#include <vector>

#include "src/game/efct/efct_basic_epu.h"
#include "tools/lib/bytes.h"

namespace mk {

// The keys of one slot of a record, or its name.
struct StoredSlot {
    Bytes keys;          // the key records, as stored
    int count = 0;       // written to the slot's count field
    std::string name;    // a name slot's text
    bool hasName = false;
};

// The bytes of a key array.
template <class T>
Bytes KeyBytes(const std::vector<T>& keys) {
    Bytes b;
    for (const T& k : keys) Append(b, k);
    return b;
}

template <class T>
StoredSlot Keys(const std::vector<T>& keys) {
    return {KeyBytes(keys), static_cast<int>(keys.size()), {}, false};
}

inline StoredSlot Name(const std::string& text) { return {{}, 0, text, true}; }

// Ways to break a good record.
enum class RecordBreak {
    None,
    ArrayPastEnd,       // the first key array's offset makes it end past the record's bytes
    CountZero,          // the first key array's count is 0, its offset kept
    NameUnterminated,   // the first name runs to the end without its terminator
};

// The stored record: `record` (its fixed fields; padded or cut to the
// layout's size) and then, in slot order, each slot's keys or name. Slots
// past the end of `slots`, and empty ones, keep offset and count 0.
Bytes BuildStoredRecord(const EfctUnserializeRecord& layout, Bytes record, const std::vector<StoredSlot>& slots,
                        RecordBreak how = RecordBreak::None);

// Frees a heap copy made by a record's Main with allocFlg: each array and
// name the copy holds, then the copy.
void FreeStoredRecordCopy(const EfctUnserializeRecord& layout, void* copy);

}  // namespace mk
