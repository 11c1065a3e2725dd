// The battle's main work.
#pragma once

int SlgMain_IsActive();
