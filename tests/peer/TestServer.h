// The loopback test server: a login listener and a game listener on 127.0.0.1 (ephemeral ports
// unless given). It reads each client's seed, deciphers and frames everything the client sends
// and records every packet; it sends scripted packets plain on the login connection and, on the
// game connection, Huffman-coded (one packet per message) and masked. Single-threaded: the test
// calls Poll between passes of the client's network pump.
//
// With the login sequence switched on it answers by itself: 0x80 -> 0xA8 server list, 0xA0 ->
// 0x8C relay to its game listener, 0x91 -> 0xB9 features and 0xA9 character list; the accounts
// it refuses, and the words that make it ask for a text, are in DemoRefusals.h. Serving a
// world, it answers on the game side: 0x5D -> the world (WorldScript.h) ending in 0x55, 0x02 ->
// 0x22 (0x21 while walks are refused), 0x73 -> 0x73, 0xAD -> the same speech as 0xAE, a double
// click on the demo spellbook -> 0x24 (0xFFFF) and 0xBF 0x1B, a cast (0xBF 0x1C) -> its spell's
// toggle flipped (0xBF 0x25), an attack after an ability selection (0xD7 25) -> 0xBF 0x21. A test's own
// answer for an id (OnGamePacket) takes the place of the script's.
// 0x22 (0x21 while walks are refused), 0x73 -> 0x73, 0xAD -> the same speech as 0xAE, 0x98 -> the
// name, 0xBF 0x13 -> the popup entries (0xBF 0x14), 0xBF 0x15 -> a system line naming the choice
// (and on the weaver "Buy" her shop with the player's status, "Sell" the sell list 0x9E), 0x3B
// and 0x9F -> the goods and the gold moved in the backpack, the player's status, 0x3B flag 0 and
// a line with the total (a purchase beyond the player's gold: 0x3B flag 1 and why), 0x6F -> the weaver's answer to an accept or a cancel, a double click on
// the signpost -> its sign (0x8B), 0xB5 and 0xB3 -> the conference chat (ChatAnswers.h). A
// test's own answer for an id (OnGamePacket) takes the place of the script's.
//
// The world reaches the game connection unasked (the fight's hit updates) only while its
// character is in the world: from 0x5D or a new character until 0x01, a close or a new connection,
// each of which also ends the fight.
#pragma once

#include "peer/StatusAnswers.h"
#include "peer/ChatAnswers.h"
#include "peer/DemoRefusals.h"
#include "peer/TownCrowd.h"
#include "peer/HouseAnswers.h"
#include "peer/WireCodec.h"
#include "peer/MahjongTable.h"
#include "peer/WorldScript.h"
#include "peer/ServicePeer.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace peer {

enum class Side { Login, Game };

enum class Delivery {
    Whole,            // one write per packet
    ByteByByte,       // one write per byte
    SplitInsideCode,  // each packet in two writes, cut in the middle of its wire bytes
    SeveralInOneWrite // all packets in one write
};

struct ClientPacket {
    uint8_t id = 0;
    std::vector<uint8_t> bytes; // as sent, the length field big-endian
};

struct LoginSequenceScript {
    uint8_t nextLoginKey = 0x5A;
    std::string serverName = "Velmora Test";
    uint32_t relayKey = 0x11223344;
    uint16_t features = 0x8009; // popup menus on; bit 1 (settings kept by the server) off
    std::string characterName = "Tester";
    // A second shard listed after the first, whose game listener (another TestServer) the relay
    // of its index 1 names; none while the name is empty.
    std::string secondServerName;
    uint16_t secondGamePort = 0;
};

// The body of a game master: the client's "." line takes shard commands from it.
inline constexpr uint16_t kGameMasterBody = 987;

// The demo shard's nine starting locations (0xA9), near the demo spot: town, building, place.
struct DemoStartingLocation {
    const char* town;
    const char* building;
    int32_t dx, dy; // from the demo spot
};
inline constexpr DemoStartingLocation kDemoStartingLocations[9] = {
    {"Saltreach", "The Harbour", -4, -4},   {"Sallowmere", "The Mill", 0, -5},
    {"Brightwater", "The Old Inn", 0, 0},   {"Harrowgate", "The Gatehouse", 5, -2},
    {"Thornwick", "The Smithy", -2, 4},     {"Marrowdeep", "The Mine", 4, 3},
    {"Oakhollow", "The Lodge", -5, 5},      {"Brindle", "The Ferry", -5, 0},
    {"Emberlyn", "The Chapel", 3, -4}};

class TestServer {
public:
    // Ports 0 take ephemeral ports.
    explicit TestServer(uint16_t loginPort = 0, uint16_t gamePort = 0);
    ~TestServer();
    TestServer(const TestServer&) = delete;
    TestServer& operator=(const TestServer&) = delete;

