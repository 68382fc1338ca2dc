// The handlers of the login server's and the game server's login packets.
//
// Every list is read only while its bytes remain in the packet, whatever count the server
// announced: a short or hostile packet yields the entries that are really there. At most six
// character slots are kept; a starting location whose index lies outside the list is dropped.
#include "login/CharacterSelect.h"
#include "core/Session.h"
#include "login/CharCreationGump.h"
#include "login/LoginFlow.h"
#include "login/LoginScreens.h"
#include "login/LoginState.h"
#include "login/ProfessionGump.h"
#include "login/ServerList.h"
#include "login/TownMapGump.h"

#include "core/Memory.h"
#include "core/Config.h"
#include "core/ConfigKeys.h"
#include "core/NameValidation.h"
#include "core/ProgramState.h"
#include "core/SystemInfo.h"
#include "core/Report.h"
#include "gumps/interaction/InteractionGumps.h"
#include "net/Dispatcher.h"
#include "net/GameConnection.h"
#include "net/Packet.h"
#include "net/PacketBuilders.h"
#include "services/ServiceSocket.h"
#include "ui/ChoiceLists.h"
#include "ui/Desktop.h"
#include "ui/Gump.h"
#include "ui/GumpManager.h"
#include "ui/TextEntry.h"

#include <algorithm>
#include <cstdio>
#include <strings.h>

