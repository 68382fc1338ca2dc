/*
 * Login-message, drawing and world-clearing hooks do nothing here; connection loss is only
 * reported, switching and connecting pass to the main connection's code, and the service socket is
 * polled when present.
 */
#include "net/NetworkHooks.h"

#include "core/Report.h"
#include "net/GameConnection.h"
#include "services/ServiceSocket.h"

bool IsLoginMessageOpen() { return false; }
void ShowConnectionLostMessage() { ReportMessage("Connection lost"); }
void DrawFrameForLossMessage() {}
void ClearWorldForSwitch() {}
void SwitchToConnection(ConnectionRecord* record) { SetMainConnection(record->connection); }
void ConnectToGameServer(uint32_t address, uint16_t port) { ConnectMainToGameServer(address, port); }
void PollServiceSocket()
{
    if (CGMSSock* socket = GetServiceSocket())
        socket->Poll();
}
