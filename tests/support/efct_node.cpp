/*
 * Builds effect descriptions in engine memory, where their 32-bit pointers can refer to them.
 * Nodes are made from the leaves up, since a parent takes finished children, and each block goes
 * into the caller's list.
 */
#include "tests/support/efct_node.h"

#include <cstring>

#include "zu/sys/zu_memory.h"

namespace {

void* heap(std::vector<void*>& blocks, size_t size) {
    void* p = zuCalloc(1, static_cast<int>(size));
    blocks.push_back(p);
    return p;
}

}  // namespace

EfctInitData* EfctTestNode(std::vector<void*>& blocks, int id, const char* name,
                           const std::vector<EfctInitData*>& children, const std::vector<std::vector<u32>>& scripts,
                           const void* typeData, size_t typeBytes) {
    auto* n = static_cast<EfctInitData*>(heap(blocks, sizeof(EfctInitData)));
    n->id = static_cast<u16>(id);
    // The block is zeroed and the last byte is never written, so a long name is cut but stays
    // terminated.
    std::strncpy(n->name, name, sizeof(n->name) - 1);
    n->childNums = static_cast<u8>(children.size());
    // Entries are four bytes, with a zero one after the last: two children take 12 bytes, and none
    // still gives a valid table.
    auto* kids = static_cast<EePtr32<EfctInitData>*>(heap(blocks, (children.size() + 1) * 4));
    for (size_t i = 0; i < children.size(); i++) kids[i].set(children[i]);
    n->childInitData.set(kids);
    if (!scripts.empty()) {
        auto* table = static_cast<EePtr32<EfctTag>*>(heap(blocks, (scripts.size() + 1) * 4));
        for (size_t i = 0; i < scripts.size(); i++) {
            auto* words = static_cast<u32*>(heap(blocks, scripts[i].size() * 4));
            std::memcpy(words, scripts[i].data(), scripts[i].size() * 4);
            table[i].set(reinterpret_cast<EfctTag*>(words));
        }
        n->instTag.set(table);
    }
    if (typeData && typeBytes) {
        void* data = heap(blocks, typeBytes);
        std::memcpy(data, typeData, typeBytes);
        n->initData.set(data);
    }
    return n;
}

EfctInitData* EfctTestAttachBinary(std::vector<void*>& blocks, const std::vector<unsigned char>& binary) {
    auto* bin = static_cast<EfctBinaryHeader*>(heap(blocks, binary.size()));
    std::memcpy(bin, binary.data(), binary.size());
    // A refused binary stays in blocks, so the caller frees it as usual.
    if (!EfctBinaryHeaderCheck(bin, static_cast<u32>(binary.size()))) return nullptr;
    return EfctBinaryHeaderUnserialize(bin, static_cast<u32>(bin->binSize), 0);
}
