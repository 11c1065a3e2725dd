// Texture registry, register values and substitution.
#include <cstdio>
#include <cstring>

#include "platform/cdvd/cd_darfile.h"
#include "platform/ee/ee_printf.h"
#include "src/game/menu/menu_window_tex.h"
#include "src/sys/s_dar.h"
#include "tests/src/sys/tex/tex_fixture_local.h"

namespace {

using Registry = TexTest;

TEST_F(Registry, SameNumberTwiceFindsTheNewestAndEitherCanBeDeleted) {
    TexHeader* a = Raw(5, 0, 0, 1);
    TexHeader* b = Raw(5, 0, 0, 1);
    // 5 and 133 differ by 128, so they share a chain and the look-up has to compare numbers there.
    TexHeader* other = Raw(5 + 128, 0, 0, 1);   // same bucket
    EXPECT_EQ(TexAddress(5), b);
    EXPECT_EQ(TexAddress(133), other);
    EXPECT_EQ(TexDel(b), 0);
    EXPECT_EQ(TexAddress(5), a) << "the earlier entry is found again";
    EXPECT_EQ(TexAdd(b), 0);
    // b was added last and hides a, so a has to be unlinked from behind it. A delete by number
    // would remove b instead.
    EXPECT_EQ(TexDel(a), 0) << "the header, not the number, picks the entry";
    EXPECT_EQ(TexAddress(5), b);
    EXPECT_EQ(TexAddress(6), nullptr);
    EXPECT_EQ(TexCount(), 2);
}

TEST_F(Registry, RefusesNumberZeroAFullTableAndUnknownHeaders) {
    TexHeader* zero = Raw(0, 0, 0, 1, false);
    // 0 means "no texture" to the look-ups, so it can't be registered. TexAdd and TexDel return 1
    // for a refusal and 0 for success.
    EXPECT_EQ(TexAdd(zero), 1);
    EXPECT_EQ(TexDel(zero), 1);
    TexHeader* stray = Raw(9, 0, 0, 1, false);
    EXPECT_EQ(TexDel(stray), 1) << "not registered";
    std::vector<TexHeader*> many;
    // Takes every node, so the next TexAdd has nowhere to go until one is deleted.
    for (int i = 0; i < TEX_NODE_MAX; i++) many.push_back(Raw(1000 + i, 0, 0, 1));
    EXPECT_EQ(TexCount(), TEX_NODE_MAX);
    EXPECT_EQ(TexAdd(stray), 1) << "no node left";
    EXPECT_EQ(TexAddress(9), nullptr);
    EXPECT_EQ(TexDel(many[7]), 0);
    EXPECT_EQ(TexAdd(stray), 0) << "a freed node is reused";
    EXPECT_EQ(TexAddress(9), stray);
    EXPECT_EQ(TexAddress(1000 + TEX_NODE_MAX - 1), many.back());
    // TexQuit (in TearDown) deletes what is left.
}

TEST_F(Registry, QuitDeletesWhatIsLeftAndInitEmpties) {
    Raw(3, 0, 0, 1);
    // 131 = 3 + 128 falls in the same bucket as 3, so TexQuit has to empty a chain of two.
    Raw(131, 0, 0, 1);
    TexQuit();
    EXPECT_EQ(TexCount(), 0);
    TexInit();
    EXPECT_EQ(TexAddress(3), nullptr);
}

TEST_F(Registry, RegisterValuesFromTheHeader) {
    TexHeader* hp = Raw(20, 0, 0, 1);
    hp->w = 100;
    hp->h = 51;
    // Scissor edges are inclusive, hence 99 and 50, while the transfer size below holds the full
    // 100 and 51.
    EXPECT_EQ(TexRegSCISSOR(20), (99ul << 16) | (50ul << 48));
    EXPECT_EQ(TexRegTRXREG(20), 100ul | (51ul << 32));
    // Half the size is taken off 2048 with the fraction cut (51 / 2 = 25). The two arguments are
    // added after the scaling, so they are sixteenths of a pixel: (2048 - 50) * 16 + 3 = 31971.
    EXPECT_EQ(TexRegXYOFFSET(20, 3, -2), static_cast<u_long>((2048 - 50) * 16 + 3) |
                                             (static_cast<u_long>((2048 - 25) * 16 - 2) << 32));
    EXPECT_EQ(TexRegCLAMP(20, 0, 0), 0u);
    // Mode 2 clamps to a region whose upper edge is the last texel. The horizontal mode is at bit
    // 0 with its edge at bit 14, the vertical ones at bits 2 and 34; an axis given 0 repeats.
    EXPECT_EQ(TexRegCLAMP(20, 1, 0), 2ul | (99ul << 14));
    EXPECT_EQ(TexRegCLAMP(20, 0, 1), 8ul | (50ul << 34));
    for (auto f : {TexRegSCISSOR, TexRegTRXREG, TexRegFRAME, TexRegZBUF, TexRegTEX0}) EXPECT_EQ(f(21), 0u);
    EXPECT_EQ(TexRegXYOFFSET(21, 0, 0), 0u);
}

// The packets the look-up table's upload paths write into.
sceVif1Packet ask_vif;
// Both packets are globals because the table stores plain function pointers, and a lambda that
// captures a local can't become one.
sceGifPacket ask_gif;

// Every way from a texture number to a texture names a number nobody
// registered on the console output, once a run; a registered number, 0 (no
// texture) and the quiet look-up name nothing.
TEST_F(Registry, EveryLookUpReportsAnUnregisteredNumberOnce) {
    Raw(1, 0, 0, 1);
    auto* buf = static_cast<u_long128*>(EeMemalign(64, 4096));
    auto* gbuf = static_cast<u_long128*>(EeMemalign(64, 4096));
    const struct {
        const char* name;
        void (*ask)(u_int no);
    } paths[] = {
        {"TexAddress", [](u_int no) { TexAddress(no); }},
        {"TexRegSCISSOR", [](u_int no) { TexRegSCISSOR(no); }},
        {"TexRegTRXREG", [](u_int no) { TexRegTRXREG(no); }},
        {"TexRegXYOFFSET", [](u_int no) { TexRegXYOFFSET(no, 0, 0); }},
        {"TexRegCLAMP", [](u_int no) { TexRegCLAMP(no, 1, 1); }},
        {"TexRegTEX0", [](u_int no) { TexRegTEX0(no); }},
        {"TexRegFRAME", [](u_int no) { TexRegFRAME(no); }},
        {"TexRegZBUF", [](u_int no) { TexRegZBUF(no); }},
        {"TexTBufLock", [](u_int no) { TexTBufLock(no, 0); }},
        {"TexMakeLoadPacketVif1", [](u_int no) { TexMakeLoadPacketVif1(&ask_vif, no); }},
        {"TexMakeLoadPacketGif", [](u_int no) { TexMakeLoadPacketGif(&ask_gif, no); }},
        {"RTexReserve", [](u_int no) { RTexReserve(no); }},
        {"MenuWindowGetTextureW", [](u_int no) { MenuWindowGetTextureW(static_cast<int>(no)); }},
        {"MenuWindowGetTextureH", [](u_int no) { MenuWindowGetTextureH(static_cast<int>(no)); }},
    };
    // Each path gets a number of its own. A number is reported once a run, so sharing one would
    // leave every path after the first silent.
    u_int no = 16197;
    for (const auto& path : paths) {
        SCOPED_TRACE(path.name);
        // Both packets start again at the head of their buffers for each path, so nothing written
        // by an earlier one adds up.
        sceVif1PkInit(&ask_vif, buf);
        sceGifPkInit(&ask_gif, gbuf);
        EePrintfClear();
        // Asks for a registered number, for 0, and twice for the missing one. The log must hold
        // exactly one line, for 16197 "missing texture 0x3f45".
        for (u_int n : {1u, 0u, no, no}) path.ask(n);
        char line[32];
        std::snprintf(line, sizeof line, "missing texture 0x%04x\n", no);
        EXPECT_EQ(EePrintfLog(), std::vector<std::string>{line});
        no++;
    }
    EePrintfClear();
    // The loop left no at a number not asked for yet, so the empty log is due to TexRegistered
    // itself and not to an earlier report.
    EXPECT_EQ(TexRegistered(no), nullptr);
    EXPECT_EQ(TexRegistered(1), TexAddress(1));
    EXPECT_TRUE(EePrintfLog().empty());
    EeMemFree(gbuf);
    EeMemFree(buf);
}

TEST_F(Registry, ArchivesEnterAndLeaveThroughKindTwo) {
    DarInit();
    // Must come before DarAddSize, which hands each entry of kind 2 to TexAdd; DarDel passes them
    // to TexDel in the same way.
    DarAddKindFunc(2, TexAdd, TexDel);
    std::vector<CdDarEntry> entries;
    for (const TexFixtureDesc& s : {TexFixtureDesc{40, 128, 64, TEX_PSMT8}, TexFixtureDesc{41, 64, 32, TEX_PSMCT32}}) {
        TexHeader* hp = Make(s, false);
        const auto* p = reinterpret_cast<const unsigned char*>(hp);
        entries.push_back({s.no, 2, std::vector<unsigned char>(p, p + hp->size)});
    }
    // An entry of another kind: TexCount below stays at 2, so it never reached TexAdd.
    entries.push_back({42, 0, {1, 2, 3, 4}});
    std::vector<unsigned char> bytes;
    std::string error;
    ASSERT_TRUE(CdDarBuild(entries, 0, bytes, error)) << error;
    void* dar = EeMemalign(64, bytes.size());
    std::memcpy(dar, bytes.data(), bytes.size());
    ASSERT_EQ(DarAddSize(dar, static_cast<u_int>(bytes.size())), 0);
    TexHeader* hp = TexAddress(40);
    ASSERT_NE(hp, nullptr);
    // The registry points into the archive's own memory, so that block has to outlive the
    // registration: DarDel comes first and EeMemFree last.
    EXPECT_EQ(hp, DarDataAddress(40)) << "used in place";
    EXPECT_EQ(reinterpret_cast<uintptr_t>(TexFixtureImage(hp)) & 15, 0u);
    EXPECT_EQ(TexCount(), 2);
    SendVif1([&](sceVif1Packet* pk) { TexMakeLoadPacketVif1(pk, 40); });
    EXPECT_NE(TexTBufBaseAddress(40), 0u);
    DarDel(dar);
    EXPECT_EQ(TexAddress(40), nullptr);
    EXPECT_EQ(TexTBufBaseAddress(40), 0u) << "deleting releases the pages";
    EXPECT_EQ(TexCount(), 0);
    DarQuit();
    EeMemFree(dar);
}

TEST_F(Registry, ArchiveEntriesMustHoldTheirTexture) {
    // Kind-2 entries are refused, and said so, when they cannot hold their
    // header at a quadword address or the image and CLUT they name.
    DarInit();
    DarAddKindFunc(2, TexAdd, TexDel);
    TexHeader* hp = Make(TexFixtureDesc{50, 64, 32, TEX_PSMT8}, false);
    const auto* p = reinterpret_cast<const unsigned char*>(hp);
    const std::vector<unsigned char> whole(p, p + hp->size);
    std::vector<CdDarEntry> entries = {
        {50, 2, whole},
        {51, 2, std::vector<unsigned char>(whole.begin(), whole.begin() + 64 + 16)},   // image cut short
        {52, 2, std::vector<unsigned char>(whole.begin(), whole.begin() + 32)},        // half a header
        {53, 2, whole},                                                                // moved off the quadword
        {0x80000034u, 2, std::vector<unsigned char>(whole.begin(), whole.begin() + 32)},   // half a header, top bit set
        {54, 2, {}},                                                                   // nothing, at the very end
    };
    std::vector<unsigned char> bytes;
    std::string error;
    ASSERT_TRUE(CdDarBuild(entries, 0, bytes, error)) << error;
    // Entry 53 starts 4 bytes further on.
    u_int* row53 = reinterpret_cast<u_int*>(bytes.data() + CdDarRowOffset(3));
    // Words 2 and 3 of a row are the start and the length. Moving one up and the other down by 4
    // keeps the end of the entry where it was, so only the alignment is wrong.
    row53[2] += 4;
    row53[3] -= 4;
    // Exactly the archive's bytes, so a read past its end is caught.
    void* dar = EeMemalign(64, bytes.size());
    std::memcpy(dar, bytes.data(), bytes.size());
    EePrintfClear();
    // Refused entries don't make the archive fail: the call still returns 0 and entry 50 is
    // registered.
    ASSERT_EQ(DarAddSize(dar, static_cast<u_int>(bytes.size())), 0);
    EXPECT_NE(TexAddress(50), nullptr);
    // The quiet look-up matters here. TexAddress would log "missing texture 0x..." for these
    // numbers, and the check below that no "0x" was printed would fail.
    for (u_int no : {51u, 52u, 53u, 54u, 0x80000034u}) EXPECT_EQ(TexRegistered(no), nullptr) << no;
    EXPECT_EQ(TexCount(), 1);
    std::string said;
    for (const std::string& line : EePrintfLog()) said += line;
    // Each refusal names its entry, never a host address.
    for (const char* line : {"TexAdd: entry 51: texture 50: image or CLUT outside its 80-byte entry",
                             "TexAdd: entry 52: 32 bytes hold no texture header",
                             "TexAdd: entry 53: not aligned to 16 bytes", "TexAdd: entry 54: 0 bytes hold no",
                             "TexAdd: entry 2147483700: 32 bytes hold no texture header"})
        EXPECT_NE(said.find(line), std::string::npos) << said;
    EXPECT_EQ(said.find("0x"), std::string::npos) << said;
    DarDel(dar);
    DarQuit();
    EeMemFree(dar);
}

using Fake = TexTest;

// The texture numbers that supply the image (t) and the CLUT (c) after substitution.
struct Sources {
    u_int t, c;
    bool operator==(const Sources&) const = default;
};
// Also checks that the single look-ups agree with the combined one, so each use of Of tests all
// three.
Sources Of(u_int no) {
    Sources s{};
    TexFakeApply(no, &s.t, &s.c);
    EXPECT_EQ(TexFakeApplyT(no), s.t);
    EXPECT_EQ(TexFakeApplyC(no), s.c);
    return s;
}

TEST_F(Fake, InnerLevelsOverrideAndPopsRestore) {
    const u_int A = 1, B = 2, C = 3, D = 4;
    TexFakePush();
    TexFakeSet(A, B);
    TexFakePush();
    TexFakeSet(A, C);
    // Level 2 hides A to B from level 1. The pop uncovers it, and the next pop leaves A standing
    // for itself.
    EXPECT_EQ(Of(A), (Sources{C, C}));
    TexFakePop();
    EXPECT_EQ(Of(A), (Sources{B, B}));
    TexFakePop();
    EXPECT_EQ(Of(A), (Sources{A, A}));
    EXPECT_EQ(TexFakeCount(), 0) << "the node is free again";

    TexFakePush();
    TexFakeSetT(A, B);
    EXPECT_EQ(Of(A), (Sources{B, A}));
    TexFakePush();
    TexFakeSetC(A, D);
    // The halves are resolved separately: the inner level sets only the CLUT, so the image still
    // comes from B one level further out.
    EXPECT_EQ(Of(A), (Sources{B, D}));
    TexFakePop();
    EXPECT_EQ(Of(A), (Sources{B, A}));
    TexFakePop();
    EXPECT_EQ(Of(A), (Sources{A, A}));
}

TEST_F(Fake, LevelZeroSurvivesResetAndRedundantSetsRecordNothing) {
    TexFakeSet(7, 0);
    TexFakeSet(7, 7);
    // 0 and the number itself both mean "no substitution" for a half, so nothing is left to
    // record.
    TexFakeSetBoth(7, 0, 7);
    EXPECT_EQ(TexFakeCount(), 0);
    TexFakeSetBoth(7, 8, 9);
    TexFakePush();
    TexFakePush();
    // Returns to level 0 from any depth but keeps what was set there; TexFakeInit is what clears
    // that too.
    TexFakeReset();
    EXPECT_EQ(TexFakeLevel(), 0u);
    EXPECT_EQ(Of(7), (Sources{8, 9}));
    TexFakePop();   // wraps below 0: everything recorded stays
    EXPECT_EQ(Of(7), (Sources{8, 9}));
    TexFakeInit();
    EXPECT_EQ(Of(7), (Sources{7, 7}));
}

TEST_F(Fake, SameSubstitutionAtAnInnerLevelCollapses) {
    TexFakePush();
    TexFakeSet(1, 2);
    TexFakePush();
    TexFakeSet(1, 2);
    TexFakePop();
    EXPECT_EQ(Of(1), (Sources{2, 2})) << "the outer entry is still there";
    // With 64 SubNodes, a collapsing set must not use one: 63 further numbers
    // still fit after many collapsing sets.
    TexFakePush();
    for (int i = 0; i < 100; i++) TexFakeSet(1, 2);
    for (u_int n = 100; n < 163; n++) TexFakeSet(n, n + 1000);
    EXPECT_EQ(Of(162), (Sources{1162, 1162}));
}

TEST_F(Fake, FullTablesRefuseWithoutHarm) {
    // Uses all 64 entries at level 0. The 65th number is refused and keeps standing for itself.
    for (u_int n = 1; n <= 64; n++) TexFakeSet(n, n + 500);
    TexFakeSet(65, 99);
    EXPECT_EQ(Of(65), (Sources{65, 65}));
    TexFakePush();
    TexFakeSet(1, 77);   // no SubNode left for an inner level
    EXPECT_EQ(Of(1), (Sources{501, 501}));
    TexFakePop();
    // The pop drops nothing, because the refused inner set recorded nothing at level 1.
    EXPECT_EQ(TexFakeCount(), 64);
}

TEST_F(Fake, RegisterValuesFollowTheSubstitution) {
    TexHeader* img = Make({30, 64, 32, TEX_PSMCT32});
    TexHeader* pal = Make({31, 128, 64, TEX_PSMT8});
    Make({32, 128, 64, TEX_PSMT8});
    // Number 32 now takes its image from 30 and its CLUT from 31, so the upload must touch only
    // one half of each.
    TexFakeSetBoth(32, 30, 31);
    u_long tex0 = 0;
    SendVif1([&](sceVif1Packet* pk) { tex0 = TexMakeLoadPacketVif1(pk, 32); });
    EXPECT_EQ(tex0, TexTBufRegTEX0(30) | TexCBufRegTEX0(31));
    // The plain register look-up goes through the same substitution, so it matches the value
    // returned with the upload.
    EXPECT_EQ(TexRegTEX0(32), tex0);
    EXPECT_EQ((tex0 >> 20) & 0x3f, img->tpsm) << "image format from the image source";
    EXPECT_NE(TexCBufRegTEX0(31), 0u);
    EXPECT_EQ(TexTBufRegTEX0(31), 0u) << "the CLUT source's image was not loaded";
    (void)pal;
}

}  // namespace
