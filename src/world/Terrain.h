// The view and the terrain block table.
#pragma once

void ResetView();
