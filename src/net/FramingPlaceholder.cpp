// Placeholder until the receive path lands: framing leaves the received bytes where they are.
#include "net/Socket.h"

void ClientSocket::SplitPackets()
{
}
