#include "tools/lib/particle_builder.h"

#include "platform/ee/ee_addr.h"
#include "zu/sys/zu_memory.h"

namespace mk {

namespace {

void PutCount(Bytes& out, const EfctUnserializeSlot& slot, int count) {
    switch (slot.countBytes) {
    case 1: out[slot.count] = static_cast<unsigned char>(count); break;
    case 2: SetU16(out, slot.count, static_cast<uint32_t>(count)); break;
    default: SetU32(out, slot.count, static_cast<uint32_t>(count)); break;
    }
}

}  // namespace

Bytes BuildStoredRecord(const EfctUnserializeRecord& layout, Bytes record, const std::vector<StoredSlot>& slots,
                        RecordBreak how) {
    Bytes out = std::move(record);
    out.resize(layout.size, 0);
    int firstKeys = -1;
    int firstName = -1;
    for (int i = 0; i < layout.slotNums && i < static_cast<int>(slots.size()); i++) {
        const EfctUnserializeSlot& slot = layout.slots[i];
        const StoredSlot& s = slots[i];
        AlignTo(out, 4);
        if (slot.countBytes == 0) {
            if (!s.hasName) continue;
            if (firstName < 0) firstName = i;
            SetU32(out, slot.field, static_cast<uint32_t>(out.size()));
            AppendRaw(out, s.name.c_str(), s.name.size() + 1);
        } else {
            if (s.count == 0 && s.keys.empty()) continue;
            if (firstKeys < 0) firstKeys = i;
            SetU32(out, slot.field, static_cast<uint32_t>(out.size()));
            PutCount(out, slot, s.count);
            AppendRaw(out, s.keys.data(), s.keys.size());
        }
    }
    AlignTo(out, 4);
    if (how == RecordBreak::ArrayPastEnd && firstKeys >= 0) {
        const EfctUnserializeSlot& slot = layout.slots[firstKeys];
        SetU32(out, slot.field, static_cast<uint32_t>(out.size() - slots[firstKeys].keys.size() + 4));
    } else if (how == RecordBreak::CountZero && firstKeys >= 0) {
        PutCount(out, layout.slots[firstKeys], 0);
    } else if (how == RecordBreak::NameUnterminated && firstName >= 0) {
        // The name and whatever follows it run to the end without a zero.
        uint32_t at;
        std::memcpy(&at, out.data() + layout.slots[firstName].field, sizeof at);
        out.resize(at + slots[firstName].name.size());
    }
    return out;
}

void FreeStoredRecordCopy(const EfctUnserializeRecord& layout, void* copy) {
    if (!copy) return;
    for (int i = 0; i < layout.slotNums; i++) {
        uint32_t addr;
        std::memcpy(&addr, static_cast<const unsigned char*>(copy) + layout.slots[i].field, sizeof addr);
        if (addr) zuFree(EePtr(addr));
    }
    zuFree(copy);
}

}  // namespace mk
