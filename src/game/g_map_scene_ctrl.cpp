// Queries and switches on a map scene: model slots, event groups, event and
// placed objects, fade models, sky rotation, the event camera script and the
// map name. Each gMapScene form applies to the current scene and answers its
// default without one. Slots outside 0 to 18 and event groups outside 0 to
// 99 come from scripts and effects: they are refused like an empty slot.
#include <cfloat>
#include <cstdio>

#include "src/game/g_font.h"
#include "src/game/g_map_effect.h"
#include "src/game/g_map_scene.h"
#include "src/game/g_map_table.h"
#include "src/game/sys/g_graphics.h"
#include "src/game/sys/g_task.h"

namespace {

constexpr int DISP_COMMENT_GROUP = 2;
constexpr int DISP_COMMENT_LEVEL = 0;

// One work area for the map name, set up afresh on each draw.
GFontWork s_CommentFont;

// Looked up on each call because map changes and deletions replace or clear the pointer; do not
// keep it across frames.
MapSceneObject* current() { return gMapSceneGetWork()->pCurrentScene; }

bool valid_slot(int type) { return type >= 0 && type < MAP_SCENE_MODEL_SLOT_NUM; }
bool valid_group(int index) { return index >= 0 && index < MAP_SCENE_EVENT_GROUP_NUM; }

const GroupInfo* group_info(const MapSceneObject* s) { return static_cast<const GroupInfo*>(s->m_pGroupData); }

// Part groups named by the map's data are held to the model's own groups.
bool has_group(SubCharacter* sc, int group) {
    // Map data can name a group the model lacks; this check keeps such an index away from the draw
    // flag calls and reports it.
    if (group >= 0 && group < ModelNGroups(SCModelAdr(sc))) return true;
    std::fprintf(stderr, "gMapScene: model of priority 0x%x has no part group %d\n", sc->priority, group);
    return false;
}

void set_group(SubCharacter* sc, int group, int flag) {
    if (has_group(sc, group)) ModelWorkSetGroupDrawFlag(SCModelWorkAdr(sc), group, flag);
}

int get_group(SubCharacter* sc, int group) {
    // A group the model does not have reads as hidden.
    return has_group(sc, group) ? ModelWorkGroupDrawFlag(SCModelWorkAdr(sc), group) : 0;
}

// The part group of the map model that shows an event group, -1 none.
int event_part_group(const MapSceneObject* s, int index) {
    const GroupInfo* g = group_info(s);
    // A missing table and an index outside 0 to 99 give the same -1 as an event group without a
    // part, so callers need a single test.
    if (!g || !valid_group(index)) return -1;
    return g->event_group_table[index];
}

}  // namespace

// ---- model slots

void MapSceneObject::SetDisplayFlag(int type, bool flag) {
    if (!valid_slot(type) || !m_ptblSubCharacter[type]) return;
    SubCharacter* sc = m_ptblSubCharacter[type];
    if (type == 0) {
        const GroupInfo* g = group_info(this);
        // The map model also carries the event groups as parts, so only the part with the map
        // proper is switched. Without group data that is part 0.
        set_group(sc, g ? g->model_group_index : 0, flag);
    } else if (type <= 6 || type >= 13) {
        // The other models are switched through their part 0; slots 7 to 12 are left alone.
        set_group(sc, 0, flag);
    }
}

bool MapSceneObject::GetDisplayFlag(int type) const {
    if (type < 0 || type >= 14 || !m_ptblSubCharacter[type]) return false;
    SubCharacter* sc = m_ptblSubCharacter[type];
    if (type == 0) {
        const GroupInfo* g = group_info(this);
        // Reads the same part that SetDisplayFlag switches, so the two agree for the map model.
        return get_group(sc, g ? g->model_group_index : 0) != 0;
    }
    if (type <= 6 || type == 13) return get_group(sc, 0) != 0;
    return false;
}

SubCharacter* gMapSceneGetSubCharacter(int sc_type) {
    MapSceneObject* s = current();
    return s && valid_slot(sc_type) ? s->m_ptblSubCharacter[sc_type] : nullptr;
}

void gMapSceneSetDisplayFlag(int type, int flag) {
    if (MapSceneObject* s = current()) s->SetDisplayFlag(type, flag != 0);
}

int gMapSceneGetDisplayFlag(int type) {
    MapSceneObject* s = current();
    return s ? s->GetDisplayFlag(type) : 0;
}

