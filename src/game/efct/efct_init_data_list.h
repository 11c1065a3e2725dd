// The pool of records that name loaded init data.
#pragma once

struct EfctInitDataList;

// Gives one record back to the pool.
void EfctInitDataListDestroyDelete(EfctInitDataList* tmp);
// Clears the whole pool, when it exists.
void EfctInitDataListWorkSetFreeAll();
