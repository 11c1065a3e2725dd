// Unit creation, deletion and stage groups. Only deletion is here so far:
// it gives the record back.
#pragma once

void SlgUnit_UnitDelete(int unit_index);