namespace {

// Turns the login packets into shared login state, a screen, a reply or a closed connection. On
// the way into the world the server list fills the choices, the relay stores a seed and schedules
// the game-server connect, and the character list then fills the slots and opens the login gump.
// Slots, servers and locations live in Login(), and gump rows carry slot keys, so slots are filled
// before rows are added. A connection to a further shard takes its own branch in the server list
// and character list handlers: it answers without a screen and reports through system messages.
constexpr size_t kSlotBytes = 60;
// These sizes are the sums of the fields read per entry: 30 + 30 for a slot, 2 + 32 + 1 + 1 + 4
// for a server, 1 + 16 for a short server and 1 + 31 + 31 for a location. The loops compare them
// with the bytes left before reading an entry, so a changed field read needs its size changed too.
constexpr size_t kServerEntryBytes = 40;
constexpr size_t kShortServerBytes = 17;
constexpr size_t kLocationBytes = 63;

// A configured edit server makes the 0x81 handler list characters even before the game server is
// reached.
bool HasEditServer() { return GetConfigSettings().editServerAddress != 0; }

// Writes the key to the stored configuration and to the settings in memory, so that both hold the
// same value for the rest of the run.
void StoreNextLoginKey(uint8_t key)
{
    WriteConfigKey(ConfigKey::NextLoginKey, std::to_string(key));
    GetConfigSettings().nextLoginKey = key;
}

void ShowServersDown()
{
    DeleteLoginPopup();
    // The hidden account screen still owns the popup. Without an account screen no message shows,
    // but the connection is closed all the same.
    if (Gump* acct = AcctLoginOwner()) {
        acct->m_visible = 0;
        ShowLoginPopup("The Velmora Online servers are currently down.  Please try again in a few moments.", acct,
                       false, false, false, false);
    }
    SetConnectionExpected(false);
    Disconnect();
}

void EmptySlots()
{
    // ReadSlots writes only named slots, so without this reset a name from an earlier list would
    // survive wherever the new packet has a blank record.
    for (CharacterSlot& slot : Login().slots)
        slot = CharacterSlot{};
    Login().announcedSlotCount = 0;
}

// Reads max(count, 5) slot records while their bytes remain; the first six are stored when
// store is set. Returns the keys of the named slots in order.
std::vector<int32_t> ReadSlots(PacketReader& r, int32_t count, bool store)
{
    std::vector<int32_t> keys;
    // At least five records are taken whatever the count says, because the bytes that follow them
    // are read next. A count of 1 still consumes 5 * 60 = 300 bytes, a count of 7 consumes 420.
    const int32_t records = std::max(count, 5);
    for (int32_t i = 0; i < records && r.Remaining() >= kSlotBytes; ++i) {
        std::string name = CutText(r.FixedText(30), 29);
        std::string password = CutText(r.FixedText(30), 29);
        // The test comes after both texts are read, so a skipped record still moves the reader on.
        // It also keeps i inside the slot array when the server sends more records than there are
        // slots.
        if (i >= kCharacterSlotCount || name.empty() || !store)
            continue;
        CharacterSlot& slot = Login().slots[static_cast<size_t>(i)];
        // The key is the record's position in the packet, not a running number: names in records 0
        // and 2 give the keys 0 and 2, with slot 1 left empty.
        slot.key = i;
        slot.name = std::move(name);
        slot.password = std::move(password);
        keys.push_back(i);
    }
    return keys;
}

// The result always holds at least the separator, so an empty text in the location list can only
// mean a hole, which is how ShuffleLocationsByCity recognizes one.
std::string LocationText(std::string_view first, std::string_view second)
{
    return CutText(first, 30) + ": " + CutText(second, 30);
}

// Consecutive locations with the same first text form a group; the groups are put in a random
// order, each keeping its inner order. Holes (empty texts) are left out.
void ShuffleLocationsByCity(const std::vector<std::string>& firstTexts)
{
    std::vector<StartingLocation>& locations = Login().locations;
    std::vector<std::vector<size_t>> groups;
    const std::string* previous = nullptr;
    for (size_t i = 0; i < locations.size() && i < firstTexts.size(); ++i) {
        if (locations[i].text.empty())
            continue;
        // Only neighbours are compared: the first texts A, A, B, A give the groups {0, 1}, {2} and
        // {3}. A hole leaves previous as it was, so A, hole, A is still one group.
        if (previous == nullptr || *previous != firstTexts[i])
            groups.emplace_back();
        groups.back().push_back(i);
        previous = &firstTexts[i];
    }
    std::vector<StartingLocation> shuffled;
    // The pool holds the numbers of the groups not yet placed. The picked one is overwritten by
    // the last and the pool shrinks by one, so a group is placed exactly once: from 0, 1, 2 a pick
    // at position 0 leaves 2, 1.
    std::vector<size_t> pool(groups.size());
    for (size_t i = 0; i < pool.size(); ++i)
        pool[i] = i;
    while (!pool.empty()) {
        const auto pick = static_cast<size_t>(RandomBelow(static_cast<int32_t>(pool.size())));
        for (size_t at : groups[pool[pick]])
            shuffled.push_back(locations[at]);
        pool[pick] = pool.back();
        pool.pop_back();
    }
    // Entries may change position freely because each carries its server index with it. A list of
    // nothing but holes ends up empty.
    locations = std::move(shuffled);
}

void OpenCombinedServerChooser()
{
    auto* list = new ServerChoiceGump(static_cast<Gump*>(Login().mainMenu), 3500, 100, 100, 100, 100, 0);
    const std::vector<uint8_t> order = ServerOrderByDistance();
    for (uint8_t position : order) {
        // The order holds positions in Login().servers, while the row's value is the server's own
        // index; the two may differ.
        const ServerEntry& e = Login().servers[position];
        list->AddChoice(e.index, e.name.c_str(), 0, nullptr, nullptr);
    }
    RebuildChoiceList(list);
    AttachGump(list, nullptr);
    SetModalGump(list);
    // The login state keeps the pointer so that CloseLoginFlowDialogs and ForgetLoginScreens can
    // delete the chooser later.
    Login().combinedChooser = list;
    Login().closeCombinedChooser = false;
}

} // namespace

