// The earlier product's save image: the block the event timer is kept in.
#pragma once

void* GSavedataGetV4Data();
// The face texture of a character in the card menus' composite faces: the
// card layer keeps no such texture, so every answer is -1.
int gCharaGetFaceTexID(int chara_id, int face_id);
