// The loopback test server as a command: serves the login sequence up to the character list
// on 127.0.0.1 for manual runs and demos, with --world also the demo world after the character
// is chosen (the demo shard), and exits after a spell without traffic.
#include "net/PacketIds.h"
#include "peer/DragAnswers.h"
#include "peer/HostileTraffic.h"
#include "peer/ServicePeer.h"
#include "peer/TestServer.h"
#include "peer/TownCrowd.h"
#include "peer/WorldScript.h"

#include <map>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

// Reads a whole decimal argument, with both bounds inclusive. No digits at all ("abc" or an empty
// argument) leaves end at text, and a tail such as the "x" in "80x" leaves it short of the
// terminator; both are refused. On failure out keeps its old value, so a default stays untouched.
bool ParseNumber(const char* text, long low, long high, long& out)
{
    char* end = nullptr;
    long value = std::strtol(text, &end, 10);
    // A number too big for long comes back from strtol as LONG_MAX or LONG_MIN, which lies outside
    // the ranges main passes, so the range test also catches overflow.
    if (end == text || *end != '\0' || value < low || value > high)
        return false;
    out = value;
    return true;
}

int Usage()
{
    // The defaults and limits in this text are typed by hand. They have to be kept in step with
    // the initial values in main and with the low and high bounds chosen there for each option.
    std::fprintf(stderr, "usage: velmora-testpeer [--world] [--empty-account] [--port N] [--game-port N] "
                         "[--idle SECONDS] [--web-url URL] [--server-settings] [--shards 2]\n"
                         "                        [--service-port N] [--town N]\n"
                         "       velmora-testpeer --hostile SEED [--seconds N] [--framing-faults] [--connection-packets]\n"
                         "                                [--record FILE] [--port N]\n"
                         "       velmora-testpeer --replay FILE [--port N]\n"
                         "  --world      after the character list, serve the demo world\n"
                         "  --empty-account  list no character, so the client goes to character creation\n"
                         "  --port       login port on 127.0.0.1 (default 2593)\n"
                         "  --game-port  game port (default: any free port)\n"
                         "  --idle       exit after this many seconds without traffic (default 60)\n"
                         "  --web-url    the page \"demo web\" opens (default http://127.0.0.1/)\n"
                         "  --shards 2   also serve a second shard, \"Velmora Test Two\", on a game listener of\n"
                         "               its own, and give the character the game master's body: in the world\n"
                         "               \".con Velmora Test Two\" connects it, \".sw\" switches, \".dis\" drops one\n"
                         "  --server-settings  keep the client's settings files (0xD0) per account and\n"
                         "               return them after the next login; answer 0xD1\n"
                         "  --town N     the demo world with N more mobiles (1 to 1000) around the player,\n"
                         "               each walking a short beat, a step every 400 ms\n"
                         "  --service-port  also serve the demo service channel on this port of 127.0.0.1:\n"
                         "               web pages for the web page window, and GM chat (\"demo gm\" spoken in\n"
                         "               the world invites, \"demo gm end\" ends it)\n"
                         "  --hostile    once the client is in the demo world, stream randomized world traffic\n"
                         "               drawn from SEED for --seconds (default 600), then exit\n"
                         "  --framing-faults  also lie in length fields and cut packets (the client drops\n"
                         "               the connection at the first)\n"
                         "  --connection-packets  also draw the packets that move the connection (relay,\n"
                         "               refusals, the login lists, the pause)\n"
                         "  --record     write every hostile packet sent to FILE\n"
                         "  --replay     once in the world, send the packets of a recording again, then exit\n");
    // Exit status 2 marks a bad command line, while failures at run time such as a busy port or an
    // unreadable file return 1. Returning it from here lets main write "return Usage()".
    return 2;
}