void HandleServerList(std::span<const uint8_t> packet)
{
    // Runs before the packet is parsed, so it happens even when the packet turns out too short.
    SendSystemInfoIfDue();
    PacketReader r(packet);
    const uint8_t key = r.U8();
    const uint16_t countWord = r.U16();
    if (!r.ok())
        return;
    SetLoginWindowTitle();
    StoreNextLoginKey(key);
    // Only the low byte counts, and it is signed: 0x0105 means 5 servers, while 0x0080 becomes
    // -128 and is handled like an empty list.
    const auto count = static_cast<int8_t>(countWord & 0xFF);
    if (count <= 0) {
        ShowServersDown();
        return;
    }

    // The list takes the announced size first and is cut to the entries really read after the
    // loop. The latency probe is created before the loop because the loop adds its targets.
    Login().servers.assign(static_cast<size_t>(count), ServerEntry{});
    CreateLatencyProbe();
    size_t read = 0;
    for (; read < static_cast<size_t>(count) && r.Remaining() >= kServerEntryBytes; ++read) {
        ServerEntry& e = Login().servers[read];
        const uint16_t index = r.U16();
        std::string name = CutText(r.FixedText(32), 15);
        const uint8_t fullness = r.U8();
        const auto zone = static_cast<int8_t>(r.U8());
        std::span<const uint8_t> octets = r.Bytes(4);
        // A nameless entry keeps its default values but still takes its place, since read
        // advances, so positions in the list match those in the packet.
        if (name.empty() || octets.size() != 4)
            continue;
        e.index = index;
        e.name = std::move(name);
        e.fullness = fullness;
        e.timeZone = zone;
        // The first octet goes into the lowest byte: the octets 1, 2, 3, 4 give 0x04030201.
        e.address = static_cast<uint32_t>(octets[3]) << 24 | static_cast<uint32_t>(octets[2]) << 16 |
                    static_cast<uint32_t>(octets[1]) << 8 | octets[0];
        // The result is taken as the number of targets, so the new one has the index one below it:
        // 3 gives target 2. Zero or less gives -1, no target.
        const int32_t targets = AddProbeTarget(e.address);
        e.probeTarget = targets > 0 ? targets - 1 : -1;
    }
    // With 5 servers announced but bytes for only 3, the list shrinks to 3 and no unread entries
    // remain.
    Login().servers.resize(read);

    ConnectionRecord* record = GetCurrentConnectionRecord();
    // A further shard is chosen by its record's name, ignoring case, and the selection is sent at
    // once. This branch returns before the login screens are touched.
    if (record != nullptr && record->connection != nullptr && record->connection->IsFurtherShard()) {
        for (const ServerEntry& e : Login().servers) {
            // The list keeps 15 characters of a name: a longer shard name matches its cut form.
            if (!e.name.empty() && strcasecmp(e.name.c_str(), CutText(record->name, 15).c_str()) == 0) {
                record->connection->QueuePacket(BuildServerSelect(e.index).Bytes());
                return;
            }
        }
        char text[256];
        std::snprintf(text, sizeof text, "%s is not in the server list!", record->name.c_str());
        ShowSystemMessage(33, 3, text);
        // The next pump reports the closed connection, which removes its record.
        record->connection->Close();
        return;
    }

    DeleteLoginPopup();
    DeleteLoginGump();
    HideAcctLogin();
    const int32_t local = TimeZoneHours();
    // The distances are filled in before the screen opens, from each server's time zone and the
    // local one.
    for (ServerEntry& e : Login().servers)
        e.distance = TimeZoneDistance(e.timeZone, local);
    OpenServerListScreen();
}

