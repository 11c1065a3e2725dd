#include "tests/src/game/efct/inst/inst_fixture.h"

#include "src/game/efct/efct_frame.h"
#include "src/map3d/m3_sc.h"
#include "src/game/efct/efct_tree.h"
// The recording type and the recorders of the runtime's own tests serve here
// unchanged; this program links them in from that folder's source.
#include "tests/src/game/efct/efct_fixture.cpp"

namespace efctinst {

Calls calls;

void InstTest::SetUp() {
    EfctTest::SetUp();
    calls = Calls{};
}

void InstTest::TearDown() {
    for (EfctHeader* h : roots_) EfctBasicDestroy(h, 1, 0);
    roots_.clear();
    for (EfctFrame* f : calls.charaFrames) EfctFrameDestroy(f);
    calls.charaFrames.clear();
    EfctTest::TearDown();
}

EfctHeader* InstTest::Run(std::vector<u32> words, int children, std::vector<u32> childScript) {
    if (childScript.empty()) childScript = inst(0);
    std::vector<EfctInitData*> kids;
    for (int i = 0; i < children; i++) {
        const std::string name = "c" + std::to_string(i);
        kids.push_back(Node(efcttest::TYPE_PLAIN, name.c_str(), {}, {childScript}));
    }
    EfctHeader* h = EfctBasicCreate(Node(efcttest::TYPE_PLAIN, "root", kids, {words}));
    EfctBasicStart(h);
    // Children are created but not started: their scripts wait to be chosen.
    roots_.push_back(h);
    return h;
}

Trace InstTest::Follow(EfctHeader* h, int frames, float step, const std::function<void(EfctHeader*, int)>& poke) {
    Trace t;
    std::vector<bool> seen;
    for (int f = 1; f <= frames; f++) {
        if (poke) poke(h, f);
        efcttest::rec.log.clear();
        EfctBasicUpdate(h, step);
        for (const std::string& l : efcttest::rec.log)
            if (l == "type 2") t.bodyFrames.push_back(f);
        if (!t.marker && (h->core.flg & MARK)) t.marker = f;
        EfctHeader* c = h->child;
        for (size_t i = 0; c && i < h->core.childNums; i++, c = c->next) {
            if (seen.size() <= i) seen.resize(i + 1);
            if ((c->core.flg & CHILD_MARK) && !seen[i]) {
                seen[i] = true;
                t.childFrames.push_back(f);
            }
        }
    }
    return t;
}

zuFVec Local(EfctHeader* h) {
    zuFVec p = {};
    EfctBasicGetLocalPos(h, &p);
    return p;
}

zuFVec World(EfctHeader* h) {
    zuFVec p = {};
    EfctBasicGetWorldPos(h, &p);
    return p;
}

void ChildMovingUntil3(EfctHeader* h, int frame) {
    EfctHeader* c = EfctBasicGetChildByNo(h, 1);
    if (frame == 1) c->core.statusFlg |= EFCT_STATUS_MOVE;
    if (frame == 3) c->core.statusFlg &= ~EFCT_STATUS_MOVE;
}

void InstTest::Frames(EfctHeader* h, int n, float step) {
    for (int i = 0; i < n; i++) EfctBasicUpdate(h, step);
}

EfctMagicControl* InstTest::MagicControl(int id, int sources, int targets) {
    auto* emc = static_cast<EfctMagicControl*>(Alloc(sizeof(EfctMagicControl)));
    emc->header.core.id = static_cast<u16>(id);
    emc->sourceMaxNums = static_cast<u8>(sources);
    emc->targetMaxNums = static_cast<u8>(targets);
    const int n = sources + targets;
    emc->charaControl = static_cast<EMCCharaControl*>(Alloc(sizeof(EMCCharaControl) * static_cast<size_t>(n + 1)));
    for (int i = 0; i < n; i++) {
        auto* sc = static_cast<SubCharacter*>(Alloc(sizeof(SubCharacter)));
        sc->chara_id = static_cast<u32>(i + 1);
        emc->charaControl[i].subChara = sc;
    }
    return emc;
}

void InstTest::Own(EfctHeader* h, EfctMagicControl* emc) {
    EfctBasicExecAllChild(
        h,
        [](EfctHeader* x, void* m) {
            x->magicControl = static_cast<EfctHeader*>(m);
            return x;
        },
        &emc->header);
}

}  // namespace efctinst

using efctinst::calls;

namespace {
std::string vec(const zuFVec* v) {
    char s[96];
    std::snprintf(s, sizeof(s), "(%g,%g,%g)", static_cast<double>(v->x), static_cast<double>(v->y),
                  static_cast<double>(v->z));
    return s;
}
std::string num(float f) {
    char s[32];
    std::snprintf(s, sizeof(s), "%g", static_cast<double>(f));
    return s;
}
}  // namespace

extern "C" {
void __wrap__Z25EfctBasicCameraMoveCameraP6zuFVecf(zuFVec* p, float t) {
    calls.log.push_back("camera " + vec(p) + " " + num(t));
}
void __wrap__Z20EfctAmbientChangeSetPK6zuFVecf(const zuFVec* c, float t) {
    calls.log.push_back("ambient " + vec(c) + " " + num(t));
}
void __wrap__Z21EfctMapLightChangeSetff(float rate, float t) {
    calls.log.push_back("maplight " + num(rate) + " " + num(t));
}
void __wrap__Z29EfctMapLightChangeSetMinLightPK6zuFVec(const zuFVec* c) { calls.log.push_back("minlight " + vec(c)); }
void __wrap__Z26gMapSceneSetEventGroupFlagii(int g, int on) {
    calls.log.push_back("group " + std::to_string(g) + "=" + std::to_string(on));
}
int __wrap__Z15EfctBasicSDCalliP9EfctFrame(int no, EfctFrame*) {
    calls.log.push_back("sound " + std::to_string(no));
    return 1;
}
int __wrap__Z14EMCGetCharaPosP10EfctHeaderiiP6zuFVec(EfctHeader*, int role, int no, zuFVec* p) {
    calls.log.push_back("chara " + std::to_string(role) + "," + std::to_string(no));
    if (!calls.charaFound) return 0;
    *p = calls.charaPos;
    return 1;
}
void __wrap__Z12EMCLookStartP10EfctHeaderii(EfctHeader*, int role, int no) {
    calls.log.push_back("look " + std::to_string(role) + "," + std::to_string(no));
}
EfctFrame* __wrap__Z25EMCAttachFrameToTargetPosP10EfctHeaderii(EfctHeader*, int, int) {
    EfctFrame* f = EfctFrameCreate();
    f->matrix.v[3] = calls.charaPos;
    f->matrix.v[3].w = 1.0f;
    EfctFrameUpdateObjects(f);
    calls.charaFrames.push_back(f);
    return f;
}
}
