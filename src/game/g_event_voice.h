// Event voice lines and the event subtitle window: each speaker of an event
// has a list of voice streams in the event's voice table, and each page that
// speaker says in window 0 plays the next stream on stream channel 0.
#pragma once

// Reads the voice table of event `event_id` (nothing when it has none).
void gEventSetVoiceData(int event_id);
// The stream of `chara_id`'s next line, -1 when there is none.
int GetVoiceStreamID(int chara_id);
void PushVoiceStreamID(int chara_id);
void PopVoiceStreamID(int chara_id);

int gEventSubtitleInit(int n, int name_id);
int gEventSubtitleInitSetPage(int n, int name_id, int page);
int gEventSubtitleDraw();
void gEventSubtitleQuit();
int gEventSubtitleStreamIsReady();
int gEventSubtitleGetDrawPageNumber();
