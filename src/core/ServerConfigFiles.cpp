// Until the server-stored settings land, settings stay local.
#include "core/ServerConfigFiles.h"

bool ServerConfigFiles::IsEnabled() { return false; }
void ServerConfigFiles::Check(int32_t) {}
