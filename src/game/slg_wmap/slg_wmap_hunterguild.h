// The hunter guild of a town.
#pragma once

// 1 when the place's town offers the guild.
int SlgWmap_CheckHunterGuild(int place_id);
// One frame of a visit; 1 on the frame it has closed.
int SlgWmap_HunterGuildMain();
