// Effects drawn before the map water and the characters. The frame draw's call only, until the render lists are built.
#pragma once

void EfctPreCharactersRender();
struct EfctHeader;
// A node of the instance in the list, sorted by priority; removing it.
void* EfctPreCharactersRenderAdd(EfctHeader* header, int priority);
void EfctPreCharactersRenderDel(EfctHeader* header);
