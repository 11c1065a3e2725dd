// The unite-attack effect type: the magic control of a unite attack.
#pragma once

struct EfctHeader;

// The unite attack's part of the second initialisation of its magic control.
void EfctUniteAttack2ndInit(EfctHeader* header);
// The hit radius of a character of side 0 (sources) or 1 (targets), added to
// the range of the magic control's hit test.
float EfctUniteGetAtariRadius(EfctHeader* work, int side, int unitNo);
