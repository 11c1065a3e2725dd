// Cloth of scene characters: skirts, capes, sashes and hair as grids of
// particles hung on bone chains, joined by springs, pushed out of collision
// shapes on bones, and turned back into bone rotations every frame.
//
// The parameter block is an entry of the character's data, used in place:
// every count and offset in it is checked against the entry's size before
// set-up reads it. Lengths in it are ten times the simulation's units.
#pragma once
#include "src/map3d/m3_sc.h"

enum { CS_SUCCESS = 0, CS_ERROR = 1 };

enum { CS_CLOTH_MAX = 32 };
enum { CS_OBJ_PARTICLE_MAX = 256 };  // springs name particles by a byte

enum { CS_OBJTYPE_OPEN = 0, CS_OBJTYPE_CLOSE = 1 };
enum { CS_POS_FREE = 0, CS_POS_LOCK = 1, CS_POS_LOCK2 = 2 };
enum { CS_SPRING_STRUCT = 0, CS_SPRING_SHARE = 1, CS_SPRING_FLEX = 2 };
enum { CS_SPRING_NONE = 0, CS_SPRING_A = 1, CS_SPRING_B = 2, CS_SPRING_AB = 3 };
enum { CS_COLID_SPHERE = 0, CS_COLID_CYLINDER = 1, CS_COLID_POLYGON = 2 };
enum { CS_CALC_OFF = 0, CS_CALC_ON = 1, CS_CALC_ALWAYS = 2 };
enum { CS_COORD_WORLD, CS_COORD_WORLD_ROT, CS_COORD_LOCAL, CS_COORD_LOCAL_WIND, CS_COORD_LOCAL_SK, CS_COORD_MAX };
enum { CS_CALC_OBJ_ON = 0, CS_CALC_OBJ_OFF = 1, CS_CALC_OBJ_PART = 2, CS_CALC_OBJ_PART2 = 3 };
enum { CS_GROUND_NONE, CS_GROUND_SCENE, CS_GROUND_CHARA, CS_GROUND_CHARA_LOCAL, CS_GROUND_AUTO };
enum : u8 { CS_FLAG_STABLE = 1, CS_FLAG_DISABLE_STABLE = 4 };

// Particle entry bits.
enum : u16 { CL_POS_BONE_MASK = 0x0FFF, CL_POS_NO_BONE = 0x0FFF, CL_POS_LOCK2 = 0x8000 };

// ---- stored parameter block (little-endian, read in place) ----

struct CL_HEAD {
    s16 nObject;
    s16 nCollision;
};
static_assert(sizeof(CL_HEAD) == 4);

struct CL_OBJHEAD {
    s16 u;          // columns (bone chains)
    s16 v;          // rows (particles per chain)
    s16 type;
    u16 col_flag;
    u16 init_flag;
};
static_assert(sizeof(CL_OBJHEAD) == 10);

struct CL_OBJPARM {
    float int_rate;
    float g_y;
    float pad0;
    float wind_x, wind_y, wind_z;
    float sp_damping;
    float vi_damping;
    float structK, shearK, flexK;
    float mass;
    float air_regist;
    float k_roughness;
    float lose;
};
static_assert(sizeof(CL_OBJPARM) == 60);

struct CL_COL {
    s16 type;
    s16 sk;
    float trans_x, trans_y, trans_z;
    float rot_x, rot_y, rot_z;
    float r_up, r_down, height;
};
static_assert(sizeof(CL_COL) == 40);

struct CL_CTRL {
    s16 sk;
    s16 pad;
    float trans_x, trans_y, trans_z;
};
static_assert(sizeof(CL_CTRL) == 16);

// ---- run-time works (in one block per character) ----

struct CS_OBJ_POS {
    zuFVec nowpos;
    zuFVec prepos;
    zuFVec nowvel;
    zuFVec prevel;
    zuFVec localpos;   // relative to the root bone at set-up; w = bone segment length
    zuFVec normal;
    zuFVec FSpring;
    zuSkelton* pSk;
    u16 number;
    s8 lock;
    s8 alloc;          // 1: the bone was created for the chain's end
};

struct CS_SPRING {
    float rest;
    u8 num1;
    u8 num2;
    u8 type;
    u8 move_type;
};

