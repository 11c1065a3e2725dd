// Basic script instructions for character effects.
#pragma once

// Handlers for the script instructions that start and end a character's shining, blurs and warps.
// The number beside each declaration is its instruction number, and an end directly follows its
// start, as 101 follows 100.
struct EfctHeader;

int EfctBasicInstStartCharaShining(EfctHeader* thisEfct);  // 100
int EfctBasicInstEndCharaShining(EfctHeader* thisEfct);  // 101
int EfctBasicInstStartCharaBlur1(EfctHeader* thisEfct);  // 120
int EfctBasicInstEndCharaBlur1(EfctHeader* thisEfct);  // 121
int EfctBasicInstStartCharaBlur2(EfctHeader* thisEfct);  // 174
int EfctBasicInstEndCharaBlur2(EfctHeader* thisEfct);  // 175
int EfctBasicInstStartCharaMagicianWarp(EfctHeader* thisEfct);  // 236
int EfctBasicInstEndCharaMagicianWarp(EfctHeader* thisEfct);  // 237
int EfctBasicInstStartCharaNinjaWarp(EfctHeader* thisEfct);  // 238
int EfctBasicInstEndCharaNinjaWarp(EfctHeader* thisEfct);  // 239
