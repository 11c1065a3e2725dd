// Effects drawn before the map water and the characters. The frame draw's call only, until the render lists are built.
#pragma once

void EfctPreCharactersRender();
