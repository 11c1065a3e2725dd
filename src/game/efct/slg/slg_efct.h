// The battle's effect set-up.
#pragma once

void SlgEfctInit();
void SlgEfctClear();
