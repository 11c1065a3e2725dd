// The earlier product's save points: for each point number of its save
// image (0 to 196), the message naming it, its kind, the map and the room,
// and the player's position there (an archive of the data files).
#pragma once
#include "zu/zu_types.h"
#include "zu/zu_vector.h"

constexpr int G_SAVE_POINT_NUM = 197;
constexpr u_int G_SAVE_POINT_POSITION_ARCHIVE_NO = 57831;

struct GSavePointData_ {
    int msg_id;
    int type;       // 0 points 0 to 95, 1 points 96 to 195, 2 point 196
    int map_id;
    int room_index;
};
static_assert(sizeof(GSavePointData_) == 16);

// -1 (the map: 0) for a point outside 0 to 196.
int GSavePointGetMsgID(int point_no_);
int GSavePointGetType(int point_no_);
int GSavePointGetMapID(int point_no_);
int GSavePointGetRoomIndex(int point_no_);
// The point's entry of the position archive; null when that archive is not
// loaded, holds fewer than 197 positions, or the point is out of range.
zuFVec* GSavePointGetPlayerPosition(int point_no_);
