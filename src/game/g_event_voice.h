// Event voice lines and the event subtitle window.
#pragma once

void gEventSetVoiceData(int event_id);