// ---- event groups

int MapSceneObject::GetEventGroupNum() const {
    const GroupInfo* g = group_info(this);
    return g ? g->event_group_num : 0;
}

// Shows or hides an event group's part together with the effects tied to that group. An event
// group without a part stops early and leaves its effects unchanged; a missing map model skips
// only the part.
void MapSceneObject::SetEventGroupFlag(int index, bool flag) {
    const int part = event_part_group(this, index);
    if (part == -1) return;
    if (m_ptblSubCharacter[0]) set_group(m_ptblSubCharacter[0], part, flag);
    gMapEffectDispChangeByMapEventGroup(index, flag);
}

// Gives 1 or 0 for shown or hidden and -1 when there is no part or no map model, so test for -1
// before using the result as a truth value.
int MapSceneObject::GetEventGroupFlag(int index) {
    const int part = event_part_group(this, index);
    if (part == -1 || !m_ptblSubCharacter[0]) return -1;
    return get_group(m_ptblSubCharacter[0], part);
}

unsigned int MapSceneObject::GetEventGroupTexID(int index) {
    const int part = event_part_group(this, index);
    if (part == -1 || !m_ptblSubCharacter[0]) return 0;
    return ModelGetGroupTexture(SCModelAdr(m_ptblSubCharacter[0]), part);
}

// Puts the event groups back to the state stored in the map data. It needs the group table, the
// flags and the map model, and does nothing if one is missing. Effects are not switched here,
// unlike in SetEventGroupFlag.
void MapSceneObject::SetEvengGroupFlagDefault() {
    const GroupInfo* g = group_info(this);
    const EventGroupDefaultFlags* d = static_cast<const EventGroupDefaultFlags*>(m_pEventGroupFlag);
    if (!g || !d || !m_ptblSubCharacter[0]) return;
    for (int i = 0; i < MAP_SCENE_EVENT_GROUP_NUM; i++) {
        // Skipped here because has_group would otherwise report each unused entry as an error.
        if (g->event_group_table[i] == -1) continue;
        // Event group 70, for example, is bit 6 of word 1: 70 / 64 = 1 and 70 % 64 = 6.
        const int on = static_cast<int>((d->bitflag[i / 64] >> (i % 64)) & 1);
        set_group(m_ptblSubCharacter[0], g->event_group_table[i], on);
    }
}

int gMapSceneGetEventGroupNum() {
    MapSceneObject* s = current();
    return s ? s->GetEventGroupNum() : 0;
}

void gMapSceneSetEventGroupFlag(int index, int true_or_false) {
    if (MapSceneObject* s = current()) s->SetEventGroupFlag(index, true_or_false != 0);
}

int gMapSceneGetEventGroupFlag(int index) {
    MapSceneObject* s = current();
    // Without a scene the answer is 0, not the -1 that stands for a group without a part.
    return s ? s->GetEventGroupFlag(index) : 0;
}

unsigned int gMapSceneGetEventGroupTexID(int index) {
    MapSceneObject* s = current();
    return s ? s->GetEventGroupTexID(index) : 0;
}

void gMapSceneSetEventGroupFlagDefault() {
    if (MapSceneObject* s = current()) s->SetEvengGroupFlagDefault();
}

// ---- event objects and placed objects

void MapSceneObject::SetEventObjectFlag(bool flag) {
    // Switches the display only; the objects stay in the list and can be shown again.
    for (SubCharacter* sc : m_listModelSC) SCDisplaySwitch(sc, flag);
}

// Finds the listed object nearest to pos, or null when the list is empty. On equal distances the
// earlier one in the list wins, and hidden objects are considered too.
SubCharacter* MapSceneObject::GetAutoSemiTransSubCharacter(zuFVec* pos) {
    SubCharacter* best = nullptr;
    float best_d = 0.0f;
    for (SubCharacter* sc : m_listAutoSemiTransSubCharacter) {
        const float dx = sc->pos.x - pos->x, dy = sc->pos.y - pos->y, dz = sc->pos.z - pos->z;
        // Squared distance is enough for comparing and saves the root: offsets 3, 4 and 0 give 25.
        const float d = dx * dx + dy * dy + dz * dz;
        if (!best || d < best_d) {
            best = sc;
            best_d = d;
        }
    }
    return best;
}

