/*
 * Keeps the demo shard's state for status, skills, profiles, party and the training dummy, and
 * turns client packets into finished reply packets. Start comes first: it copies the world and
 * picks the companion, pet and dummy, whose serials are 0 until then. Answer then switches on the
 * packet id, changes the state and returns the replies in sending order, an empty list meaning no
 * reply. Tick has to be called regularly, as it alone drains the dummy once an attack has set
 * m_fighting.
 */
#include "peer/StatusAnswers.h"

#include "peer/DragAnswers.h"
#include "peer/TestServer.h"

#include "fixtures/MacroWriters.h"
#include "net/Packet.h"
#include "net/PacketIds.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace peer {

namespace {

constexpr uint16_t kDummyMaxHits = 100;
// Sent with the party's target request and compared when the target comes back, so that a target
// meant for another cursor adds nobody.
constexpr uint32_t kPartyCursor = 0x0050A7E1;

// Big-endian read that gives 0 when the packet is too short, so callers may read before checking
// the size but must not take 0 for a real serial.
uint32_t Get32(const std::vector<uint8_t>& b, size_t at)
{
    if (at + 4 > b.size())
        return 0;
    return static_cast<uint32_t>(b[at]) << 24 | static_cast<uint32_t>(b[at + 1]) << 16 |
           static_cast<uint32_t>(b[at + 2]) << 8 | b[at + 3];
}
uint16_t Get16(const std::vector<uint8_t>& b, size_t at)
{
    return at + 2 <= b.size() ? static_cast<uint16_t>(b[at] << 8 | b[at + 1]) : 0;
}
std::vector<uint8_t> Wire(PacketWriter& w) { return w.Finish().WireBytes(); }

PacketWriter GeneralInfo(uint16_t sub)
{
    PacketWriter w(PacketId::GeneralInfo);
    w.U16(sub);
    return w;
}

std::vector<uint8_t> HitsPacket(uint32_t serial, uint16_t maximum, uint16_t hits)
{
    PacketWriter w(PacketId::Hits);
    w.U32(serial).U16(maximum).U16(hits);
    return Wire(w);
}

std::vector<uint8_t> PoisonPacket(uint32_t serial)
{
    PacketWriter w(PacketId::StatusFlagsUpdate);
    w.U32(serial).U16(1).U16(1).U8(1);
    return Wire(w);
}

// The skill number is zero-based here, while the lists write it plus one. Values count tenths, so
// 1000 is 100.0.
std::vector<uint8_t> OneSkill(int32_t skill, uint16_t value, uint8_t lock)
{
    PacketWriter w(PacketId::Skills);
    w.U8(0xDF).U16(static_cast<uint16_t>(skill)).U16(value).U16(value).U8(lock).U16(1000);
    return Wire(w);
}

} // namespace

DemoStatus::Answers DemoStatus::SkillLists() const
{
    const std::vector<fixtures::SkillDef> skills = fixtures::DemoSkills();
    PacketWriter names(PacketId::Skills);
    names.U8(0xFE).U16(static_cast<uint16_t>(skills.size()));
    for (const fixtures::SkillDef& skill : skills)
        names.U8(skill.used).U8(static_cast<uint8_t>(skill.name.size())).Bytes(skill.name.data(), skill.name.size());
    PacketWriter list(PacketId::Skills);
    list.U8(2);
    for (int32_t i = 0; i < 20; ++i)
        list.U16(static_cast<uint16_t>(i + 1)).U16(m_skills[i]).U16(m_skills[i]).U8(m_skillLocks[i]).U16(1000);
    // Ends the list; numbering from 1 keeps 0 free for this.
    list.U16(0);
    return {Wire(names), Wire(list)};
}

std::vector<uint8_t> DemoStatus::CompanionSkills() const
{
    PacketWriter list(PacketId::Skills);
    list.U8(3);
    // Values rise by 25 per skill, from 300 for the first to 775 for the twentieth.
    for (int32_t i = 0; i < 20; ++i)
        list.U16(static_cast<uint16_t>(i + 1)).U16(static_cast<uint16_t>(300 + 25 * i)).U16(300).U8(0).U16(1000);
    list.U16(0);
    return Wire(list);
}

