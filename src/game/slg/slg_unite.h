// Unite attacks.
#pragma once

void SlgUnite_SetUnitePointMax(int unite_id);
