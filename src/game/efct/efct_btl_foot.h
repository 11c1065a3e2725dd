// The battle characters' foot dust. Nothing fills the battle's foot-dust
// table, so no character has an entry: the switch, the update and the draw
// find nothing to do.
#pragma once

struct SubCharacter;

// Advances and draws the foot dust; once a frame from the effect update and
// draw while the battle footprints are on.
void EfctBtlFootWorkupdate(float time);
void EfctBtlFootWorkRender();
// Stops (0) or resumes the foot dust of a character with an entry.
void EfctBtlFootWorkEmitSwitch(SubCharacter* scp, int on);
