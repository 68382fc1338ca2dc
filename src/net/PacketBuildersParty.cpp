// The general-information requests of the party and the status windows, and the help-queue
// tools' text command.
#include "net/PacketBuilders.h"

#include "core/Session.h"
#include "net/GameConnection.h"

#include <algorithm>

namespace {

constexpr uint8_t kAdd = 1, kRemove = 2, kPrivate = 3, kMessage = 4, kLoot = 6, kAccept = 8, kDecline = 9;
// Limits in UTF-16 units, terminator not counted. The private limit is two units lower because the
// four-byte serial precedes that text: 4 + 2 * 116 and 2 * 118 both make 236 bytes.
constexpr size_t kMessageMax = 118, kPrivateMax = 116;

// Adds the party kind byte after the subcommand and leaves the writer open for that kind's fields.
PacketWriter BeginParty(uint8_t kind)
{
    PacketWriter w = BeginGeneralInfo(GeneralInfoCommand::Party);
    w.U8(kind);
    return w;
}

// Up to the first 0 unit and at most max units, then the terminator.
void PartyText(PacketWriter& w, std::u16string_view text, size_t max)
{
    // Without a 0 unit, find returns npos and max wins; substr then stops at the text's own end. A
    // five-unit text with max 118 stays five units.
    text = text.substr(0, std::min(text.find(u'\0'), max));
    w.Utf16BigEndian(text).U16(0);
}

// Guards the two senders below that drop their request when there is no main connection; the other
// senders here pass their packet to SendPacket unconditionally.
bool HasGameConnection() { return GetMainConnection() != nullptr; }

} // namespace

Packet BuildPartyAddMember(uint32_t serial) { return BeginParty(kAdd).U32(serial).Finish(); }
Packet BuildPartyRemoveMember(uint32_t serial) { return BeginParty(kRemove).U32(serial).Finish(); }

// The recipient's serial goes before the text, as the text runs up to its terminator.
Packet BuildPartyPrivateMessage(std::u16string_view text, uint32_t serial)
{
    PacketWriter w = BeginParty(kPrivate);
    w.U32(serial);
    PartyText(w, text, kPrivateMax);
    return w.Finish();
}

Packet BuildPartyMessage(std::u16string_view text)
{
    // An empty text still yields a packet, holding just the terminator after the kind.
    PacketWriter w = BeginParty(kMessage);
    PartyText(w, text, kMessageMax);
    return w.Finish();
}

Packet BuildPartyLootPermission(bool canLoot) { return BeginParty(kLoot).U8(canLoot ? 1 : 0).Finish(); }
Packet BuildPartyAccept(uint32_t leader) { return BeginParty(kAccept).U32(leader).Finish(); }
Packet BuildPartyDecline(uint32_t leader) { return BeginParty(kDecline).U32(leader).Finish(); }

Packet BuildStatLock(uint8_t stat, uint8_t state)
{
    return BeginGeneralInfo(GeneralInfoCommand::StatLock).U8(stat).U8(state).Finish();
}

void SendPartyAddMember(uint32_t serial) { SendPacket(BuildPartyAddMember(serial)); }
void SendPartyRemoveMember(uint32_t serial) { SendPacket(BuildPartyRemoveMember(serial)); }
void SendPartyPrivateMessage(std::u16string_view text, uint32_t serial)
{
    SendPacket(BuildPartyPrivateMessage(text, serial));
}
void SendPartyMessage(std::u16string_view text) { SendPacket(BuildPartyMessage(text)); }
void SendPartyLootPermission(bool canLoot) { SendPacket(BuildPartyLootPermission(canLoot)); }

// Answers the inviter recorded in the party table, so that serial must still be there when this is
// called.
void SendPartyAccept()
{
    const PartyMemberTable& party = GetPartyMemberTable();
    SendPacket(BuildPartyAccept(party.inviterSerial));
    // Follows the acceptance as a second packet. The flag is read from the table after the first
    // send, and any nonzero value goes out as 1.
    SendPacket(BuildPartyLootPermission(party.canLoot != 0));
}

// Reads the inviter from the same table and leaves the entry as it is.
void SendPartyDecline() { SendPacket(BuildPartyDecline(GetPartyMemberTable().inviterSerial)); }

void SendPointerArrowClick(uint8_t button)
{
    if (HasGameConnection())
        SendPacket(BeginGeneralInfo(GeneralInfoCommand::PointerArrowClick).U8(button).Finish());
}

void SendCloseStatus(uint32_t serial)
{
    if (HasGameConnection())
        SendPacket(BeginGeneralInfo(GeneralInfoCommand::CloseStatus).U32(serial).Finish());
}

// These two moves carry no fields: the subcommand alone is the request.
void SendLegacyPrimaryMove() { SendPacket(BeginGeneralInfo(GeneralInfoCommand::LegacyPrimaryMove).Finish()); }
void SendLegacySecondaryMove() { SendPacket(BeginGeneralInfo(GeneralInfoCommand::LegacySecondaryMove).Finish()); }