// Waits for the client to enter the world, then sends the hostile traffic (generated or
// replayed) in batches between polls, so that the client's own packets are still read.
int RunHostile(peer::TestServer& server, std::optional<uint64_t> seed, bool framingFaults, bool connectionPackets,
               long seconds,
               const std::string& recordPath,
               const std::string& replayPath)
{
    // Stays empty unless a recording was named. The test for replay mode is therefore replayPath
    // and not this vector, since a recording may hold no packets.
    std::vector<std::vector<uint8_t>> replay;
    // Both files are opened before the wait for a client, so a bad path is reported at once and
    // not after up to two minutes.
    if (!replayPath.empty()) {
        auto packets = peer::ReadTrafficRecording(replayPath);
        if (!packets) {
            std::fprintf(stderr, "velmora-testpeer: cannot read the recording %s\n", replayPath.c_str());
            return 1;
        }
        replay = std::move(*packets);
    }
    std::unique_ptr<peer::TrafficRecorder> recorder;
    if (!recordPath.empty()) {
        recorder = std::make_unique<peer::TrafficRecorder>(recordPath);
        if (!recorder->IsOpen()) {
            std::fprintf(stderr, "velmora-testpeer: cannot write %s\n", recordPath.c_str());
            return 1;
        }
    }
    using Clock = std::chrono::steady_clock;
    const auto waitUntil = Clock::now() + std::chrono::seconds(120);
    // The wait has to poll, because polling is what lets the server take the client through login.
    // The 0x5D count serves as the sign that the client has entered the world, as it does for the
    // crowd in main.
    while (server.CountReceived(peer::Side::Game, 0x5D) == 0) {
        server.Poll(50);
        if (Clock::now() > waitUntil) {
            std::fprintf(stderr, "velmora-testpeer: no client entered the world within 120 s\n");
            return 1;
        }
    }
    // The demo world's own packets go first.
    for (int i = 0; i < 20; ++i)
        server.Poll(50);
    // A replay run may have no seed, and then gets 0. That does no harm, as Next is not called
    // while a recording is being replayed. If both --hostile and --replay are given, the recording
    // wins.
    peer::HostileTraffic traffic(seed.value_or(0), framingFaults, connectionPackets, server.GamePort());
    const auto end = Clock::now() + std::chrono::seconds(seconds);
    size_t sent = 0;
    // Generated traffic ends by the clock, a replay by its packet count. An empty recording skips
    // the loop and ends normally with 0 packets sent.
    while (replayPath.empty() ? Clock::now() < end : sent < replay.size()) {
        // Checked once per batch. A client that leaves is a normal end of the run, with status 0,
        // and the count covers the batches handed over before it was seen to be gone.
        if (!server.HasClient(peer::Side::Game) || server.ClientClosed(peer::Side::Game)) {
            std::printf("velmora-testpeer: the client left after %zu hostile packets\n", sent);
            return 0;
        }
        std::vector<std::vector<uint8_t>> batch;
        // sent + batch.size() is the index of the next recorded packet, as sent only moves after
        // the batch has gone out. A recording of 150 packets goes out as 64, 64 and 22.
        for (int i = 0; i < 64 && (replayPath.empty() || sent + batch.size() < replay.size()); ++i)
            batch.push_back(replayPath.empty() ? traffic.Next() : replay[sent + batch.size()]);
        // Recorded before sending, so the batch that makes a client drop out is already handed to
        // the recorder. Replayed packets are recorded as well if both options are given.
        if (recorder)
            for (const auto& packet : batch)
                recorder->Add(packet);
        server.Send(peer::Side::Game, batch);
        sent += batch.size();
        server.Poll(5);
    }
    std::printf("velmora-testpeer: sent %zu hostile packets, exiting\n", sent);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    // Game port 0 asks for any free port. The service port starts at -1 for "not wanted", because
    // 0 is a value that --service-port accepts.
    long loginPort = 2593, gamePort = 0, idleSeconds = 60, hostileSeconds = 600, shards = 1, servicePort = -1;
    long town = 0;
    bool world = false, framingFaults = false, connectionPackets = false;
    std::optional<uint64_t> hostileSeed;
    std::string recordPath, replayPath;
    bool serverSettings = false;
    peer::LoginSequenceScript script;
    std::string webUrl = "http://127.0.0.1/";
    // Flags and text options continue by themselves; numeric options fall through to the shared
    // target code below. A text option given last without its value also falls through, finds no
    // target there and ends in Usage.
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
        if (std::strcmp(argv[i], "--hostile") == 0 && i + 1 < argc) {
            char* end = nullptr;
            const char* text = argv[++i];
            // Parsed apart from ParseNumber because the seed is a 64-bit unsigned value, which
            // long may not hold. The optional keeps "--hostile 0" distinct from no hostile run.
            hostileSeed = std::strtoull(text, &end, 10);
            if (end == text || *end != '\0')
                return Usage();
            world = true;
            continue;
        }
        if (std::strcmp(argv[i], "--framing-faults") == 0) {
            framingFaults = true;
            continue;
        }
        if (std::strcmp(argv[i], "--connection-packets") == 0) {
            connectionPackets = true;
            continue;
        }
        if (std::strcmp(argv[i], "--record") == 0 && i + 1 < argc) {
            recordPath = argv[++i];
            continue;
        }
        if (std::strcmp(argv[i], "--replay") == 0 && i + 1 < argc) {
            replayPath = argv[++i];
            // RunHostile waits for the client to enter the world, so a replay turns the demo world
            // on just as --hostile does.
            world = true;
            continue;
        }
        // Each numeric option picks the variable to fill and, unless it is a port, its own bounds.
        // An unknown option leaves target null.
        long* target = nullptr;
        long low = 0, high = 65535;
        if (std::strcmp(argv[i], "--port") == 0)
            target = &loginPort;
        else if (std::strcmp(argv[i], "--game-port") == 0)
            target = &gamePort;
        else if (std::strcmp(argv[i], "--service-port") == 0)
            target = &servicePort;
        else if (std::strcmp(argv[i], "--idle") == 0)
            target = &idleSeconds, low = 1, high = 86400;
        else if (std::strcmp(argv[i], "--shards") == 0)
            target = &shards, low = 1, high = 2;
        else if (std::strcmp(argv[i], "--seconds") == 0)
            target = &hostileSeconds, low = 1, high = 7 * 86400;
        else if (std::strcmp(argv[i], "--town") == 0)
            target = &town, low = 1, high = 1000;
        // The order of the tests matters: target and the presence of a value are checked before
        // ++i reads the value and *target is bound. "--town 0" is refused by the lower bound, so a
        // town of 0 can only mean that the option was not given.
        if (target == nullptr || i + 1 >= argc || !ParseNumber(argv[++i], low, high, *target))
            return Usage();
    }

    // Done after the loop, so the options can come in any order.
    if (town > 0)
        world = true;
    peer::TestServer server(static_cast<uint16_t>(loginPort), static_cast<uint16_t>(gamePort));
    if (!server.IsListening()) {
        std::fprintf(stderr, "velmora-testpeer: cannot listen on 127.0.0.1:%ld\n", loginPort);
        return 1;
    }
    // Set before the script is copied for the second shard, so both shards carry the same feature
    // bits.
    if (serverSettings)
        script.features |= 2;
    // The second shard: another test server whose game listener the first one's relay names.
    std::unique_ptr<peer::TestServer> second;
    if (shards == 2) {
        // Created before the first server gets its script, because that script must name the
        // second game port, which is known only once this listener is open.
        second = std::make_unique<peer::TestServer>(0, 0);
        if (!second->IsListening()) {
            std::fprintf(stderr, "velmora-testpeer: cannot listen for the second shard\n");
            return 1;
        }
        // Copied before secondServerName and secondGamePort are filled in, so the second shard's
        // own script does not name a further shard.
        peer::LoginSequenceScript own = script;
        own.serverName = "Velmora Test Two";
        second->ServeLoginSequence(own);
        script.secondServerName = own.serverName;
        script.secondGamePort = second->GamePort();
        server.GiveGameMasterBody(true);
        second->GiveGameMasterBody(true);
        if (world) {
            second->ServeWorld();
            peer::RegisterDemoWorldItems(second->World());
        }
    }
    server.ServeLoginSequence(script);
    // The settings files each account sent (0xD0 by kind, as received), returned at its next login.
    std::map<std::string, std::map<uint8_t, std::vector<uint8_t>>> storedFiles;
    // The account of the latest game login seen by the loop below. It selects the entry of
    // storedFiles to write to and the one to send back.
    std::string account;
    server.SetWebUrl(webUrl);
    if (world) {
        server.ServeWorld();
        // Items of the demo world can be picked up, dropped and worn.
        peer::RegisterDemoWorldItems(server.World());
        server.OnGamePacket(ToByte(PacketId::PickUpItem), peer::AnswerPickUp);
        server.OnGamePacket(ToByte(PacketId::DropItem), peer::AnswerDrop);
        server.OnGamePacket(ToByte(PacketId::WearItem), peer::AnswerWear);
        // Replaces the answer to the chosen character with one built here: the demo world's
        // packets first, then the stored files in order of kind. The captures are references, so
        // files that arrive later in the session are found at the next login. An account without
        // files gets an empty entry and just the world.
        if (serverSettings)
            server.OnGamePacket(ToByte(PacketId::PlayCharacter), [&](const peer::ClientPacket&) {
                std::vector<std::vector<uint8_t>> packets = peer::DemoWorldPackets(server.World());
                for (const auto& [kind, packet] : storedFiles[account])
                    packets.push_back(packet);
                return packets;
            });
    }
    std::unique_ptr<peer::ServicePeer> service;
    if (servicePort >= 0) {
        service = std::make_unique<peer::ServicePeer>(static_cast<uint16_t>(servicePort));
        if (!service->IsListening()) {
            std::fprintf(stderr, "velmora-testpeer: cannot listen on 127.0.0.1:%ld\n", servicePort);
            return 1;
        }
        service->ServeDemo(true);
        // The server is given a plain pointer; ownership stays with service in main, so it must
        // not be reset while the server is being polled.
        server.AttachServicePeer(service.get());
        std::printf("velmora-testpeer: demo service 127.0.0.1:%u\n", service->Port());
    }
    std::printf("velmora-testpeer: a test server, not a game server; login 127.0.0.1:%u, game 127.0.0.1:%u%s\n",
                server.LoginPort(), server.GamePort(), world ? ", serving the demo world" : "");
    if (town > 0)
        std::printf("velmora-testpeer: a town of %ld walking mobiles around the player\n", town);
    if (second)
        std::printf("velmora-testpeer: the second shard \"Velmora Test Two\" plays on game 127.0.0.1:%u\n",
                    second->GamePort());
    // Redirected output is usually buffered in blocks. Flushing here lets a script that started
    // the program read the port numbers, some of which may have been picked by the system, before
    // the first client connects.
    std::fflush(stdout);
    // Hostile and replay runs end inside RunHostile. The idle limit, the town's crowd and the
    // packet log below belong to the ordinary loop and do not apply to them.
    if (hostileSeed || !replayPath.empty())
        return RunHostile(server, hostileSeed, framingFaults, connectionPackets, hostileSeconds, recordPath, replayPath);

    using Clock = std::chrono::steady_clock;
    auto lastActivity = Clock::now();
    // How many received packets have been printed so far, index 0 for the login side and 1 for the
    // game side. The received lists are read from these positions on, so each packet is handled
    // once.
    size_t seen[2] = {0, 0};
    size_t secondSeen = 0;
    // The town's crowd arrives once the client has entered the world and steps on the clock;
    // a client that comes back (a new login) sees it arrive again.
    std::optional<peer::TownCrowd> crowd;
    // The 0x5D count at the crowd's last arrival. The first entry makes the count 1 against 0
    // here, a later login makes it 2 against 1, and each difference brings the crowd in once.
    int32_t crowdEntered = 0;
    auto nextStep = Clock::now();
    // Only a Poll that returns true renews lastActivity. The crowd's own steps do not, so a town
    // alone cannot keep the program running.
    while (Clock::now() - lastActivity < std::chrono::seconds(idleSeconds)) {
        // A second shard or a service adds a 50 ms poll of its own to each pass, so the main
        // server's share is halved to keep the pass short.
        int pollMs = second || service ? 50 : 100;
        if (town > 0) {
            const int32_t entered = server.CountReceived(peer::Side::Game, 0x5D);
            const bool inWorld = server.HasClient(peer::Side::Game) && !server.ClientClosed(peer::Side::Game);
            if (inWorld && entered != crowdEntered) {
                crowdEntered = entered;
                const peer::MobileState& player = server.World().player;
                // emplace discards the former crowd and builds a new one around the player's
                // present position, so a returning client does not meet a crowd centred on an old
                // place.
                crowd.emplace(static_cast<int32_t>(town), player.x, player.y);
                server.ArriveCrowd(*crowd);
                nextStep = Clock::now() + std::chrono::milliseconds(peer::TownCrowd::kStepMilliseconds);
            } else if (inWorld && crowd && Clock::now() >= nextStep) {
                server.Send(peer::Side::Game, crowd->Step());
                // Adding to the due time, not to the present, keeps the beat even: with a 400 ms
                // step, one due at 1000 and sent at 1030 is followed by one at 1400, not 1430.
                nextStep += std::chrono::milliseconds(peer::TownCrowd::kStepMilliseconds);
                // After a long delay the beat starts afresh. If the step due at 1000 goes out at
                // 1500, the next would be due at 1400, already past, so it is set to 1900 and
                // missed steps are not sent in a burst.
                if (nextStep < Clock::now())
                    nextStep = Clock::now() + std::chrono::milliseconds(peer::TownCrowd::kStepMilliseconds);
            }
            if (crowd && inWorld) {
                // Shortens the poll so that it ends when the next step is due: 30 ms away gives
                // 30, 250 ms away keeps the usual limit, and an overdue step gives 0 where the
                // difference would be negative.
                const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(nextStep - Clock::now()).count();
                pollMs = static_cast<int>(std::clamp<long long>(wait, 0, pollMs));
            }
        }
        if (server.Poll(pollMs))
            lastActivity = Clock::now();
        if (service && service->Poll(50))
            lastActivity = Clock::now();
        if (second) {
            if (second->Poll(50))
                lastActivity = Clock::now();
            // Packets of the second shard are only logged; the settings handling below looks at
            // the first server alone.
            const auto& packets = second->Received(peer::Side::Game);
            for (; secondSeen < packets.size(); ++secondSeen)
                std::printf("shard two game: packet 0x%02X, %zu bytes\n", packets[secondSeen].id,
                            packets[secondSeen].bytes.size());
        }
        for (peer::Side side : {peer::Side::Login, peer::Side::Game}) {
            const auto& packets = server.Received(side);
            // A reference, so that advancing done in the loop header also moves the stored
            // position. The continue further down relies on that increment being in the header.
            size_t& done = seen[side == peer::Side::Login ? 0 : 1];
            for (; done < packets.size(); ++done) {
                const peer::ClientPacket& packet = packets[done];
                std::printf("%s: packet 0x%02X, %zu bytes\n", side == peer::Side::Login ? "login" : "game",
                            packet.id, packet.bytes.size());
                // The system report comes after the server list, on the login connection.
                if (packet.id == ToByte(PacketId::SystemInfo))
                    std::printf("0xD9\n");
                // Everything after this point keeps or answers settings, which is done for the
                // game connection and only with --server-settings.
                if (!serverSettings || side != peer::Side::Game)
                    continue;
                // The name field takes 30 bytes from offset 5, hence the minimum of 35. strnlen
                // stops at the first zero byte or after 30, so a name that fills the field without
                // a terminator is still read within the packet.
                if (packet.id == ToByte(PacketId::GameServerLogin) && packet.bytes.size() >= 35) {
                    const char* name = reinterpret_cast<const char*>(packet.bytes.data() + 5);
                    account.assign(name, strnlen(name, 30));
                } else if (packet.id == ToByte(PacketId::ConfigFile) && packet.bytes.size() >= 4) {
                    // Byte 3 is the kind, so at least 4 bytes are needed. The packet is stored
                    // whole, header included, and can be sent back unchanged; a later file of the
                    // same kind replaces the earlier one. The store lives in memory and is gone
                    // when the program exits.
                    std::printf("0xD0 kind %u, %zu bytes\n", packet.bytes[3], packet.bytes.size());
                    storedFiles[account][packet.bytes[3]] = packet.bytes;
                } else if (packet.id == ToByte(PacketId::LogoutRequest)) {
                    std::printf("0xD1\n");
                    // The answer is two bytes, the request's own id followed by 1.
                    server.Send(peer::Side::Game, std::vector<uint8_t>{ToByte(PacketId::LogoutRequest), 1});
                }
            }
        }
        // Flushed on each pass, so that the log can be followed live when output goes to a file or
        // pipe.
        std::fflush(stdout);
    }
    std::printf("velmora-testpeer: idle for %ld seconds, exiting\n", idleSeconds);
    // Running out of traffic is the normal way for this loop to end, so the status is 0.
    return 0;
}
