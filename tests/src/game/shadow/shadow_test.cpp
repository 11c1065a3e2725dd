// Character shadows: settings and records, the stencil pass in pixels, the
// volumes' closing planes and box test, and the temporary textures.
#include <cmath>

#include "src/game/g_shadow.h"
#include "src/game/g_shadow_volume.h"
#include "src/sys/s_model.h"
#include "src/sys/s_tex_tmp.h"
#include "tests/src/game/shadow/shadow_fixture.h"

namespace {

using Settings = ShadowTest;

TEST_F(Settings, LightTypesModesAndDefaults) {
    SHADOW_WORK* w = gShadowWork();
    EXPECT_EQ(gGetShadowDensity(), 0.25f);
    EXPECT_EQ(gGetShadowVolumeOffset(), 2.4999998f);
    EXPECT_EQ(gGetShadowFarDistance(), 25000.0f);
    EXPECT_EQ(w->plane_type, 1);

    // The vector has length 5, so it is stored as the unit direction (0.6, 0, 0.8). The 9 in w is
    // dropped, and type 2 is recorded as type 1.
    zuFVec v{3, 0, 4, 9};
    gSetShadowLight(2, &v);
    EXPECT_EQ(w->light_type, 1);
    EXPECT_FLOAT_EQ(gGetShadowLight()->x, 0.6f);
    EXPECT_FLOAT_EQ(gGetShadowLight()->z, 0.8f);
    EXPECT_EQ(gGetShadowLight()->w, 0.0f);
    // Type 3 is a position: it is not scaled to unit length, but its w is cleared as well.
    zuFVec pos{10, -20, 30, 5};
    gSetShadowLight(3, &pos);
    EXPECT_EQ(w->light_type, 3);
    EXPECT_EQ(gGetShadowLight()->x, 10.0f);
    EXPECT_EQ(gGetShadowLight()->w, 0.0f);
    zuFVec other{1, 1, 1, 7};
    gSetShadowLight(0, &other);
    EXPECT_EQ(w->light_type, 0);
    EXPECT_EQ(gGetShadowLight()->x, 10.0f) << "type 0 keeps the light";
    gSetShadowLight(9, &v);
    EXPECT_EQ(w->light_type, 1);

    // The plane lies a margin of 4.9999995 beyond the height asked for, which gives about 105 for
    // 100.
    gSetShadowVolumeDropGround(100.0f);
    EXPECT_EQ(w->plane_type, 3);
    EXPECT_FLOAT_EQ(w->plane.w, 104.9999995f);

    // The level set here does not last, because gDrawShadow sets the one that belongs to the mode:
    // 0 for mode 1 and 2 for mode 2.
    gSetShadowTextureFilterLevel(3);
    gSetShadowMode(1);
    gDrawShadow();
    EXPECT_EQ(gGetShadowTextureFilterLevel(), 0) << "mode 1 draws without blur";
    gSetShadowMode(2);
    gDrawShadow();
    EXPECT_EQ(gGetShadowTextureFilterLevel(), 2);
    gSetShadowMode(7);
    gDrawShadow();
    EXPECT_EQ(w->shadow_mode, 0) << "an unknown mode turns shadows off";
}

TEST_F(Settings, RecordsByCharacterAndId) {
    SubCharacter* a = Chara(0, 0, 100);
    SubCharacter* b = Chara(0, 0, 100);
    gAddShadowCharacterID(a, 0, nullptr);
    gAddShadowCharacterID(a, 1, nullptr);
    gAddShadowCharacterID(a, 3, quad_);
    // The blank id is the lowest one the character does not use. With 0, 1 and 3 taken that is 2,
    // and another character's records do not count.
    EXPECT_EQ(gGetShadowBlankID(a), 2);
    EXPECT_EQ(gGetShadowBlankID(b), 0);

    // Setting a density also switches the record to d_mode 2. It is done before the second
    // registration so that the checks below can show both values surviving it.
    gSetShadowDensitySCID(a, 3, 0.5f);
    gAddShadowCharacterID(a, 3, empty_);
    EXPECT_EQ(gGetShadowModel(a, 3), empty_) << "a second registration replaces only the model";
    const SHADOW_W* r = nullptr;
    for (const SHADOW_W& s : gShadowWork()->sw)
        if (s.scp == a && s.id == 3) r = &s;
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->d_mode, 2);
    EXPECT_EQ(r->density, 0.5f);