    bool IsListening() const { return m_loginListener >= 0 && m_gameListener >= 0; }
    uint16_t LoginPort() const { return m_loginPort; }
    uint16_t GamePort() const { return m_gamePort; }

    // Accepts, reads, deciphers and records; waits at most timeoutMs for the first event.
    // True when anything happened.
    bool Poll(int timeoutMs = 0);

    bool HasClient(Side side) const { return Conn(side).handle >= 0; }
    bool HasSeed(Side side) const { return Conn(side).seedRead; }
    uint32_t Seed(Side side) const { return Conn(side).seed; }
    const std::vector<ClientPacket>& Received(Side side) const { return Conn(side).packets; }
    // Packets of one id received on a side so far.
    int32_t CountReceived(Side side, uint8_t id) const;
    // True when a client connection on that side was closed by the client.
    bool ClientClosed(Side side) const { return Conn(side).closedByClient; }

    // Sends packets (each with a big-endian length field where it has one).
    void Send(Side side, const std::vector<std::vector<uint8_t>>& packets, Delivery delivery = Delivery::Whole);
    void Send(Side side, const std::vector<uint8_t>& packet, Delivery delivery = Delivery::Whole)
    {
        Send(side, std::vector<std::vector<uint8_t>>{packet}, delivery);
    }
    // Sends raw bytes as they are (no coding, no mask).
    void SendRaw(Side side, const std::vector<uint8_t>& bytes);
    void CloseNow(Side side);

    void ServeLoginSequence(const LoginSequenceScript& script);
    void StopServingLoginSequence() { m_serving = false; }

    // Serves the world after 0x5D and answers walks, keep-alives and speech.
    void ServeWorld(const DemoWorld& world = MakeDemoWorld());
    const DemoWorld& World() const { return m_world; }
    // The crowd arrives in the game client's world; its mobiles answer name requests and clicks
    // by their names.
    void ArriveCrowd(const TownCrowd& crowd);
    // Walk requests are answered with 0x21 (the player stays where the world put it) while set.
    void RefuseWalks(bool refuse) { m_refuseWalks = refuse; }
    using GameAnswer = std::function<std::vector<std::vector<uint8_t>>(const ClientPacket&)>;
    // Answers packets of the id on the game side with what the function returns.
    void OnGamePacket(uint8_t id, GameAnswer answer) { m_gameAnswers[id] = std::move(answer); }
    // The player wears the game master's body (987), so the "." line takes shard commands.
    void GiveGameMasterBody(bool on) { m_gameMasterBody = on; }
    // The address the spoken "demo web" sends in 0xA5.
    void SetWebUrl(std::string url) { m_webUrl = std::move(url); }
    // The service peer the spoken "demo gm" (an invitation) and "demo gm end" reach.
    void AttachServicePeer(ServicePeer* service) { m_service = service; }
    // The clock the shard's timed updates (the fight's hit drain) follow; the steady clock unless set.
    void SetClock(std::function<DemoStatus::Clock::time_point()> clock) { m_clock = std::move(clock); }
    // True while the game connection's character is in the world (from 0x5D or a new character's
    // world until log-out or disconnect): only then does the world reach it unasked.
    bool GameClientInWorld() const { return m_game.inWorld; }
    const DemoStatus& Status() const { return m_status; }

    // The scripted packets, for tests that send them by hand.
    std::vector<uint8_t> ServerListPacket() const;
    std::vector<uint8_t> RelayPacket() const;
    std::vector<uint8_t> FeaturesPacket() const;
    std::vector<uint8_t> CharacterListPacket() const;
    // The answer to a deletion (0x83): the character of that slot goes and the list comes back
    // without it (0x86); an empty slot is refused as not existing (0x85).
    std::vector<uint8_t> DeleteCharacterAnswer(const std::vector<uint8_t>& request);

private:
    struct ConnectionState {
        int handle = -1;
        bool seedRead = false;
        uint32_t seed = 0;
        bool closedByClient = false;
        bool inWorld = false;
        std::vector<uint8_t> pending; // deciphered bytes not yet framed
        std::vector<ClientPacket> packets;
        ServerCiphers ciphers;
        // A further player's character while its packets are not being answered (the first
        // player's lives in m_world).
        MobileState player;
        std::vector<Equipment> equipment;
        // Of the connection's 0x91: a refusal of play is that account's alone.
        std::string account;
    };
    // The game side is the first player's connection, or the further player's being answered.
    ConnectionState& Conn(Side side) { return side == Side::Login ? m_login : m_answering ? *m_answering : m_game; }
    const ConnectionState& Conn(Side side) const
    {
        return side == Side::Login ? m_login : m_answering ? *m_answering : m_game;
    }
    void AcceptOn(int listener, Side side);
    bool ReadFrom(Side side);
    void Frame(Side side);
    void Answer(Side side, const ClientPacket& packet);
    void AnswerPacket(Side side, const ClientPacket& packet);
    // The account's characters in their slots, and how each looks (body, hue, clothes).
    std::vector<std::string> m_characters;
    struct Look {
        uint16_t body = 0, hue = 0;
        std::vector<Equipment> equipment;
    };
    std::map<std::string, Look> m_looks;
    // The name of the character the game side plays.
    std::string PlayerName() const;
    static std::string MenuChoiceLine(uint16_t menu, uint16_t entry);
    // 0x5D: the character of the name chosen plays.
    void PlayCharacter(const std::vector<uint8_t>& request);
    void WriteAll(int handle, const uint8_t* bytes, size_t count);
    // The game connection's character left the world: what went on there for it ends.
    void LeaveWorld();
    std::function<DemoStatus::Clock::time_point()> m_clock;

