// The battle event engine: plays a loaded event timeline by timeline,
// stepping the event camera and the event effects alongside. One engine at a
// time, made by the event process after its units are bound.
#pragma once
#include "src/game/slg/me/sme_effect.h"
#include "src/game/slg/me/sme_exec_data.h"
#include "src/nr/nr_autoptr.h"

namespace SME {

class Engine {
public:
    // The event camera; held by the engine through an NR::AutoPtr, which runs
    // the virtual destructor and returns the block to the engine heap.
    class CameraBase {
    public:
        virtual ~CameraBase();
        // The event camera (a CameraController on the engine heap).
        static CameraBase* Create();
        virtual void Init() {}
        virtual void Run(float, float) {}
        virtual void Quit() {}
    };

    struct Timeline {
        int idx;
        int next_idx;
        float total_time;   // seconds since the engine started
        float local_time;   // seconds since timeline idx started
        Timeline(int idx_, float total_time_, float local_time_)
            : idx(idx_), next_idx(idx_ + 1), total_time(total_time_), local_time(local_time_) {}
        int IncIndex();
        int SetIndex(int i);
        void AddTime(float dt);
    };

    static bool Create(ExecData* d);
    bool Destroy();
    static Engine* GetInstance();

    // One frame; false when nothing (more) is to play.
    bool Exec();
    // Cuts the running actions of the current timeline short when all of
    // them allow it.
    bool Cancel();
    bool IsFinished() const { return p_data == nullptr; }

    ExecData* GetData() const { return p_data; }
    void SetData(ExecData* d) { p_data = d; }
    const Timeline& GetTimeline() const { return timeline; }
    CameraBase* GetCamera() const { return ap_cam.Get(); }
    Effect* GetEffect() const { return ap_effect.Get(); }

    ~Engine();
    static void* operator new(std::size_t size);
    static void operator delete(void* p);

private:
    explicit Engine(ExecData* d);
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;
    int TimelineCount() const;

    ExecData* p_data;
    Timeline timeline;
    NR::AutoPtr<CameraBase> ap_cam;
    NR::AutoPtr<Effect> ap_effect;
};

}  // namespace SME
