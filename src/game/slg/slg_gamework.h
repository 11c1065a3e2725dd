// The battle game work.
#pragma once

int SlgGameWork_GetStageID();
