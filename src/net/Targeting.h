// The target cursor requested by the server.
#pragma once

#include <cstdint>

// True while a target cursor is up.
bool IsTargetCursorUp();
// Answers the target request with a cancel.
void CancelTarget();
// The pending target's type (1: a location may be chosen) and kind (0 neutral, 1 harmful,
// 2 beneficial).
int32_t GetTargetType();
int32_t GetTargetKind();
