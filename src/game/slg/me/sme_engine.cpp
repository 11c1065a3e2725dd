/*
 * Plays one event at a time: the constructor rewinds the event's data and makes the effect record
 * and camera, Exec steps the current timeline once a frame, and the destructor takes the helpers
 * down. The event data is borrowed and is not freed here.
 */
#include "src/game/slg/me/sme_engine.h"

#include "src/game/slg/me/sme_action.h"
#include "src/game/sys/g_dt.h"
#include "src/nr/nr_allocator.h"

namespace SME {

namespace {
struct SmeEngineWork {
    Engine* instance;
};
SmeEngineWork g_engine_work{};
}  // namespace

// The base frees nothing itself.
Engine::CameraBase::~CameraBase() = default;

int Engine::Timeline::IncIndex() {
    ++idx;
    next_idx = idx + 1;
    local_time = 0.0f;
    return idx;
}

// Staying on the same index keeps local_time running; a real change restarts it, while total_time
// goes on.
int Engine::Timeline::SetIndex(int i) {
    if (i == idx || i < 0) return idx;
    idx = i;
    next_idx = i + 1;
    local_time = 0.0f;
    return i;
}

void Engine::Timeline::AddTime(float dt) {
    // Written so that NaN is refused along with negative steps.
    if (!(dt >= 0.0f)) return;
    total_time += dt;
    local_time += dt;
}

void* Engine::operator new(std::size_t size) { return NR::ZuMallocAlloc::allocate(size); }
void Engine::operator delete(void* p) { NR::ZuMallocAlloc::deallocate(p); }

Engine::Engine(ExecData* d) : p_data(d), timeline(0, 0.0f, 0.0f) {
    if (d) {
        d->Init(d->ev_no, 0);
        ap_effect.Reset(Effect::Create(d->ev_no));
    }
    ap_cam.Reset(CameraBase::Create());
    if (ap_cam) ap_cam->Init();
}

Engine::~Engine() {
    // Quit needs the camera alive, so it runs before the Reset calls.
    if (ap_cam) ap_cam->Quit();
    if (g_engine_work.instance == this) g_engine_work.instance = nullptr;
    ap_effect.Reset();
    ap_cam.Reset();
}

bool Engine::Create(ExecData* d) {
    if (g_engine_work.instance) return false;
    g_engine_work.instance = new Engine(d);
    return g_engine_work.instance != nullptr;
}

bool Engine::Destroy() {
    delete this;
    return true;
}

Engine* Engine::GetInstance() { return g_engine_work.instance; }

int Engine::TimelineCount() const { return static_cast<int>(p_data->timeline_data.size()); }

bool Engine::Exec() {
    if (!p_data || timeline.idx < 0 || timeline.idx >= TimelineCount()) return false;
    for (;;) {
        bool running = false;
        // Every unfinished container gets its step, even after one has reported running.
        for (ActionContainer* c : p_data->timeline_data[timeline.idx].containers)
            if (c && !c->IsEnd() && c->Exec(timeline.local_time, timeline.total_time)) running = true;
        if (ap_cam) ap_cam->Run(timeline.local_time, timeline.total_time);
        if (ap_effect) ap_effect->Run();
        if (running) break;
        // With nothing left running the next timeline starts in this same frame, at local time 0,
        // so empty timelines cost no frame.
        timeline.SetIndex(timeline.next_idx);
        if (timeline.idx < 0 || timeline.idx >= TimelineCount()) return false;
    }
    timeline.AddTime(gGetDT());
    return true;
}

bool Engine::Cancel() {
    // Only while a timeline plays; outside that there is nothing to cut.
    if (!p_data || timeline.idx < 0 || timeline.idx >= TimelineCount()) return false;
    HeapVector<ActionContainer*>& cs = p_data->timeline_data[timeline.idx].containers;
    // All are asked before any is cut, so a refusal leaves the timeline untouched.
    for (ActionContainer* c : cs)
        if (c && !c->IsEnd() && !c->IsCancelable()) return false;
    bool all = true;
    for (ActionContainer* c : cs)
        if (c && !c->IsEnd() && !c->Cancel()) all = false;
    return all;
}

}  // namespace SME
