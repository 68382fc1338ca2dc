// The whole receive path on arbitrary bytes: the first byte picks login or game mode and the
// read size; the rest enters through the receive seam and is framed and dispatched.
#include "net/GameConnection.h"

#include <memory>
#include <sys/socket.h>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static auto* connection = new GameConnection;
    if (size == 0)
        return 0;
    int pair[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, pair) != 0)
        return 0;
    connection->AdoptHandle(pair[0], (data[0] & 0x80) != 0, 0x01020304);
    connection->SetGameMode((data[0] & 1) != 0);
    SetMainConnection(connection);
    const size_t piece = 1 + (data[0] >> 1 & 0x3F);
    for (size_t at = 1; at < size && connection->IsOpen(); at += piece) {
        const size_t n = std::min(piece, size - at);
        if (!connection->AppendReceived(data + at, static_cast<int32_t>(n)))
            break;
        connection->SplitPackets();
    }
    connection->Close();
    SetMainConnection(nullptr);
    ::close(pair[1]);
    return 0;
}