// A stored text wins even when it is empty, so a player who cleared the profile does not get the
// default back.
std::u16string DemoStatus::ProfileOf(uint32_t serial) const
{
    auto profile = m_profiles.find(serial);
    if (profile != m_profiles.end())
        return profile->second;
    return serial == m_world.player.serial ? u"A tester of Velmora." : u"";
}

void DemoStatus::Start(const DemoWorld& world)
{
    m_world = world;
    // The product is reduced before 100 is added, so values stay within 100 to 499: skill 10 gets
    // 470, skill 11 gets 100 + 407 % 400 = 107.
    for (int32_t i = 0; i < 20; ++i)
        m_skills[i] = static_cast<uint16_t>(100 + 37 * i % 400);
    // The roles go by position in the world's mobile list, so reordering that list changes who is
    // who. A missing entry leaves the serial 0.
    m_companion = world.mobiles.size() > 0 ? world.mobiles[0].serial : 0;
    m_pet = world.mobiles.size() > 1 ? world.mobiles[1].serial : 0;
    m_dummy = world.mobiles.size() > 3 ? world.mobiles[3].serial : 0;
    if (auto name = world.names.find(m_pet); name != world.names.end())
        m_petName = name->second;
}

// The pet's name comes from m_petName, which a rename changes; the world's name table keeps the
// old one.
std::string DemoStatus::NameOf(uint32_t serial) const
{
    if (serial == m_pet)
        return m_petName;
    auto name = m_world.names.find(serial);
    return name != m_world.names.end() ? name->second : std::string("someone");
}

uint32_t DemoStatus::PlayerGold() const { return DemoGoldIn(m_world.backpack) + m_bankGold; }

std::vector<uint8_t> DemoStatus::StatusOf(uint32_t serial) const
{
    const bool player = serial == m_world.player.serial;
    const uint16_t maxHits = serial == m_dummy ? kDummyMaxHits : 60;
    const uint16_t hits = serial == m_dummy ? m_dummyHits : 52;
    PacketWriter w(PacketId::Status);
    w.U32(serial).FixedText(NameOf(serial), 30).U16(hits).U16(maxHits);
    // The second byte is the version. It has to agree with the block below, as the extra fields
    // are written only for the player's version 4.
    w.U8(serial == m_pet ? 1 : 0).U8(player ? 4 : 1);
    w.U8(player && m_playerFemale ? 1 : 0).U16(player ? 65 : 40).U16(player ? 48 : 30).U16(player ? 37 : 20); // sex, str, dex, int
    w.U16(44).U16(48).U16(30).U16(37); // stamina, mana
    w.U32(player ? PlayerGold() : 0).U16(player ? 12 : 0).U16(player ? 96 : 0); // gold, value B, weight
    if (player) {
        w.U16(225).U8(1).U8(5);                            // stat cap, followers
        // The cast sends -2 as the 16-bit pattern 0xFFFE.
        w.U16(3).U16(0).U16(5).U16(static_cast<uint16_t>(-2)).U16(10); // resistances, luck
        w.U16(4).U16(9).U32(250);                          // damage low and high, tithing
    }
    return Wire(w);
}

std::vector<uint8_t> DemoStatus::PartyList() const
{
    PacketWriter w = GeneralInfo(6);
    w.U8(1).U8(static_cast<uint8_t>(m_party.size()));
    for (uint32_t serial : m_party)
        w.U32(serial);
    return Wire(w);
}

