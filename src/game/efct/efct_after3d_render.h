// Effects drawn after the 3D pass. The frame draw's call only, until the render lists are built.
#pragma once

void EfctAfter3DRender();