    gDelShadowCharacterID(a, 1);
    EXPECT_EQ(gGetShadowBlankID(a), 1);
    gAddShadowCharacterID(nullptr, 0, quad_);
    gDelShadowCharacterID(nullptr, 0);
    gSetShadowDensitySCID(b, 5, 1.0f);   // no record: nothing

    // All 68 records in use: nothing more is registered.
    for (int id = 0; id < SHADOW_W_MAX; id++) gAddShadowCharacterID(b, id, nullptr);
    // Character a still holds ids 0 and 3, so 68 - 2 = 66 records were free and b got ids 0 to 65.
    // The calls with a null character above took none, or the count would be lower.
    EXPECT_EQ(gGetShadowBlankID(b), 66) << "b got the 66 records a left";
    gAddShadowCharacterID(b, 66, quad_);
    EXPECT_EQ(gGetShadowModel(b, 66), nullptr);

    zuFVec n{0, -1, 0, 0}, p{0, 50, 0, 0};
    // The plane through p with normal n has w = -(n . p) = -(-1 * 50) = 50.
    gSetShadowVolumeDropPlane2SCID(a, 0, &n, &p);
    for (const SHADOW_W& s : gShadowWork()->sw)
        if (s.scp == a && s.id == 0) {
            EXPECT_EQ(s.plane_type, 3);
            EXPECT_EQ(s.plane.w, 50.0f);
        }
}

TEST_F(Settings, IdsOutsideTheRecordRangeAreRefused) {
    SubCharacter* a = Chara(0, 0, 100);
    // 256 and 300 would become 0 and 44 if cut to eight bits, so the check has to come before any
    // narrowing. Each id is registered twice because a repeated call could take the path that
    // replaces a model.
    for (int id : {-1, SHADOW_W_MAX, 256, 300}) {
        gAddShadowCharacterID(a, id, quad_);
        gAddShadowCharacterID(a, id, quad_);
        EXPECT_EQ(gGetShadowModel(a, id), nullptr) << id;
    }
    int used = 0;
    // The table is scanned too, since gGetShadowModel could refuse the id while a record was still
    // in use.
    for (const SHADOW_W& s : gShadowWork()->sw) used += s.scp != nullptr;
    EXPECT_EQ(used, 0);
    gAddShadowCharacterID(a, SHADOW_W_MAX - 1, quad_);
    EXPECT_EQ(gGetShadowModel(a, SHADOW_W_MAX - 1), quad_);
}

TEST_F(Settings, ADeletedCharacterKeepsItsRecordUntilTheNextStencilPass) {
    SubCharacter* a = Chara(0, 0, 100);
    gAddShadowCharacterID(a, 0, quad_);
    // The valid bit is cleared by hand instead of deleting the character, so the pointer can still
    // be looked up. The bit is set again at the end, before TearDown deletes the characters.
    a->status &= ~(1u << SCB_VALID_BIT);
    gSetShadowMode(3);
    gDrawShadow();
    EXPECT_EQ(gGetShadowBlankID(a), 1) << "circles never free records";
    gSetShadowMode(1);
    gDrawShadow();
    EXPECT_EQ(gGetShadowBlankID(a), 0);
    a->status |= 1u << SCB_VALID_BIT;
}

// A quad (facing +z, half size 50) at z = 600 casts along (-0.25, 0, 1) onto
// a wall at z = 1200 (its shadow x -200..-100); the volume closes just
// behind the wall.
class Stencil : public ShadowTest {
protected:
    void SetUp() override {
        ShadowTest::SetUp();
        GsDrawSetEnabled(true);
        caster_ = Chara(0, 0, 600);
        gAddShadowCharacterID(caster_, 0, quad_);
        // From z = 600 to the wall the light travels 600 and shifts x by -0.25 * 600 = -150, which
        // puts the quad's -50..50 at -200..-100.
        zuFVec l{-0.25f, 0, 1, 0};
        gSetShadowLight(1, &l);
        zuFVec plane{0, 0, 1, -1205};
        gSetShadowVolumeDropPlane(&plane);
        // Full density with a black colour makes a shadowed pixel exactly 0, so the tests can
        // compare with 0 and need no tolerance.
        gSetShadowDensity(1.0f);
        gSetShadowColor(0, 0, 0);
    }
    void Draw(int wall_alpha = 0x80) {
        // Painting the wall again wipes the shadow of the previous draw, so one test can call this
        // several times. It must reach the frame before gDrawShadow, which works on the wall's
        // colour and depth.
        Wall(1200, 200, 160, 120, wall_alpha);
        PrimsNow();
        gDrawShadow();
        PrimsNow();
    }
    static uint32_t Rgb(uint32_t p) { return p & 0xFFFFFF; }
    SubCharacter* caster_ = nullptr;
};