DemoStatus::Answers DemoStatus::Answer(const ClientPacket& packet)
{
    const std::vector<uint8_t>& b = packet.bytes;
    switch (packet.id) {
    case ToByte(PacketId::StatusRequest): {
        // u32 0xEDEDEDED, u8 type, u32 serial: type 4 asks for the status, 5 for the skills.
        if (b.size() >= 10 && b[5] == 5)
            return SkillLists();
        // Ten bytes are the id, the u32, the type at 5 and the serial at 6.
        if (b.size() < 10 || b[5] != 4)
            return {};
        const uint32_t serial = Get32(b, 6);
        Answers out = {StatusOf(serial)};
        if (serial == m_world.player.serial) {
            PacketWriter w = GeneralInfo(0x19);
            w.U8(2).U32(serial).U8(0).U8(m_locks);
            out.push_back(Wire(w));
        }
        return out;
    }
    case ToByte(PacketId::AttackRequest): {
        const uint32_t serial = Get32(b, 1);
        // A truncated packet reads as serial 0, which would equal an unset m_dummy; the second
        // test rules that out.
        if (serial != m_dummy || m_dummy == 0)
            return {};
        PacketWriter w(PacketId::Attacker);
        w.U32(serial);
        m_fighting = true;
        // Starting the clock here puts the first loss a full second after the attack.
        m_lastDrain = Clock::now();
        return {Wire(w), PoisonPacket(serial), HitsPacket(serial, kDummyMaxHits, m_dummyHits)};
    }
    case ToByte(PacketId::RenameRequest): {
        const uint32_t serial = Get32(b, 1);
        // 35 bytes are the id, the serial and the 30-byte name field.
        if (serial != m_pet || b.size() < 35)
            return {};
        m_petName.assign(reinterpret_cast<const char*>(&b[5]), 30);
        // The name ends at the first NUL; one that fills the field has none and keeps all 30
        // characters.
        m_petName.resize(m_petName.find('\0') == std::string::npos ? 30 : m_petName.find('\0'));
        return {StatusOf(serial)};
    }
    case ToByte(PacketId::Target): {
        // 0x6C: the target of the party's add request joins.
        const uint32_t cursor = Get32(b, 2);
        const uint32_t serial = Get32(b, 7);
        if (!m_addPending || cursor != kPartyCursor)
            return {};
        // Cleared before the serial is looked at, so a target on nothing or on the player also
        // uses up the request.
        m_addPending = false;
        if (serial == 0 || serial == m_world.player.serial)
            return {};
        // The party comes into being with its first joiner, and the player stands at its head.
        if (m_party.empty())
            m_party.push_back(m_world.player.serial);
        m_party.push_back(serial);
        return {PartyList()};
    }
    case ToByte(PacketId::GeneralInfo): return AnswerGeneralInfo(b);
    case ToByte(PacketId::TextCommand): {
        // Type 0x24 "skill 0": the used skill rises by 0.1.
        if (b.size() < 5 || b[3] != 0x24)
            return {};
        // The conversion stops at the blank, so "7 0" uses skill 7.
        const int32_t skill = std::atoi(std::string(b.begin() + 4, b.end()).c_str());
        if (skill < 0 || skill >= 20)
            return {};
        m_skills[skill] = static_cast<uint16_t>(std::min(m_skills[skill] + 1, 1000));
        return {OneSkill(skill, m_skills[skill], m_skillLocks[skill])};
    }
    case ToByte(PacketId::Skills): {
        // A lock request: u16 skill, u8 state.
        const uint16_t skill = Get16(b, 3);
        if (b.size() < 6 || skill >= 20)
            return {};
        // The remainder keeps the lock within 0 to 2 whatever the client sends.
        m_skillLocks[skill] = b[5] % 3;
        return {OneSkill(skill, m_skills[skill], m_skillLocks[skill])};
    }
    case ToByte(PacketId::ProfileReply): {
        // Kind 0 asks for a profile, kind 1 updates one (u16 1, u16 n, n big-endian units).
        if (b.size() < 8)
            return {};
        const uint32_t serial = Get32(b, 4);
        if (b[3] == 1) {
            std::u16string text;
            const uint16_t count = Get16(b, 10);
            // The count is the client's claim, so the packet's end bounds the loop as well; a
            // count that is too large just gives the units present.
            for (size_t i = 0; i < count && 12 + 2 * i + 1 < b.size(); ++i)
                text.push_back(static_cast<char16_t>(Get16(b, 12 + 2 * i)));
            m_profiles[serial] = text;
            std::fprintf(stderr, "demo shard: profile of 0x%08X updated (%zu characters)\n", serial, text.size());
            return {};
        }
        PacketWriter w(PacketId::ProfileReply);
        w.U32(serial).ZText(NameOf(serial)).Utf16BigEndian(u"Seen on the demo shard.").U16(0);
        w.Utf16BigEndian(ProfileOf(serial)).U16(0);
        return {Wire(w)};
    }
    case ToByte(PacketId::HelpRequest):
        // The help button is answered with the demo's server gump.
        std::fprintf(stderr, "demo shard: 0x%02X received (%zu bytes)\n", packet.id, b.size());
        return {DemoServerGumpPacket()};
    default: return {};
    }
}

