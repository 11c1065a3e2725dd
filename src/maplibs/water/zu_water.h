// Water surface renderers. zuWater adds the material to a Water height field
// and draws it through the GL layer as lit triangle strips; zuWaterVU1 draws
// it with the water VU1 program (the main processor uploads one constant
// block and streams rows of heights); zuSea replaces the wave step by a
// closed-form periodic sea whose opposite edges match.
//
// Placement: display point (u, v) with height h lies at world
// (v * d, h, u * d) + draw offset; world y points down.
#pragma once
#include "platform/pkt/libpkt.h"
#include "src/maplibs/water/water.h"

class zuWater : public Water {
public:
    using Vector4 = collision::Vector4;
    using Matrix4 = collision::Matrix4;

    enum BlendType { tBlend = 0, tAdd = 1, tSub = 2, numBlendType = 3 };

    Matrix4 m_matTextureBase;
    Vector4 m_vecColor{0.8f, 0.8f, 0.8f, 0.375f};
    Vector4 m_vecColorEnvMap;
    Vector4 m_vecAmbient{0.8f, 0.8f, 0.8f, 0.0f};
    Vector4 m_vecUV{0.0f, 0.0f, 1.0f, 1.0f};   // start u, start v, end u, end v
    int m_idTextureEnvMap = 0;
    int m_idTextureBase = 0;
    BlendType m_typeBlendBase = tBlend;
    BlendType m_typeBlendEnvMap = tAdd;
    bool m_bSimpleLight = false;
    bool m_bUseDestinationAlpha = false;

    static int s_timeClipped;
    static int s_timeDrawn;

    void SetUV(float start_u, float start_v, float end_u, float end_v) { m_vecUV = Vector4(start_u, start_v, end_u, end_v); }
    void GetUV(Vector4& uv) const { uv = m_vecUV; }
    void SetEnvMapTexture(int tex_id) { m_idTextureEnvMap = tex_id; }
    int GetEnvMapTexture() const { return m_idTextureEnvMap; }
    void SetBaseTexture(int tex_id) { m_idTextureBase = tex_id; }
    int GetBaseTexture() const { return m_idTextureBase; }
    void SetMaterialColor(const Vector4& c) { m_vecColor = c; }
    void GetMaterialColor(Vector4& c) const { c = m_vecColor; }
    void SetMaterialColorEnvMap(const Vector4& c) { m_vecColorEnvMap = c; }
    void GetMaterialColorEnvMap(Vector4& c) const { c = m_vecColorEnvMap; }
    void SetAmbient(const Vector4& c) { m_vecAmbient = c; }
    void GetAmbient(Vector4& c) const { c = m_vecAmbient; }
    void SetBlendType(BlendType t) { m_typeBlendBase = t; }
    BlendType GetBlendType() const { return m_typeBlendBase; }
    void SetBlendTypeEnvMap(BlendType t) { m_typeBlendEnvMap = t; }
    BlendType GetBlendTypeEnvMap() const { return m_typeBlendEnvMap; }
    void SetTextureOffsetBase(const Vector4& offset) { m_matTextureBase[3] = offset; }
    void SetTextureMatrixBase(const Matrix4& m) { m_matTextureBase = m; }
    void GetTextureMatrixBase(Matrix4& m) const { m = m_matTextureBase; }
    void SetUseDestinationAlphaFlag(bool flag) { m_bUseDestinationAlpha = flag; }
    bool GetUseDestinationAlphaFlag() const { return m_bUseDestinationAlpha; }

    static int GetClippedTime() { return s_timeClipped; }
    static int GetDrawnTime() { return s_timeDrawn; }
    static void ClearProfileInfo() { s_timeClipped = s_timeDrawn = 0; }

    void Draw() const override;
    // -1 when the box lies beyond one plane of the view volume; else 0x20
    // when it crosses the near side, 0 when not.
    int IsClipped() const;
    int IsClipped(const Matrix4& clip_mat) const;
    void GetBoundMinMax(Vector3& min, Vector3& max) const;
    // Recreates this surface with div times the points of src over the same
    // extent and src's material; heights are not carried over.
    bool DivideMesh(const zuWater* src, int div_num);

    // GS ALPHA of a blend type, with source or destination alpha.
    static u_long AlphaReg(BlendType type, bool destination_alpha);

protected:
    // Box corner k (0 to 7) of the surface.
    Vector3 BoundCorner(int k) const;
};

class zuWaterVU1 : public zuWater {
public:
    bool m_bDrawByVU1 = true;
    // The snapshot of a height array the rows are streamed from, or null.
    static float* s_pHeihtTable;

    zuWaterVU1() { m_vecColorEnvMap = Vector4(0, 0, 0, 0); }
    void SetFlagDrawVU1(bool flag) { m_bDrawByVU1 = flag; }
    bool GetFlagDrawVU1() const { return m_bDrawByVU1; }

    void Draw() const override;
    // Appends the surface to a caller's VIF1 scratchpad packet.
    void DrawSprPk(sceVif1Packet* pk) const;
    void InitPacketEnv() const;
    void InitPacketEnvSprPk(sceVif1Packet* pk) const;
    void MakeDrawPacket(int start_v, int end_v) const;
    void MakeDrawPacketSprPk(sceVif1Packet* pk, int start_v, int end_v) const;
    void CopyHeightTableToBuffer() const;
    static void ReleaseCopiedHeightTable();
    // Ends a frame's water drawing: normal blending back, snapshots freed
    // behind the VIF1 channel.
    static void RestoreContext();

protected:
    // The array the rows are streamed from.
    const float* StreamHeights() const;
};

class zuSea : public zuWaterVU1 {
public:
    float m_fTime = 0.0f;   // wave phase

    zuSea() {
        m_bSimpleLight = true;
        m_vecColorEnvMap = Vector4(0, 0, 0, 0);
    }
    bool Create(int step_u, int step_v, float step_distance);
    void Simulate(float dt) override;
    float CalcHeight(int u, int v, float time) const;
    void MergeEdge() {}
    // Copies the opposite display edges into the border rows and columns so
    // that normals at the edges see the periodic neighbours.
    void CopyLoopEdge();
    void Draw() const override;

private:
    using zuWaterVU1::Create;
};