TEST_F(Stencil, InsideTheVolumeIsDarkEnteringAndLeavingCancels) {
    for (int mode : {1, 2}) {
        SCOPED_TRACE(mode);
        gSetShadowMode(mode);
        int before = TexTmpCount();
        Draw();
        uint32_t lit = Rgb(PixelAt(200, 0, 1200));
        EXPECT_NE(lit, 0u);
        EXPECT_EQ(Rgb(PixelAt(-150, 0, 1200)), 0u) << "the wall inside the volume";
        // The line of sight to this point is at x = -10 at the quad's depth, inside the volume. It
        // leaves through the right side near z = 857, well before the wall, so the entering and
        // leaving counts cancel.
        EXPECT_EQ(Rgb(PixelAt(-20, 0, 1200)), lit) << "the line of sight crosses the whole volume";
        EXPECT_EQ(Rgb(PixelAt(-150, -120, 1200)), lit) << "above the volume";
        EXPECT_EQ(TexTmpCount(), before);
    }
}

TEST_F(Stencil, DensitiesAndTheDestinationAlphaTest) {
    struct Case {
        int date, wall_alpha, d_mode;
        float density;
        bool dark;
    };
    // With date 0 the frame alpha does not matter. With 1 the shadow falls where bit 7 is clear,
    // and with 2 it spares such pixels.
    const Case cases[] = {
        {0, 0x80, 0, 1.0f, true},
        {1, 0x80, 0, 1.0f, false},   // frame alpha bit 7 set: spared
        {1, 0x00, 0, 1.0f, true},
        {2, 0x00, 0, 1.0f, false},
        {0, 0x80, 2, 0.004f, false}, // x 128 is 0: the record is skipped
        {0, 0x80, 2, 1.0f, true},    // a pass of its own
    };
    gSetShadowMode(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.date << " " << c.wall_alpha << " " << c.d_mode << " " << c.density);
        gSetShadowDAT(c.date);
        // Set for each case because the caster's record keeps the mode of the case before.
        gSetShadowDensityModeSCID(caster_, 0, c.d_mode);
        if (c.d_mode == 2) gSetShadowDensitySCID(caster_, 0, c.density);
        Draw(c.wall_alpha);
        uint32_t lit = Rgb(PixelAt(200, 0, 1200));
        EXPECT_EQ(Rgb(PixelAt(-150, 0, 1200)) == 0, c.dark);
        EXPECT_NE(lit, 0u);
        // The count covers records put off to a pass of their own, including the one whose density
        // comes to 0.004 * 128 = 0.512, cut to 0, and which then draws nothing.
        EXPECT_EQ(gShadowWork()->swp_count, c.d_mode == 2 ? 1 : 0);
    }
}

TEST_F(Stencil, AHalfTransparentCharacterIsDrawnInItsOwnPass) {
    gSetShadowMode(1);
    gSetShadowDensity(0.5f);
    gSetShadowDensityModeSCID(caster_, 0, 1);
    caster_->alpha = 0.5f;
    Draw();
    EXPECT_EQ(gShadowWork()->swp_count, 1);
    // In d_mode 1 the density is multiplied by the character's alpha: 0.5 * 0.5 = 0.25. A red of
    // 200 should drop to about 150, and the tolerance of 8 is one step of a 5-bit channel.
    uint32_t lit = Rgb(PixelAt(200, 0, 1200)), dark = Rgb(PixelAt(-150, 0, 1200));
    // Density 0.25: three quarters of the wall's red remain (16-bit frame).
    EXPECT_NEAR(static_cast<int>(dark & 0xff), static_cast<int>((lit & 0xff) * 3 / 4), 8);
    // An opaque character needs no density of its own, so its shadow goes back into the common
    // pass.
    caster_->alpha = 1.0f;
    Draw();
    EXPECT_EQ(gShadowWork()->swp_count, 0);
}

TEST_F(Stencil, ALightFromBelowCastsNothing) {
    gSetShadowMode(1);
    // Positive y points down, so this direction goes upwards.
    zuFVec l{0, -1, 1, 0};
    gSetShadowLight(1, &l);
    Draw();
    EXPECT_EQ(Rgb(PixelAt(-150, 0, 1200)), Rgb(PixelAt(200, 0, 1200)));
    EXPECT_EQ(Rgb(PixelAt(0, 0, 1200)), Rgb(PixelAt(200, 0, 1200)));
}

