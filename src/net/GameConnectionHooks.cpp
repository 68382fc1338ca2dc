// Until the network layer lands there is always a "connection", so the frames keep drawing, and
// the death reply goes nowhere.
#include "net/GameConnectionHooks.h"

bool HasGameConnection() { return true; }
void SendDeathReply(uint8_t) {}
