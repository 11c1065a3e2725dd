// Name slots: the texts that the name-slot control codes insert into
// messages (the hero, the base ship, the army, party members, a free name).
// Each slot holds at most 19 codes ended by 0xFFFF; nothing written reads as
// an empty name.
#pragma once

enum {
    MSG_VALUE_SHU = 0,
    MSG_VALUE_FUNE = 1,
    MSG_VALUE_GUN = 2,
    MSG_VALUE_PREMEMBER1 = 3,
    MSG_VALUE_SUPPORT1 = 7,
    MSG_VALUE_GOWITH1 = 9,
    MSG_VALUE_PARTY1 = 13,
    MSG_VALUE_FREENAME = 17,
};

// Empties every slot (message layer start).
void gMessageNameInit();
void gMessageSetNamePlayer(const char* str, int type);
void gMessageSetNameBaseShip(const char* str, int type);
void gMessageSetNamePlayerForces(const char* str, int type);
void gMessageSetNamePartyMember(int party_no, int chara_id);
void gMessageSetNameChara(int chara_id);
void gMessageSetNamePartyMemberAll();
