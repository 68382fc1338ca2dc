// The time zone and the system-information harvest.
#pragma once

void InitSystemInfo();
