// Until the system inventory lands nothing is harvested.
#include "core/SystemInfo.h"

void InitSystemInfo() {}
