// A monster swallowing its victims and spitting them out again.
#pragma once

struct SubCharacter;

// The victim (and its unit's mount) drawn from its root into the
// swallower's skeleton node 2.
void EfctKZRAStartSwallow(SubCharacter* kzraSC, SubCharacter* targetSC, float time);
// The victim thrown from the spitter's null 53 to the world origin.
void EfctKZRAStartSpit(SubCharacter* kzraSC, SubCharacter* targetSC, int ecdID, int targetNo, float time);