TEST_F(Stencil, EveryLockThatFailsLeavesThePoolAsItWas) {
    // Only the pool is checked: the 24 passes draw nothing.
    GsDrawSetEnabled(false);
    gSetShadowDensityModeSCID(caster_, 0, 2);   // deferred as well
    gSetShadowDensitySCID(caster_, 0, 1.0f);
    SubCharacter* other = Chara(30, 0, 600);
    // The second record keeps the common density while the first is deferred, so the failures can
    // hit both kinds of pass.
    gAddShadowCharacterID(other, 0, quad_);
    for (int mode : {1, 2}) {
        gSetShadowMode(mode);
        for (int fail = 0; fail < 12; fail++) {
            SCOPED_TRACE(testing::Message() << "mode " << mode << " failing from lock " << fail);
            int before = TexTmpCount();
            lock_calls = 0;
            lock_fail_from = fail;
            Draw();
            EXPECT_EQ(TexTmpCount(), before);
            // Later temporaries are placed as before: nothing stays locked.
            lock_fail_from = -1;
            // A count that matches is not enough, since a texture could be returned but remain
            // locked. A new 640 x 448 temporary must still find its place.
            u_int no = TexTmpAlloc(640, 448, TEX_TMP_MODE_OWNER, 0);
            EXPECT_EQ(TexTmpLock2(no, 0), 0);
            TexTmpFree(no);
        }
    }
}

// ---- Volumes -----------------------------------------------------------------

using Volume = Stencil;

TEST_F(Volume, ClipTypesChooseTheClosingPlane) {
    gSetShadowMode(1);
    GsDrawSetEnabled(false);
    auto plane = [] {
        const float* p = ShadowVolumePlaneInView();
        return zuFVec{p[0], p[1], p[2], p[3]};
    };
    // Light nearly along the line of sight: type 6 closes near the camera.
    zuFVec l{0.14106736f, 0, -0.99f, 0};
    gSetShadowLight(4, &l);   // kept as given: a position
    gSetShadowLight(1, &l);
    gSetShadowClipType(6);
    gDrawShadow();
    zuFVec p = plane();
    EXPECT_EQ(p.z, 1.0f);
    // With z = 1 the plane is z + w = 0, so the volume closes about 41 in front of the camera.
    EXPECT_FLOAT_EQ(p.w, -(16.0f + 24.999996f));

    // Along +z (L.z > 0.5): type 1 uses the drop plane, in view coordinates
    // the world plane z = 1205 itself.
    zuFVec l2{0, 0.2f, 1, 0};
    // The camera stands at the origin and looks along +z, so the drop plane from SetUp has the
    // same numbers in view coordinates as in the world.
    gSetShadowLight(1, &l2);
    gSetShadowClipType(1);
    gDrawShadow();
    p = plane();
    EXPECT_FLOAT_EQ(p.z, 1.0f);
    EXPECT_FLOAT_EQ(p.w, -1205.0f);

    // Mostly sideways to +x: the right screen edge (entry 5).
    zuFVec l3{0.9f, 0.1f, 0, 0};
    gSetShadowLight(1, &l3);
    gDrawShadow();
    p = plane();
    EXPECT_FLOAT_EQ(p.y, 0.0f);
    // The point of the right screen edge at view depth 100 lies on the plane.
    zuMat* vd = zuGetViewDrawMatrix();
    // x_clip = w_clip on the edge: solve for the view x at depth 100.
    float a = vd->m[0][0] - vd->m[0][3];
    float b = (vd->m[2][0] - vd->m[2][3]) * 100.0f + vd->m[3][0] - vd->m[3][3];
    float xv = -b / a;
    EXPECT_NEAR(p.x * xv + p.z * 100.0f + p.w, 0.0f, 1e-2f * std::fabs(p.w) + 1e-3f);
}

