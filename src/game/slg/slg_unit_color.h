// Unit colour highlight. Not built yet: the update does nothing.
#pragma once

void SlgUnit_UpdateUnitColor();
