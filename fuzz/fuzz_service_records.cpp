// The service channel's receive path on arbitrary bytes: byte 0 picks whether the GM chat and the
// web page windows are open (bit 0 and bit 1) and bytes 1-2 seed the read sizes; the rest arrives
// in reads of those sizes, is cut into records by SplitRecords and run by HandleServiceRecord.
// The counts must stay within the buffers, and the windows may come and go as records say.
#include "FuzzChecks.h"
#include "FuzzPacketWorld.h"

#include "services/GMChatGump.h"
#include "services/ServiceSocket.h"
#include "services/WebPageWindow.h"

#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {

fuzzchecks::Rule g_buffersBounded("socket buffers within their sizes");

// Made once and never destroyed: its data files must outlive everything the exit tears down.
fuzzworld::PacketWorld& World()
{
    static fuzzworld::PacketWorld* world = [] {
        auto* w = new fuzzworld::PacketWorld;
        fuzzworld::StartPacketWorld(*w, nullptr);
        RecreateServiceSocket();
        return w;
    }();
    return *world;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    World();
    if (size < 3)
        return 0;
    RecreateServiceSocket();
    CGMSSock* socket = GetServiceSocket();
    if ((data[0] & 1) != 0)
        new GMChatGump(0, 0, 400, 300, 7, u"Ayla");
    if ((data[0] & 2) != 0)
        OpenWebPageWindow();
    uint32_t seed = static_cast<uint32_t>(data[1] << 8 | data[2]) | 1;
    size_t at = 3;
    while (at < size) {
        seed = seed * 1103515245u + 12345u;
        size_t take = 1 + (seed >> 16) % 97;
        if (take > size - at)
            take = size - at;
        if (!socket->AppendReceived(data + at, static_cast<int32_t>(take)))
            break;
        at += take;
        socket->SplitRecords();
        g_buffersBounded.Require(socket->ReceivedBytes() >= 0 && socket->ReceivedBytes() <= CGMSSock::kReceiveBufferSize &&
                                 socket->QueuedBytes() >= 0 && socket->QueuedBytes() <= CGMSSock::kSendBufferSize);
    }
    if (GMChatGump* chat = GetGMChatGump())
        delete chat;
    if (WebPageWindow* web = GetWebPageWindow())
        delete web;
    fuzzworld::ResetPacketWorld();
    FreeWebHistory();
    return 0;
}