struct CS_INT {
    zuFVec pos;        // control point offset from its bone
    zuSkelton* pSk;
    int num;           // nonzero: the column has a control point
};

struct CS_SPHERE_DATA {
    float fUpRadious;
    float fDwRadious;
    float fHeight;
    float fHeight1;
    float fHeight2;
    float fSlope;
    float fSep;
};

struct CS_COLID {
    zuFVec nowCenter;
    zuFVec preCenter;
    zuFVec rot;
    zuSkelton* pColSk;
    CS_SPHERE_DATA* pinfo;
    u16 type;
    u16 skId;
};

struct CS_OBJ {
    zuFVec gravity;
    zuFVec wind;       // own wind, magnitude in w
    CS_OBJ_POS* pObjPos;
    CS_SPRING* pSpring;
    CS_INT* pInt;
    s16 num_u;
    s16 num_v;
    s16 num_uv;
    s16 nSpring;
    s16 objtype;
    u16 colflag;
    u16 Initflag;
    u16 flag;
    float sp_damping;
    float vi_damping;
    float structK;
    float shearK;
    float flexK;
    float mass;
    float air_regist;
    float k_roughness;
    float lose;
    float m_int;
};

struct CS_CLOTH {
    zuFVec prepos;     // root position and facing at the last step
    zuFVec prevec;
    s16 nObj;
    s16 nColid;
    CS_OBJ* pObj;      // also the start of the work's block
    CS_COLID* pColid;
    zuSkelton* pSktop;
    int sk_num;        // bones of the skeleton at set-up
    const void* data;
    u32 data_size;
    SubCharacter* scp;
    zuSkelton* heel_l;
    zuSkelton* heel_r;
    float rot_y;
    float ground_height;
    float ground_y;
    float anime_speed;
    u32 calc_obj;
    s8 calc_mode;
    s8 calc_coord;
    s8 calc_obj_type;
    s8 ground_mode;
    u8 flag;
};

struct CS_WORK {
    CS_CLOTH cloth[CS_CLOTH_MAX];
    zuMat scmat0;
    zuMat wind_local_mat;
    zuMat uniMat;
    zuMat scmat;
    zuFVec wind;
    zuFVec wind_now;
    zuFVec wind_normal;
    zuFVec wind_work;
    float FrameRate;
    float deltat;
    float wind_theta;
    float wind_amp;
    float ground_height;
    u8* alloc_top;
    u8* alloc_ptr;
    int alloc_size;
    int alloc_count;
    s16 default_coord;
};

extern CS_WORK cs;

void gClothInit();
void gClothQuit();
int gClothAddCharacter(SubCharacter* scp, void* cloth_param);
int gClothDelCharacter(SubCharacter* scp);
void gClothSetModelParameter(CS_CLOTH* cl, int model_id);
void gClothSetCalcMode(SubCharacter* scp, int mode);
void gClothSetCalcCoord(SubCharacter* scp, int coord);
void gClothSetDefaultCalcCoord(int coord);
void gClothStabilize(SubCharacter* scp);
void gClothStabilizeEnable(SubCharacter* scp, int flag);
void gClothSelectCalcObject(SubCharacter* scp, int type);
void gClothSetCalcObject(SubCharacter* scp, u_int flag);
void gClothSetAnimeSpeed(SubCharacter* scp, float speed);
void gClothSetGroundMode(SubCharacter* scp, int mode);
int gClothGetGroundMode(SubCharacter* scp);
void gClothSetGroundHeight(SubCharacter* scp, float y);
void gClothSetLocalGroundHeight(SubCharacter* scp, float y);
void gClothSetSceneGroundHeight(float y);
void gClothSetWind(float dir, float speed);
void gClothSetWindVector(zuFVec* wind);
void gClothExec();
void gClothDebug();
void gClothWindSwing();

// Springs reserved for an object of u columns and v rows.
int cs_nSpring(int u, int v, int type);
// Bytes the parameter block occupies, or 0 when its counts or layout do not
// fit in `size` bytes or name more than a character's cloth can hold.
u32 cs_CheckParam(const void* cloth_param, u32 size);

// The quaternion turning unit vector a onto unit vector b, and the matrix of
// a quaternion.
void zuQuatFromVector(zuQuat* q, const zuFVec* a, const zuFVec* b);
void zuQuatToMat(zuMat* m, const zuQuat* q);
