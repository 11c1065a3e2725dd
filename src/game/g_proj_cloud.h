// Projected cloud shadow. The frame draw's calls only, until the cloud shadow is built.
#pragma once

void gProjCloudMakeTexture();
void gProjCloudFreeTexTmp();
