// The radar: a full-screen flat map of the battle grid around the cursor,
// drawn through the GL-like layer while the 3D scene is paused. Cells are
// coloured by element attribute or terrain kind, the cursor blinks, units
// show their faces and HP gauges. The map turns with the battle camera's
// view direction and zooms with its mode. One static record; the radar task
// runs at battle task priority 8192.
#pragma once

constexpr int SLG_RADAR_TASK_PRIORITY = 0x2000;

struct SlgRadarWork {
    unsigned is_disp : 1;   // fully shown
    int state;              // 0 steady, 1 opening, 2 closing
    float past_time;        // seconds since the opening or closing began
    float rot_offset;       // radians; not used for drawing
    float cursor_rad;       // phase of the cursor blink
    float scale;            // 0..1 while opening and closing
    float x, y, offset_x, offset_y;
    float rect_size;        // side of a cell in screen units
    int grid_margin;        // gap between cells
    float scroll_target_x, scroll_target_y;   // map point under the cursor cell's centre
    float scroll_x, scroll_y;                 // map point at the screen centre
};

void SlgRadar_Init();
void SlgRadar_Quit();
int SlgRadar_Exec(void* data);
void SlgRadar_SetDisplayFlag(int true_or_false);
void SlgRadar_ForceDisplayFlag(int true_or_false);
// 1 while the radar is fully shown.
int SlgRadar_GetDisplayFlag();
void SlgRadar_SetScrollTarget(float target_x, float target_y);
// One picture of the map (the draw the task queues each frame).
int SlgRadar_Draw(void* data);
