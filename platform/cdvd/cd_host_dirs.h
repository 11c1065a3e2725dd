// Host directories that stand in for the disc ("cdrom0:") and the
// development host ("host0:").
#pragma once
#include <string>

void CdHostSetDiscDir(const std::string& dir);
const std::string& CdHostDiscDir();
void CdHostSetHostDir(const std::string& dir);
const std::string& CdHostHostDir();
