// Effect control work. The frame draw's calls only, until the effect runtime is built.
#pragma once

void EfctControlWorkCreate();
void EfctControlWorkDestroy();
void EfctControlWorkRender();