void HandleCharacterServerList(std::span<const uint8_t> packet)
{
    EmptySlots();
    SetLoginWindowTitle();
    // The same packet serves two purposes: with an edit server or on the game server it offers
    // characters, otherwise it offers servers in the combined chooser.
    const bool listCharacters = HasEditServer() || Login().onGameServer;
    // The gump belongs to this function until ShowLoginGump takes it, so an early return must
    // delete it. The later returns happen only when no gump was made.
    LoginGump* gump = listCharacters ? new LoginGump : nullptr;

    PacketReader r(packet);
    const uint8_t count = r.U8();
    const uint8_t key = r.U8();
    if (!r.ok()) {
        delete gump;
        return;
    }
    if (listCharacters)
        Login().announcedSlotCount = count;
    if (!Login().onGameServer)
        StoreNextLoginKey(key);
    // Without character listing the records are still consumed, to reach the server count, but no
    // keys come back, so the null gump is not used.
    for (int32_t slot : ReadSlots(r, count, listCharacters))
        gump->AddCharacterName(Login().slots[static_cast<size_t>(slot)].name, slot);

    // A missing byte reads as 0, and a byte of 128 or more turns negative, so neither enters the
    // server loops.
    const auto servers = static_cast<int8_t>(r.Remaining() > 0 ? r.U8() : 0);
    if (!listCharacters && servers <= 0) {
        ShowServersDown();
        return;
    }
    if (!Login().onGameServer && servers > 0) {
        Login().servers.clear();
        for (int32_t i = 0; i < servers && r.Remaining() >= kShortServerBytes; ++i) {
            const auto index = static_cast<int8_t>(r.U8());
            std::string name = CutText(r.FixedText(16), 15);
            ServerEntry e;
            if (!name.empty()) {
                // The index byte is sign-extended before it is widened: 5 stays 5, while 255
                // becomes -1 and is stored as 65535.
                e.index = static_cast<uint16_t>(static_cast<int16_t>(index));
                e.name = std::move(name);
            }
            Login().servers.push_back(std::move(e));
        }
    } else {
        // The records are passed over so that the next byte read is the location count.
        for (int32_t i = 0; i < servers && r.Remaining() >= kShortServerBytes; ++i)
            r.Skip(kShortServerBytes);
    }

    const auto locations = static_cast<int8_t>(r.Remaining() > 0 ? r.U8() : 0);
    if (!Login().onGameServer && locations > 0) {
        std::vector<StartingLocation>& list = Login().locations;
        list.assign(static_cast<size_t>(locations), StartingLocation{});
        std::vector<std::string> firstTexts(list.size());
        for (int32_t i = 0; i < locations && r.Remaining() >= kLocationBytes; ++i) {
            const auto index = static_cast<int8_t>(r.U8());
            std::string_view first = r.FixedText(31);
            std::string_view second = r.FixedText(31);
            if (first.empty())
                continue;
            // The index byte places the location; one outside the list names nothing.
            if (index < 0 || index >= locations) {
                ReportMessage("starting location index %d outside a list of %d dropped", index, locations);
                continue;
            }
            // Both lists are written at the index the packet gives, not at the loop position, so
            // they stay aligned for the grouping. A repeated index overwrites the earlier entry,
            // and an index never sent leaves a hole that the shuffle drops.
            list[static_cast<size_t>(index)] = {LocationText(first, second), index};
            firstTexts[static_cast<size_t>(index)] = CutText(first, 30);
        }
        ShuffleLocationsByCity(firstTexts);
    }

    DeleteLoginPopup();
    DeleteLoginGump();
    HideAcctLogin();
    if (!listCharacters) {
        // No gump exists on this path, so the function has to return before the character screen
        // below.
        OpenCombinedServerChooser();
        return;
    }
    // Without a character the screen still shows (creation starts from its New button), so the
    // player keeps a way back.
    ShowLoginGump(gump);
    if (gump->RowCount() == 0)
        LoginGump::NewCharacter(gump);
    if (GetConfigSettings().autoLogIn != 0 && Login().loginGump != nullptr)
        Login().loginGump->OnEnterKey();
}

void HandleCharacterList(std::span<const uint8_t> packet)
{
    EmptySlots();
    SetLoginWindowTitle();
    PacketReader r(packet);
    const uint8_t count = r.U8();
    if (!r.ok())
        return;
    Login().announcedSlotCount = count;

    ConnectionRecord* record = GetCurrentConnectionRecord();
    if (record != nullptr && record->connection != nullptr && record->connection->IsFurtherShard()) {
        std::vector<int32_t> keys = ReadSlots(r, count, true);
        // Without a named character there is nothing to play, so no request is sent; the player is
        // told and the record is marked instead.
        if (keys.empty()) {
            char text[256];
            std::snprintf(text, sizeof text, "You have no characters on %s!", record->name.c_str());
            ShowSystemMessage(0, 3, text);
            record->drop = 1;
            return;
        }
        // This is the first named slot, not necessarily slot 0: a blank record 0 followed by a
        // named record 1 gives key 1.
        const CharacterSlot& first = Login().slots[static_cast<size_t>(keys.front())];
        Login().currentCharacterSlot = first.key;
        std::array<uint8_t, 30> block{};
        // The shard's own first character plays, under its name.
        record->connection->QueuePacket(
            BuildPlayCharacter(first.name, std::span<const uint8_t, 30>(block), static_cast<uint32_t>(first.key))
                .Bytes());
        // The further shard becomes the main connection only when none is open; otherwise the
        // present one stays in charge.
        if (!IsConnectionOpen())
            SetMainConnection(record->connection);
        char text[300];
        std::snprintf(text, sizeof text, "Connected to %s with %s", record->name.c_str(), first.name.c_str());
        ShowSystemMessage(0, 3, text);
        return;
    }

    const std::vector<int32_t> keys = ReadSlots(r, count, true);
    // Unlike in the 0x81 handler this count is unsigned, so 200 means 200 locations.
    const uint8_t locations = r.Remaining() > 0 ? r.U8() : 0;
    if (locations > 0) {
        std::vector<StartingLocation>& list = Login().locations;
        list.assign(locations, StartingLocation{});
        for (size_t i = 0; i < locations && r.Remaining() >= kLocationBytes; ++i) {
            const auto index = static_cast<int8_t>(r.U8());
            std::string_view first = r.FixedText(31);
            std::string_view second = r.FixedText(31);
            // Here the locations stay in packet order, unshuffled, and the index byte is kept as
            // data rather than used as a position. A blank first text leaves an empty entry in
            // place.
            if (!first.empty())
                list[i] = {LocationText(first, second), index};
        }
    }
    // The flags are optional at the end of the packet; with fewer than four bytes left the present
    // flags stay.
    if (r.Remaining() >= 4)
        SetFeatureFlags(r.U32());

    auto* gump = new LoginGump;
    for (int32_t key : keys)
        gump->AddCharacterName(Login().slots[static_cast<size_t>(key)].name, key);
    DeleteLoginPopup();
    DeleteLoginGump();
    HideAcctLogin();
    ShowLoginGump(gump);
    // An empty list goes straight to character creation, so automatic login applies only when
    // there is a character row.
    if (gump->RowCount() == 0)
        LoginGump::NewCharacter(gump);
    else if (GetConfigSettings().autoLogIn != 0)
        gump->PlayDefaultCharacter();
}

