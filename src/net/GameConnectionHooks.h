// What the graphics need of the game connection before the network layer exists: whether a
// connection exists and the death reply. The network layer replaces these bodies.
#pragma once

#include <cstdint>

bool HasGameConnection();
// Builds and queues the death reply 0x2C with the value.
void SendDeathReply(uint8_t value);