    int m_loginListener = -1;
    int m_gameListener = -1;
    uint16_t m_loginPort = 0;
    uint16_t m_gamePort = 0;
    ConnectionState m_login;
    ConnectionState m_game;
    // The players who came while the first was connected: each has a character of its own in
    // the same world, and each sees the others come, walk, speak and go.
    std::vector<std::unique_ptr<ConnectionState>> m_guests;
    ConnectionState* m_answering = nullptr;
    uint32_t m_nextGuestSerial = 0;
    static constexpr uint32_t kFirstGuestSerial = 0x110, kGuestSerials = 0xE0;
    // Reads a further player's packets with its character in the world's player's place.
    void AnswerGuest(ConnectionState& guest);
    // The first player is gone: the longest-connected further player takes its place.
    void PromoteGuest();
    void ForEachPlayer(
        const std::function<void(ConnectionState&, const MobileState&, const std::vector<Equipment>&)>& visit);
    // Every other player in the world, their characters as the others see them.
    void ToOthers(const std::vector<std::vector<uint8_t>>& packets);
    std::vector<uint8_t> AsSeenByOthers(const MobileState& player, const std::vector<Equipment>& equipment) const;
    // The game side's character came into the world: the others see it, it sees them.
    void MeetOthers();
    bool m_serving = false;
    LoginSequenceScript m_script;
    bool m_servingWorld = false;
    bool m_refuseWalks = false;
    DemoWorld m_world;
    std::map<uint8_t, GameAnswer> m_gameAnswers;
    void AnswerInWorld(const ClientPacket& packet);
    void AnswerDemoWord(const std::u16string& text);
    std::string m_webUrl = "http://127.0.0.1/";
    DemoStatus m_status;
    // The demo spellbook and the weapon abilities: a cast toggles its spell (0xBF 0x25); a
    // selected ability is cleared (0xBF 0x21) by the next attack.
    void AnswerGeneralInfo(const std::vector<uint8_t>& b);
    // The demo books: opened by a double click, their headers and pages written back kept.
    DemoWorld::Book* FindBook(uint32_t serial);
    bool AnswerBookUse(uint32_t serial);
    void AnswerBookPacket(const ClientPacket& packet);
    void AnswerBoard(const std::vector<uint8_t>& b);
    void SendBoardMessages();
    std::map<uint16_t, bool> m_spellToggles;
    bool m_abilitySelected = false;
    // The quest arrow's house, the arrow's clicks, the war-mode echo and the dye tub.
    bool AnswerWindowRequest(const ClientPacket& packet);
    size_t m_pointerTarget = 0;
    static std::string DemoTip(uint32_t number);
    uint32_t m_lastTip = 0;
    // The weaver's buy list: her containers' contents, their prices and the shop (0x24 0x30).
    std::vector<std::vector<uint8_t>> BuyListPackets() const;
    // 0x9E for the things in the player's backpack.
    std::vector<uint8_t> SellListPacketOfPack();
    // 0x3B and 0x9F: the goods and the gold change hands.
    void AnswerBill(const ClientPacket& packet);
    DemoDesign m_design;
    DemoMahjongTable m_mahjong;
    bool m_chartEditing = false;
    std::vector<std::vector<uint8_t>> m_chartEdits;
    bool m_demoMusicDigital = false; // the "music" word's last choice
    ServicePeer* m_service = nullptr;
    void TakeNewCharacter(const std::vector<uint8_t>& createPacket);
    bool m_gameMasterBody = false;
    // "=tp (x y z)" said after a shard switch: the player there and the world around it again.
    bool AnswerTeleport(const std::u16string& text);
    DemoChat m_chat; // the conference chat: 0xB5 and 0xB3
    DemoPrompts m_prompts; // "rename" and "title" ask for a text
};

} // namespace peer
