/*
 * Holds two process-wide directory strings; the getters return references, so callers see later
 * changes without asking again.
 */
#include "platform/cdvd/cd_host_dirs.h"

namespace {

std::string disc_dir;
std::string host_dir;

}  // namespace

void CdHostSetDiscDir(const std::string& dir) { disc_dir = dir; }
const std::string& CdHostDiscDir() { return disc_dir; }
void CdHostSetHostDir(const std::string& dir) { host_dir = dir; }
const std::string& CdHostHostDir() { return host_dir; }
