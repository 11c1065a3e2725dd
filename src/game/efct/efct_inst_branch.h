// Basic script instructions for frame waits, the go-next handshake, forward
// branches, random flags and random children, and the waits on nulls and on
// the whole subtree's scripts.
#pragma once

struct EfctHeader;

int EfctBasicInstWaitFrame(EfctHeader* thisEfct);               // 119
int EfctBasicInstWaitNullDist(EfctHeader* thisEfct);            // 155
int EfctBasicInstWaitGoNextFlgOn(EfctHeader* thisEfct);         // 195
int EfctBasicInstWaitChildGoNextFlgOn(EfctHeader* thisEfct);    // 200
int EfctBasicInstJumpBrunchTarget(EfctHeader* thisEfct);        // 218
int EfctBasicInstBrunchTarget(EfctHeader* thisEfct);            // 219: the marker, no action
int EfctBasicInstSetFlagRandom(EfctHeader* thisEfct);           // 220
int EfctBasicInstSetRandomChildInst(EfctHeader* thisEfct);      // 231
int EfctBasicInstSetGoNextFlg(EfctHeader* thisEfct);            // 232
int EfctBasicInstSetChildGoNextFlgOff(EfctHeader* thisEfct);    // 233
int EfctBasicInstWaitGoNextFlgOff(EfctHeader* thisEfct);        // 234
int EfctBasicInstWaitChildGoNextFlgOff(EfctHeader* thisEfct);   // 235
int EfctBasicInstWaitAllChildInstEnd(EfctHeader* thisEfct);     // 242
