// The target cursor requested by the server.
#pragma once

// True while a target cursor is up.
bool IsTargetCursorUp();
// Answers the target request with a cancel.
void CancelTarget();
