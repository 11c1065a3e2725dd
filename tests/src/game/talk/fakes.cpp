/*
 * Answers the pad, sound, settings and character lookups of the talk code through linker wraps,
 * without calling the real functions. Tests set the answers in the shared talk record, and sound
 * requests are counted or listed there for them to check.
 */
#include "talk_fixture.h"

TalkFakes talk;

extern "C" {
int __wrap__Z9gPadPushFii(int pad, int f) { return pad == 0 ? talk.push[f] : 0; }
int __wrap__Z10gPadPressFii(int pad, int f) { return pad == 0 ? talk.press[f] : 0; }
u16 __wrap__Z10gPadRepeati(int pad) { return pad == 0 ? talk.repeat : 0; }
void __wrap__Z12gSoundSECalli(int se) { talk.se.push_back(se); }
int __wrap__Z21gSoundStreamIsPlayingi(int) { return talk.playing; }
int __wrap__Z22gSoundStreamIsDelayingi(int) { return 0; }
int __wrap__Z29SlgSettingGetSoundVoiceVolumev() { return talk.voice_volume; }
int __wrap__Z25SlgSettingGetMessageSpeedv() { return talk.message_speed; }
// A character and face pair that is not in the map gives texture 0; the name lookup below gives -1
// for an unlisted character.
int __wrap__Z20SlgData_GetFaceTexIDii(int c, int f) {
    auto it = talk.faces.find({c, f});
    return it == talk.faces.end() ? 0 : it->second;
}
int __wrap__Z22SlgData_GetCharaNameIDi(int c) {
    auto it = talk.name_ids.find(c);
    return it == talk.name_ids.end() ? -1 : it->second;
}
void __wrap__Z19gSoundStreamStandbyii(int ch, int s) { talk.standby.emplace_back(ch, s); }
int __wrap__Z19gSoundStreamIsReadyi(int) { return talk.ready; }
void __wrap__Z17gSoundStreamStarti(int) { talk.starts++; }
void __wrap__Z16gSoundStreamStopi(int) { talk.stops++; }
void __wrap__Z23gSoundStreamFadeoutTimeif(int, float) { talk.fades++; }
}