TEST_F(Volume, ABoxOutOfViewIsSkippedUnlessItsShadowEntersTheView) {
    gSetShadowMode(1);
    SCSetPosXYZ(caster_, -2000, 0, 600);   // far left of the view
    SCUpdate(caster_);
    ModelWork* work = reinterpret_cast<SubCharacterDisp*>(caster_)->work;
    struct Case {
        float lx;
        bool drawn;
    };
    for (Case c : {Case{-1, false}, Case{1, true}}) {
        SCOPED_TRACE(c.lx);
        // The caster is at x = -2000. With lx = 1 its volume sweeps to x = 4000 and crosses the
        // view in front of the wall, at z of about 600 to 720. With lx = -1 it runs further out to
        // the left.
        zuFVec l{c.lx, 0, 0.02f, 0};
        gSetShadowLight(1, &l);
        zuFVec plane{1, 0, 0, -4000 * c.lx};   // x = 4000 lx: far along the light
        gSetShadowVolumeDropPlane(&plane);
        // Read anew in each round, because clip_info keeps a history: the newest result is in the
        // low 6 bits, and 0 there means that the shadow was drawn.
        u32 before = work->clip_info;
        Draw();
        EXPECT_EQ((work->clip_info >> 6) & 0x3FFFF, before & 0x3FFFF) << "older results move up 6 bits";
        EXPECT_EQ((work->clip_info & 0x3F) == 0, c.drawn);
    }
}

}  // namespace

namespace {

TEST_F(Settings, LightsAndDropPlanesResolvedPerRecord) {
    SubCharacter* a = Chara(0, 20, 100);
    gAddShadowCharacterID(a, 0, nullptr);
    const SHADOW_W* r = nullptr;
    for (const SHADOW_W& s : gShadowWork()->sw)
        if (s.scp == a) r = &s;
    ASSERT_NE(r, nullptr);
    SHADOW_WORK* w = gShadowWork();

    zuFVec lamp{0, -80, 100, 0};
    gSetShadowLightSCID(a, 0, 3, &lamp);
    gShadowResolveLight(r);
    // The lamp is at y = -80 and the character at y = 20 with the same x and z, so the difference
    // (0, 100, 0) becomes the direction (0, 1, 0).
    EXPECT_FLOAT_EQ(w->light_p.y, 1.0f) << "from the lamp to the character";
    EXPECT_EQ(w->light_p.w, 0.0f);
    gSetShadowLightSCID(a, 0, 0, nullptr);
    gShadowResolveLight(r);
    EXPECT_EQ(w->light_p.x, w->light.x) << "type 0: the global light";

    gSetShadowVolumeDropHeightSCID(a, 0, 10.0f);
    gShadowResolvePlane(r);
    // This height counts from the character, so its y of 20 is added: the plane lies at y = 35,
    // which is 15 below the character.
    EXPECT_FLOAT_EQ(w->plane_p.w, 10.0f + 20.0f + 4.9999995f);
    EXPECT_EQ(w->plane_p.y, -1.0f);

    // A plane given in view coordinates comes back as the world plane
    // through the same points.
    zuFVec view_plane{0, 0, 1, -300};
    gSetShadowVolumeDropPlaneInView(&view_plane);
    gSetShadowVolumeDropPlane1SCID(a, 0, &view_plane);
    for (const SHADOW_W& s : gShadowWork()->sw)
        if (s.scp == a) const_cast<SHADOW_W&>(s).plane_type = 0;   // use the global one
    gShadowResolvePlane(r);
    // The point has depth 300 and so lies on the view plane. Taken to the world, it must satisfy
    // the equation of the resolved plane.
    zuFVec on_view{50, -30, 300, 1}, on_world;
    zuVu0ApplyMatrixXYZ1(&on_world, zuGetViewWorldMatrix(), &on_view);
    const zuFVec& p = w->plane_p;
    EXPECT_NEAR(p.x * on_world.x + p.y * on_world.y + p.z * on_world.z + p.w, 0.0f, 1e-2f);
}

TEST_F(Stencil, AReducedStencilInAPartFrameIsStretchedByOneSprite) {
    gSetShadowMode(2);
    GsDrawSetEnabled(false);
    // The blur and the composite end the pass as one run of textured blended
    // sprites; only the composite depends on the part frame.
    size_t run[2];
    for (int part : {0, 1}) {
        gGraphicSetPartFrame(part);
        PrimsNow();
        GsRecordClear();
        gDrawShadow();
        std::vector<GsPrim> prims = PrimsNow();
        run[part] = 0;
        // Counted from the end of the list back to the first primitive of another kind. The blur
        // adds the same number to both runs, so it drops out of the difference below.
        for (size_t i = prims.size(); i-- > 0 && prims[i].prim == 0x156;) run[part]++;
    }
    gGraphicSetPartFrame(0);
    size_t columns = static_cast<size_t>((gGraphicDrawBufferW() + 31) / 32);
    // A draw width of 640, for example, makes 20 columns, and replacing them by one sprite saves
    // 19.
    EXPECT_EQ(run[0] - run[1], columns - 1) << "one sprite instead of the columns";
}

}  // namespace
