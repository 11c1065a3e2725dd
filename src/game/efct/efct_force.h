// Force fields acting on the particles of a particle work.
#pragma once
#include "zu/zu_types.h"

struct EfctFrame;
struct EfctInitData;
struct EfctParticleWork;
struct EfctForceFieldWork;

EfctForceFieldWork* EfctFFWorkCreateFromData(EfctInitData** table, EfctFrame* frame);
void EfctFFWorkDestroy(EfctForceFieldWork* work);
void EfctForceGetParticles(EfctForceFieldWork* ffWork, EfctParticleWork* work, float dt);
void EfctForceGetLocalParticles(EfctForceFieldWork* ffWork, EfctParticleWork* work, float dt);
