// The battle-map magic: the magic-control effect a rune is shown with, given
// the cells of the rune's area, the characters on them and the casters.
#pragma once

struct EfctHeader;
struct SubCharacter;

void EMCSlgAddGridAndTargetChara(EfctHeader* header, short grid_h, short grid_v, SubCharacter* sc, int reaction);
void EMCSlgAddSourceChara(EfctHeader* header, SubCharacter* sc, int reaction);
void EMCSlgSetTargetCenterGrid(EfctHeader* header, short grid_h, short grid_v);
void EMCSlg2ndInit(EfctHeader* header);
