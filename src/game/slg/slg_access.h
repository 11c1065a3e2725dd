// Battle callbacks for effects: what the effect scripts ask of the battle.
#pragma once

struct SubCharacter;

void SlgAccess_SetMotion(SubCharacter* sc, int motion_type, int frame, int rideOn, int toNeutral);
