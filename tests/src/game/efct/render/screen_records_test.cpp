// The screen types' stored records as mkefct writes them: attached from an
// archive entry (the runtime's bounded unserialize), created through the
// registry, run and drawn; a record whose key array or name runs past its
// binary, or that the binary ends inside, is refused.
#include "src/game/efct/efct_basic.h"
#include "src/game/efct/efct_loading_data.h"
#include "src/game/efct/efct_script.h"
#include "src/game/efct/efct_ship_wave.h"
#include "src/game/sys/g_task.h"
#include "src/sys/s_dar.h"
#include "src/sys/s_tex_tmp.h"
#include "tests/src/game/efct/render/screen_types_fixture.h"
#include "tests/support/dar_fixture.h"
#include "tools/lib/efct_builder.h"
#include "tools/lib/efct_screen_builder.h"

namespace {

using screentypes::ScreenTypeTest;

// The header entry refers to the binary entry by number through efctDarID, so Attach has to put
// both in the same archive.
constexpr int HEADER_ENTRY = 9201, BINARY_ENTRY = 9200;

// One type id with a record that must attach and a damaged build of the same data that must be
// refused.
struct Sample {
    uint16_t id;
    mk::Bytes good, broken;
};

// Id 60 is listed twice, with text data and with picture data, so both forms of that record are
// attached, run and refused.
std::vector<Sample> Samples() {
    using B = mk::RecordBreak;
    mk::SlashDesc slash = mk::SampleSlashDesc();
    slash.texName = "slash";
    return {
        {56, mk::BuildSlashRecord(slash), mk::BuildSlashRecord(slash, B::ArrayPastEnd)},
        {24, mk::BuildLensFlareRecord(mk::SampleLensFlareDesc()),
         mk::BuildLensFlareRecord(mk::SampleLensFlareDesc(), B::ArrayPastEnd)},
        {53, mk::BuildShipWaveRecord(mk::SampleShipWaveDesc()),
         mk::BuildShipWaveRecord(mk::SampleShipWaveDesc(), B::ArrayPastEnd)},
        {42, mk::BuildTexFilterRecord(mk::SampleTexFilterDesc()),
         mk::BuildTexFilterRecord(mk::SampleTexFilterDesc(), B::ArrayPastEnd)},
        {60, mk::BuildOpeningRecord(mk::SampleOpeningTextData()), mk::BuildOpeningRecord(mk::SampleOpeningTextData(), 64)},
        {60, mk::BuildOpeningRecord(mk::SampleOpeningPictureData()),
         mk::BuildOpeningRecord(mk::SampleOpeningPictureData(), 64)},
    };
}

class ScreenRecords : public ScreenTypeTest {
protected:
    void SetUp() override {
        ScreenTypeTest::SetUp();
        DarInit();
        gTaskInit();
        EfctControlWorkCreate();
    }
    // Runs SetUp backwards. The base TearDown compares the engine heap's block count with the one
    // taken before the control work was created, so that work has to be destroyed first.
    void TearDown() override {
        EfctControlWorkDestroy();
        gTaskQuit();
        ScreenTypeTest::TearDown();
    }
    // The root of a one-node binary holding record, or null; the archive in *dar.
    EfctInitData* Attach(uint16_t id, const mk::Bytes& record, void** dar) {
        mk::EfctDataHeaderDesc desc;
        desc.efctDarID = BINARY_ENTRY;
        *dar = DarFixtureAdd({{HEADER_ENTRY, 0, mk::BuildEfctDataHeader(desc)},
                              {BINARY_ENTRY, 0, mk::BuildOneNodeBinary(id, "node", record)}});
        return EfctLoadingDataHeaderAttachAllData(HEADER_ENTRY);
    }
    // The data is let go by its header's number while the archive holding that entry still exists;
    // only then is the archive released.
    void Detach(void* dar) {
        EfctLoadingDataHeaderDetachAllData(HEADER_ENTRY);
        DarFixtureRelease(dar);
    }
};

TEST_F(ScreenRecords, SampleRecordsRunAndBrokenOnesAreRefused) {
    for (const Sample& s : Samples()) {
        void* dar = nullptr;
        EfctInitData* root = Attach(s.id, s.good, &dar);
        ASSERT_NE(root, nullptr) << s.id;
        // Acceptance shows in initData, not in the root: a refused record still yields a root, but
        // one whose initData is null.
        ASSERT_NE(root->initData.get(), nullptr) << s.id;
        EfctHeader* h = EfctBasicCreate(root);
        ASSERT_NE(h, nullptr) << s.id;
        EXPECT_EQ(h->core.id, s.id);
        EfctBasicStart(h);
        const EfctBasicFunc* f = EfctControlWorkGetFuncTable(s.id);
        ASSERT_NE(f, nullptr);
        // Twenty frames of 1/30 s run each type for about 0.67 s.
        for (int frame = 0; frame < 20; frame++) {
            EfctBasicUpdate(h, 1.0f / 30.0f);
            // A type's table may have no render function, so it is tested before the call.
            if (f->renderFunc) f->renderFunc(h);
        }
        // The instance was created from the attached root, so it is destroyed before Detach; by
        // then it must have returned its temporary textures.
        EfctBasicDestroy(h, 1, 0);
        EXPECT_EQ(TexTmpCount(), 0) << s.id;
        Detach(dar);

        // The broken record goes in under the same two entry numbers, which is why the good
        // archive had to be detached and released first.
        root = Attach(s.id, s.broken, &dar);
        ASSERT_NE(root, nullptr) << s.id;
        EXPECT_EQ(root->initData.get(), nullptr) << s.id << ": the broken record refused";
        Detach(dar);
    }
    // Type 54 has no sample record above, so only its registration is checked.
    EXPECT_EQ(EfctControlWorkGetFuncTable(54)->startFunc, EfctShipWaveControlStart);
}

}  // namespace
