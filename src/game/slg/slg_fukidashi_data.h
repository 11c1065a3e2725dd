// Balloon data: the records of the balloon lines and icons.
#pragma once

// The first two fields of a balloon data record.
struct SlgFukidashiInfo {
    short tex_id;
    short msg_id;
};

// The record of talk type `type` for a speaking character (none yet).
SlgFukidashiInfo* SlgFukidashiData_GetInfo(int type, int chara_id, int love_chara, int love_point);
