// Effects drawn before the character shadows. The frame draw's call only, until the render lists are built.
#pragma once

void EfctPreShadowRender();
