// The event camera: moves the battle camera's manual view from a start
// setting to a destination over a given time along one of four curves,
// optionally smoothed, once per timeline pass of the engine.
#pragma once
#include "src/game/slg/me/sme_engine.h"
#include "zu/zu_vector.h"

enum SLG_ME_CAMERA_PARAM_ID {
    SLG_ME_CAMERA_PARAM_START = 0,
    SLG_ME_CAMERA_PARAM_END = 1,
    SLG_ME_CAMERA_PARAM_CURRENT = 2,
    SLG_ME_CAMERA_PARAM_NUM = 3,
};
enum SLG_ME_CAMERA_INTER_TYPE {
    SLG_ME_CAMERA_INTER_NONE = 0,
    SLG_ME_CAMERA_INTER_LINEAR = 1,
    SLG_ME_CAMERA_INTER_PARABOLA = 2,
    SLG_ME_CAMERA_INTER_WAVE = 3,
};
enum SLG_ME_CAMERA_DESTINATION_TYPE {
    SLG_ME_CAMERA_DESTINATION_POSITION = 0,
    SLG_ME_CAMERA_DESTINATION_GRID = 1,
    SLG_ME_CAMERA_DESTINATION_UNIT = 2,
};

namespace SME {

class CameraController : public Engine::CameraBase {
public:
    // Bits of CameraData_::flag: the parameters set since the last copy.
    enum {
        FLAG_POS = 1,
        FLAG_Y_OFFSET = 2,
        FLAG_PITCH = 4,
        FLAG_YAW = 8,
        FLAG_DISTANCE = 16,
    };
    struct CameraData_ {
        zuFVec pos;       // look-at point, world coordinates
        float distance;
        float pitch;      // radians
        float yaw;        // radians
        float y_offset;   // subtracted from the look-at height
        int flag;
    };

    ~CameraController() override = default;
    void Init() override;
    void Run(float local_time_, float total_time_) override;
    void Quit() override;

    // The old destination becomes the start of the next move.
    void CopyParameter();
    void SetDestinationPosition(const zuFVec* pos_);
    void SetDestinationUnit(int unit_);
    void SetDistance(float v);
    void SetPitch(float v);
    void SetYaw(float v);
    void SetYOffset(float v);
    bool SetTotalTime(float t);
    void SetInterpolationType(int type_) { interpolation_type = type_; }
    void SmoothFlag(int on) { smooth_flag = on != 0; }
    void UpdateFlag(int v) { update_flag = v > 0; }
    bool UpdateFlag() const { return update_flag; }
    void SetElapseTime(float e) { elapse_time = e < total_time ? e : total_time; }
    const CameraData_& Param(int id) const { return cam[id]; }

    CameraData_ cam[SLG_ME_CAMERA_PARAM_NUM]{};
    float start_time = 0.0f;
    float total_time = 0.0f;
    float elapse_time = 0.0f;
    int interpolation_type = SLG_ME_CAMERA_INTER_LINEAR;
    int destination_type = SLG_ME_CAMERA_DESTINATION_POSITION;
    int unit_index = 0;
    bool update_flag = false;
    bool smooth_flag = false;
    bool smooth_init_flag = true;
    bool total_time_flag = true;
};

// The angle between a and b at t along the shorter way, in (-pi, pi].
float InterpolateRotation(float a, float b, float t);

}  // namespace SME