void HandleLoginDenied(std::span<const uint8_t> packet)
{
    // A missing reason byte reads as 255.
    const uint8_t reason = packet.size() >= 2 ? packet[1] : 255;
    // This text serves the reasons without a case of their own, such as 4 or the 255 of a missing
    // byte. They also keep logOut set, as does reason 0, so dismissing the message leaves for the
    // main menu, while 1, 2, 3 and 9 return to the account screen.
    int32_t message = 3000037;
    bool logOut = true;
    switch (reason) {
    case 0: message = 3000033; break;
    case 1: message = 3000034, logOut = false; break;
    case 2: message = 3000035, logOut = false; break;
    case 3: message = 3000036, logOut = false; break;
    case 9: message = 1062849, logOut = false; break;
    case 254: message = 0; break;
    default: break;
    }
    DeleteLoginPopup();
    // The account screen takes the focus back once the message is dismissed (the box restores
    // the focus it found); giving it now would let Enter log in again under the message.
    if (AcctLoginGump* acct = Login().acctLogin)
        SetFocusGump(acct->passwordField);
    // Reason 254 has no message to wait for, so the gumps are closed, the title and names cleared
    // and a fresh main menu made at once.
    if (message != 0) {
        const std::u16string text = LocalizedText(message);
        ShowLoginMessage(text.c_str(), AcctLoginOwner(), logOut, true);
    } else {
        CloseGumpsExceptPersistent();
        SetWindowTitleText("");
        SetShardName("");
        SetCharacterName("");
        RecreateServiceSocket();
        CreateMainMenu();
    }
    SetConnectionExpected(false);
    // The next login begins at the login server again. Left set, the flag would make the 0x81
    // handler list characters and ignore the servers.
    Login().onGameServer = false;
    Disconnect();
}

namespace {

// The screens a login error ends: character creation and the server list.
void CloseLoginFlowDialogs()
{
    if (ProfessionGump* profession = GetProfessionGump(); profession != nullptr && IsValidObject(profession))
        delete profession;
    if (CharCreationGump* creation = GetCharCreationGump(); creation != nullptr && IsValidObject(creation))
        delete creation;
    DeleteTownMap();
    LoginState& login = Login();
    // Only a live gump is deleted, but the pointer is cleared either way, so no stale address
    // stays in the login state.
    if (login.serverList != nullptr && IsValidObject(login.serverList))
        delete login.serverList;
    login.serverList = nullptr;
    if (login.combinedChooser != nullptr && IsValidObject(login.combinedChooser))
        delete login.combinedChooser;
    login.combinedChooser = nullptr;
    login.closeCombinedChooser = false;
}

// The connection the error ends: nothing more is expected of it, and the login starts over.
void EndErroredConnection()
{
    // The flags are cleared before the disconnect, so the connection is no longer marked as
    // expected when it closes.
    SetLoginConfirmed(false);
    SetConnectionExpected(false);
    Login().onGameServer = false;
    Disconnect();
}

} // namespace

