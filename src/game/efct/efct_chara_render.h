// Draw hooks on scene characters: effect functions called right before or
// right after a character is drawn. The first hook of a character puts the
// hook callers in place of its own pre- and post-draw functions, which they
// call in turn; removing the last hook gives them back.
#pragma once

struct EfctHeader;
struct SubCharacter;

struct EfctBasicCharaRenderList {
    EfctBasicCharaRenderList* next;
    SubCharacter* scp;
    EfctHeader* work;                 // the hook's argument
    int (*func)(EfctHeader* work);
};

// One per hooked character, in its efct_work.
struct EfctBasicCharaRenderWork {
    EfctBasicCharaRenderList* preRenderList;    // newest first
    EfctBasicCharaRenderList* postRenderList;
    int flg;                                     // bit 0: model drawing closed around the hooks
    void (*preSetPreFunc)(SubCharacter* scp);   // the character's own draw functions
    void (*preSetPostFunc)(SubCharacter* scp);
    SubCharacter* scp;
    EfctBasicCharaRenderWork* next;              // every live work, so that handles can be checked
};

// The functions installed as a hooked character's pre- and post-draw
// functions.
void EfctBasicCharaPreRender(SubCharacter* scp);
void EfctBasicCharaPostRender(SubCharacter* scp);
// Forgets every render work: the engine heap they lived in starts empty.
void EfctBasicCharaRenderInit();
// Render works alive (hooked characters).
int EfctBasicCharaRenderWorkNums();
