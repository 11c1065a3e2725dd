// The smith of a town.
#pragma once

// One frame of a visit; 1 on the frame the visit has ended.
int SlgShop_SmithMain();