void HandleLoginError(std::span<const uint8_t> packet)
{
    PacketReader r(packet);
    const uint8_t reason = r.U8();
    if (!r.ok())
        return;
    if (reason != 7)
        CloseLoginFlowDialogs();
    // Null unless the character list is still alive. Its presence decides which screen owns the
    // message and, for reason 0, which text shows and whether dismissing it logs out.
    LoginGump* list = Login().loginGump != nullptr && IsValidObject(Login().loginGump) ? Login().loginGump : nullptr;
    // Where the box leads once dismissed. Without the character list the account screen comes
    // back (the main menu holds it), so a refusal from the login server, which hid that screen
    // while it verified, leaves the player where a new login starts.
    Gump* owner = list != nullptr ? static_cast<Gump*>(list) : AcctLoginOwner();
    bool logOut = false;
    int32_t message = 3000014;
    switch (reason) {
    case 0:
        message = list != nullptr ? 3000007 : 3000008;
        logOut = list == nullptr;
        if (list == nullptr)
            owner = nullptr;
        break;
    case 1:
        message = 3000009;
        if (list != nullptr) {
            // The row is removed before the slot number changes, because that number names the
            // row. Afterwards the selection moves back one and stops at 0: slot 3 becomes 2, slot
            // 0 stays 0.
            list->RemoveCharacterName(Login().currentCharacterSlot);
            Login().currentCharacterSlot = std::max(Login().currentCharacterSlot - 1, 0);
            list->SelectPreviousRow();
        }
        break;
    case 2: message = 3000006; break;
    case 5:
        message = 3000012;
        // The game server is gone: its character list goes with it.
        DeleteLoginGump();
        EndErroredConnection();
        // The owner chosen above may be the list just deleted, so it has to be chosen again.
        owner = AcctLoginOwner();
        // Without the account screen (from the world) only a new login leads on.
        logOut = owner == nullptr;
        break;
    case 6: message = 3000013; break;
    case 7: message = 3000005; break;
    case 9:
        message = 1062848;
        // The desktop is saved while the client still counts as in the world. Reason 10 leaves the
        // world too, but without saving.
        SaveDesktop();
        SetInWorld(false);
        EndErroredConnection();
        logOut = true;
        break;
    case 10:
        message = 3000611;
        SetInWorld(false);
        EndErroredConnection();
        logOut = true;
        break;
    default: break;
    }
    const std::u16string text = LocalizedText(message);
    ShowLoginMessage(text.c_str(), owner, logOut, true);
}

void HandleRelay(std::span<const uint8_t> packet)
{
    PacketReader r(packet);
    const uint32_t address = r.U32();
    const uint16_t port = r.U16();
    const uint32_t key = r.U32();
    // The three values are read before the check, so a short packet changes neither the seed nor
    // the connection.
    if (!r.ok())
        return;
    // The seed has to be in place before the connect runs, because ConnectToGameServer puts it
    // into the game login it sends. An address of 0 is passed on and answered there with a
    // message.
    SetConnectionSeed(key);
    ScheduleGameServerConnect(address, port);
}

void HandleVersionRequest(std::span<const uint8_t>) { SendPacket(BuildClientVersion(ClientVersionString())); }

void HandleVersionQuery(std::span<const uint8_t> packet)
{
    PacketReader r(packet);
    const uint32_t value = r.U32();
    // A packet too short to carry the value gets no reply, as there is nothing to echo.
    if (!r.ok())
        return;
    SendPacket(BuildVersionQueryReply(value, ClientVersionString()));
}

void RegisterLoginPacketHandlers()
{
    SetPacketHandler(PacketId::LoginComplete, HandleLoginComplete);
    SetPacketHandler(PacketId::CharacterServerList, HandleCharacterServerList);
    SetPacketHandler(PacketId::LoginDenied, HandleLoginDenied);
    SetPacketHandler(PacketId::LoginError, HandleLoginError);
    SetPacketHandler(PacketId::DeleteResult, HandleDeleteResult);
    SetPacketHandler(PacketId::CharacterListUpdate, HandleCharacterListUpdate);
    SetPacketHandler(PacketId::Relay, HandleRelay);
    SetPacketHandler(PacketId::ServerList, HandleServerList);
    SetPacketHandler(PacketId::CharacterList, HandleCharacterList);
    SetPacketHandler(PacketId::Features, HandleFeatures);
    SetPacketHandler(PacketId::ClientVersion, HandleVersionRequest);
    SetPacketHandler(PacketId::VersionQuery, HandleVersionQuery);
    // The settings-file packets are registered along with the login ones, so start-up needs no
    // separate call for them.
    RegisterSettingsExchange();
}