DemoStatus::Answers DemoStatus::AnswerGeneralInfo(const std::vector<uint8_t>& b)
{
    const uint16_t sub = Get16(b, 3);
    if (sub == 0x1A && b.size() >= 7) {
        // The stat lock: echoed as the player's locks.
        const uint8_t stat = b[5], state = b[6] & 3;
        // The three locks share one byte, two bits each: stat 0 in bits 4-5, stat 1 in bits 2-3,
        // any other in bits 0-1. From 0, stat 1 with state 2 gives 0x08; stat 0 with state 1 then
        // gives 0x18.
        const int shift = stat == 0 ? 4 : stat == 1 ? 2 : 0;
        m_locks = static_cast<uint8_t>((m_locks & ~(3 << shift)) | state << shift);
        PacketWriter w = GeneralInfo(0x19);
        w.U8(2).U32(m_world.player.serial).U8(0).U8(m_locks);
        return {Wire(w)};
    }
    if (sub != 6 || b.size() < 6)
        return {};
    switch (b[5]) {
    case 1: { // add: ask for the new member
        // Nobody joins yet: the flag stays set until the Target case of Answer receives the reply
        // to this cursor.
        m_addPending = true;
        PacketWriter w(PacketId::Target);
        w.U8(0).U32(kPartyCursor).U8(0).U32(0).U16(0).U16(0).U8(0).U8(0).U16(0);
        return {Wire(w)};
    }
    case 2: { // remove
        const uint32_t serial = Get32(b, 6);
        std::erase(m_party, serial);
        PacketWriter w = GeneralInfo(6);
        w.U8(2).U8(static_cast<uint8_t>(m_party.size())).U32(serial);
        for (uint32_t member : m_party)
            w.U32(member);
        // Done after the packet is built, so it still lists who remained. Removing the companion
        // from a party of two sends a count of 1 with the player, and then the party is dissolved,
        // since one member alone is no party.
        if (serial == m_world.player.serial || m_party.size() < 2)
            m_party.clear();
        return {Wire(w)};
    }
    case 4: { // party text: everybody sees it, and the companion answers
        if (m_party.empty())
            return {};
        std::u16string text;
        for (size_t at = 6; at + 1 < b.size() && (b[at] | b[at + 1]) != 0; at += 2)
            text.push_back(static_cast<char16_t>(b[at] << 8 | b[at + 1]));
        Answers out;
        for (uint32_t sender : {m_world.player.serial, m_companion}) {
            // The companion answers only as a member; the player's own line goes out first in
            // either case.
            if (sender == m_companion && std::find(m_party.begin(), m_party.end(), m_companion) == m_party.end())
                continue;
            PacketWriter w = GeneralInfo(6);
            w.U8(4).U32(sender).Utf16BigEndian(sender == m_companion ? u"I heard: " + text : text).U16(0);
            out.push_back(Wire(w));
        }
        return out;
    }
    default: return {};
    }
}

// Takes at most one step per call, however late it comes, because m_lastDrain is set to now and
// missed seconds are not made up.
DemoStatus::Answers DemoStatus::Tick(Clock::time_point now)
{
    if (!m_fighting || now - m_lastDrain < std::chrono::seconds(1))
        return {};
    m_lastDrain = now;
    // Hits go 100, 93 and so on down to 9 and 2, and then back to 100, so the dummy never reaches
    // 0 and the fight runs until EndFight.
    m_dummyHits = m_dummyHits > 7 ? static_cast<uint16_t>(m_dummyHits - 7) : kDummyMaxHits;
    return {HitsPacket(m_dummy, kDummyMaxHits, m_dummyHits)};
}

} // namespace peer
