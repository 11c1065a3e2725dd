// Basic script instructions for attachment, frames, looking and drawing:
// instances or their children hung on a character's bone, null, position or
// matrix and taken off again, children's frames moved under or out of the
// instance's frame, battle characters looking at the spell, drawing from a
// character's own drawing, and the forced depth test.
#pragma once

struct EfctHeader;

int EfctBasicInstChildFrameSetParent(EfctHeader* thisEfct);      // 13
int EfctBasicInstChildFrameRemoveParent(EfctHeader* thisEfct);   // 14
int EfctBasicInstLookChara(EfctHeader* thisEfct);                // 40
int EfctBasicInstLookCharaEnd(EfctHeader* thisEfct);             // 41
int EfctBasicInstLookAllTarget(EfctHeader* thisEfct);            // 42
int EfctBasicInstLookAllTargetEnd(EfctHeader* thisEfct);         // 43
int EfctBasicInstAttachCharaBone(EfctHeader* thisEfct);          // 44
int EfctBasicInstAttachCharaNull(EfctHeader* thisEfct);          // 45
int EfctBasicInstDetachCharaBone(EfctHeader* thisEfct);          // 46
int EfctBasicInstAttachChildCharaBone(EfctHeader* thisEfct);     // 47
int EfctBasicInstAttachChildCharaNull(EfctHeader* thisEfct);     // 48
int EfctBasicInstDetachChildCharaBone(EfctHeader* thisEfct);     // 49
int EfctBasicInstAttachCharaPos(EfctHeader* thisEfct);           // 57
int EfctBasicInstAttachChildCharaPos(EfctHeader* thisEfct);      // 58
int EfctBasicInstSetCharaPreRender(EfctHeader* thisEfct);        // 81
int EfctBasicInstSetCharaPostRender(EfctHeader* thisEfct);       // 82
int EfctBasicInstChildSetCharaPreRender(EfctHeader* thisEfct);   // 83
int EfctBasicInstChildSetCharaPostRender(EfctHeader* thisEfct);  // 84
int EfctBasicInstSetDepthTestModeFlg(EfctHeader* thisEfct);      // 85
int EfctBasicInstAllSetDepthTestModeFlg(EfctHeader* thisEfct);   // 86
int EfctBasicInstAttachCharaBonePos(EfctHeader* thisEfct);       // 122
int EfctBasicInstAttachCharaNullPos(EfctHeader* thisEfct);       // 123
int EfctBasicInstAttachChildCharaBonePos(EfctHeader* thisEfct);  // 124
int EfctBasicInstAttachChildCharaNullPos(EfctHeader* thisEfct);  // 125
int EfctBasicInstAttachCharaMat(EfctHeader* thisEfct);           // 126
int EfctBasicInstAttachChildCharaMat(EfctHeader* thisEfct);      // 127
