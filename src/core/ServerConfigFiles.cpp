#include "core/ServerConfigFiles.h"

#include "core/Placeholder.h"

bool ServerConfigFiles::IsEnabled()
{
    VELMORA_PLACEHOLDER("server-stored settings files");
    return false;
}
void ServerConfigFiles::Check(int32_t) { VELMORA_PLACEHOLDER("server-stored settings files"); }
