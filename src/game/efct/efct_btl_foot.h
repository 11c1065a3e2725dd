// The battle characters' foot dust.
#pragma once

// Advances and draws the foot dust; once a frame from the effect update and
// draw while the battle footprints are on.
void EfctBtlFootWorkupdate(float time);
void EfctBtlFootWorkRender();