void MapSceneObject::SetAutoSemiTransSubCharacterDisplayFlag(int flag) {
    for (SubCharacter* sc : m_listAutoSemiTransSubCharacter) SCDisplaySwitch(sc, flag);
}

void gMapSceneSetEventObjectFlag(int true_or_false) {
    if (MapSceneObject* s = current()) s->SetEventObjectFlag(true_or_false != 0);
}

SubCharacter* gMapSceneGetAutoSemiTransSubCharacter(zuFVec* pos) {
    MapSceneObject* s = current();
    return s ? s->GetAutoSemiTransSubCharacter(pos) : nullptr;
}

void gMapSceneSetAutoSemiTransSubCharacterDisplayFlag(int flag) {
    if (MapSceneObject* s = current()) s->SetAutoSemiTransSubCharacterDisplayFlag(flag);
}

// ---- fade models

void MapSceneObject::SetFadeAttribute(int attr_type, bool disp, float time) {
    // Types count from 1: type 1 is entry 0, which Update applies to the model in slot 14, and
    // type 5 reaches slot 18.
    if (attr_type < 1 || attr_type > MAP_SCENE_FADE_NUM) return;
    // Only direction and speed are set; alpha stays where it is, so a fade can be reversed midway
    // without a jump. Update moves it only while m_bFadeControl is set.
    MapSceneFadeInfo& f = m_AttrFadeInfo[attr_type - 1];
    f.up = disp;
    // No time left: the fade reaches its end on the next update.
    const float rate = time > 0.0f ? 1.0f / time : FLT_MAX;
    // The time covers the full range from 0 to 1: 2 seconds give 0.5 per second, so a fade
    // starting at alpha 0.5 ends after 1 second.
    f.velo = disp ? rate : -rate;
}

void gMapSceneFadeAttributeModel(int attr_type, int disp, float time) {
    if (MapSceneObject* s = current()) s->SetFadeAttribute(attr_type, disp != 0, time);
}

// ---- sky rotation and scripts

float gMapSceneGetSkyModelRotateSpeed(int index) {
    MapSceneObject* s = current();
    return s && valid_slot(index) ? s->m_ftblSkyModelRotateSpeed[index] : 0.0f;
}

void gMapSceneSetSkyModelRotateSpeed(int index, float speed) {
    MapSceneObject* s = current();
    // The value is minutes per turn, not an angular speed: halving it doubles the rate, 0 stops
    // the model and a negative value turns it the other way.
    if (s && valid_slot(index)) s->m_ftblSkyModelRotateSpeed[index] = speed;
}

void* gMapSceneGetEventCameraData() {
    MapSceneObject* s = current();
    return s ? s->m_pEventCameraData : nullptr;
}

// ---- map name

void gMapSceneDispComment(int x, int y) {
    // Both coordinates travel inside the pointer value, so there is no memory to own or free: x 10
    // and y 20 become 0x000A0014.
    const intptr_t data = static_cast<intptr_t>((static_cast<u32>(x) << 16) + static_cast<u32>(y));
    // Nothing is printed here; the task calls callback_display_comment, which looks up the map
    // current at that time.
    gTaskAdd1(DISP_COMMENT_GROUP, DISP_COMMENT_LEVEL, callback_display_comment, reinterpret_cast<void*>(data));
}

int callback_display_comment(void* data) {
    const int id = gMapSceneGetCurrentMapID();
    // Covers -1, the value for no known map, as well as 0; neither has its name printed.
    if (id < 1) return 1;
    const u32 v = static_cast<u32>(reinterpret_cast<uintptr_t>(data));
    // The cast to a signed type makes the shift keep the sign: a top half of 0xFFFB comes back as
    // -5, not 65531.
    const int x = static_cast<s32>(v) >> 16;
    const int y = static_cast<int>(v & 0xFF);
    GFontWorkInit(&s_CommentFont, (x + gGraphicDrawX0()) * 16, (y + gGraphicDrawY0()) * 16);
    GFontSetColor(&s_CommentFont, 128, 128, 128, 128);
    GFontSetFlag(&s_CommentFont, 1, 1);
    GFontSetScale(&s_CommentFont, 1.0f, 1.0f);
    // The name is passed as an argument, not as the format, so a percent sign in it prints as it
    // stands.
    GFontPrint(&s_CommentFont, "%s", gMapGetSceneComment(id));
    return 1;
}
