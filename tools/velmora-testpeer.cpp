// The loopback test server as a command: serves the login sequence up to the character list
// on 127.0.0.1 for manual runs and demos, with --world also the demo world after the character
// is chosen (the demo shard), and exits after a spell without traffic.
#include "net/PacketIds.h"
#include "peer/DragAnswers.h"
#include "peer/TestServer.h"
#include "peer/WorldScript.h"

#include <map>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

bool ParseNumber(const char* text, long low, long high, long& out)
{
    char* end = nullptr;
    long value = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || value < low || value > high)
        return false;
    out = value;
    return true;
}

int Usage()
{
    std::fprintf(stderr, "usage: velmora-testpeer [--world] [--empty-account] [--port N] [--game-port N] "
                         "[--idle SECONDS] [--web-url URL] [--server-settings]\n"
                         "  --world      after the character list, serve the demo world\n"
                         "  --empty-account  list no character, so the client goes to character creation\n"
                         "  --port       login port on 127.0.0.1 (default 2593)\n"
                         "  --game-port  game port (default: any free port)\n"
                         "  --idle       exit after this many seconds without traffic (default 60)\n"
                         "  --web-url    the page \"demo web\" opens (default http://127.0.0.1/)\n"
                         "  --server-settings  keep the client's settings files (0xD0) per account and\n"
                         "               return them after the next login; answer 0xD1\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    long loginPort = 2593, gamePort = 0, idleSeconds = 60;
    bool world = false;
    bool serverSettings = false;
    peer::LoginSequenceScript script;
    std::string webUrl = "http://127.0.0.1/";
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--world") == 0) {
            world = true;
            continue;
        }
        if (std::strcmp(argv[i], "--server-settings") == 0) {
            serverSettings = true;
            continue;
        }
        if (std::strcmp(argv[i], "--empty-account") == 0) {
            script.characterName.clear();
            continue;
        }
        if (std::strcmp(argv[i], "--web-url") == 0 && i + 1 < argc) {
            webUrl = argv[++i];
            continue;
        }
        long* target = nullptr;
        long low = 0, high = 65535;
        if (std::strcmp(argv[i], "--port") == 0)
            target = &loginPort;
        else if (std::strcmp(argv[i], "--game-port") == 0)
            target = &gamePort;
        else if (std::strcmp(argv[i], "--idle") == 0)
            target = &idleSeconds, low = 1, high = 86400;
        if (target == nullptr || i + 1 >= argc || !ParseNumber(argv[++i], low, high, *target))
            return Usage();
    }

    peer::TestServer server(static_cast<uint16_t>(loginPort), static_cast<uint16_t>(gamePort));
    if (!server.IsListening()) {
        std::fprintf(stderr, "velmora-testpeer: cannot listen on 127.0.0.1:%ld\n", loginPort);
        return 1;
    }
    if (serverSettings)
        script.features |= 2;
    server.ServeLoginSequence(script);
    // The settings files each account sent (0xD0 by kind, as received), returned at its next login.
    std::map<std::string, std::map<uint8_t, std::vector<uint8_t>>> storedFiles;
    std::string account;
    server.SetWebUrl(webUrl);
    if (world) {
        server.ServeWorld();
        // Items of the demo world can be picked up, dropped and worn.
        peer::RegisterDemoWorldItems(server.World());
        server.OnGamePacket(ToByte(PacketId::PickUpItem), peer::AnswerPickUp);
        server.OnGamePacket(ToByte(PacketId::DropItem), peer::AnswerDrop);
        server.OnGamePacket(ToByte(PacketId::WearItem), peer::AnswerWear);
        if (serverSettings)
            server.OnGamePacket(ToByte(PacketId::PlayCharacter), [&](const peer::ClientPacket&) {
                std::vector<std::vector<uint8_t>> packets = peer::DemoWorldPackets(server.World());
                for (const auto& [kind, packet] : storedFiles[account])
                    packets.push_back(packet);
                return packets;
            });
    }
    std::printf("velmora-testpeer: a test server, not a game server; login 127.0.0.1:%u, game 127.0.0.1:%u%s\n",
                server.LoginPort(), server.GamePort(), world ? ", serving the demo world" : "");
    std::fflush(stdout);

    using Clock = std::chrono::steady_clock;
    auto lastActivity = Clock::now();
    size_t seen[2] = {0, 0};
    while (Clock::now() - lastActivity < std::chrono::seconds(idleSeconds)) {
        if (server.Poll(100))
            lastActivity = Clock::now();
        for (peer::Side side : {peer::Side::Login, peer::Side::Game}) {
            const auto& packets = server.Received(side);
            size_t& done = seen[side == peer::Side::Login ? 0 : 1];
            for (; done < packets.size(); ++done) {
                const peer::ClientPacket& packet = packets[done];
                std::printf("%s: packet 0x%02X, %zu bytes\n", side == peer::Side::Login ? "login" : "game",
                            packet.id, packet.bytes.size());
                if (!serverSettings || side != peer::Side::Game)
                    continue;
                if (packet.id == ToByte(PacketId::GameServerLogin) && packet.bytes.size() >= 35) {
                    const char* name = reinterpret_cast<const char*>(packet.bytes.data() + 5);
                    account.assign(name, strnlen(name, 30));
                } else if (packet.id == ToByte(PacketId::ConfigFile) && packet.bytes.size() >= 4) {
                    std::printf("0xD0 kind %u, %zu bytes\n", packet.bytes[3], packet.bytes.size());
                    storedFiles[account][packet.bytes[3]] = packet.bytes;
                } else if (packet.id == ToByte(PacketId::LogoutRequest)) {
                    std::printf("0xD1\n");
                    server.Send(peer::Side::Game, std::vector<uint8_t>{ToByte(PacketId::LogoutRequest), 1});
                } else if (packet.id == ToByte(PacketId::SystemInfo)) {
                    std::printf("0xD9\n");
                }
            }
        }
        std::fflush(stdout);
    }
    std::printf("velmora-testpeer: idle for %ld seconds, exiting\n", idleSeconds);
    return 0;
}
