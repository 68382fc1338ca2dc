// The demo shard's side of the status windows, the bars and the party: the status reply (0x11,
// with the player's stat locks), the stat-lock echo, renaming the pet, the training dummy that
// loses hits and is poisoned while the player attacks it, and a party with the companion that
// joins when targeted and answers party text; the skills with their lists, uses and locks.
#pragma once

#include "peer/WorldScript.h"

#include <algorithm>
#include <chrono>
#include <map>
#include <cstdint>
#include <string>
#include <vector>

namespace peer {

struct ClientPacket;

class DemoStatus {
public:
    using Answers = std::vector<std::vector<uint8_t>>;
    using Clock = std::chrono::steady_clock;

    void Start(const DemoWorld& world);
    // The answers to a packet of the game side (none for the ids it does not handle).
    Answers Answer(const ClientPacket& packet);
    // While the player fights the dummy, it loses hits once a second (0xA1).
    Answers Tick(Clock::time_point now);
    // The player left the world (logged out, lost the connection or died): the fight is over.
    void EndFight() { m_fighting = false; }
    bool Fighting() const { return m_fighting; }

    // A character made in this run takes the player's place: its name and its sex.
    void NewCharacter(const std::string& name, bool female)
    {
        m_world.names[m_world.player.serial] = name;
        m_playerFemale = female;
    }
    // The player plays a character of this name.
    void NameCharacter(const std::string& name) { m_world.names[m_world.player.serial] = name; }
    // The player whose packets are answered now: on a shard of several players, each in turn
    // (gold, bank, skills and locks are the shard's one set).
    void SetPlayer(uint32_t serial, const std::string& name)
    {
        m_world.player.serial = serial;
        m_world.names[serial] = name;
    }
    // The player's gold: the coins in the backpack and what the bank keeps, which pays what the
    // backpack cannot.
    uint32_t PlayerGold() const;
    uint32_t BankGold() const { return m_bankGold; }
    void TakeFromBank(uint32_t gold) { m_bankGold -= std::min(gold, m_bankGold); }
    // The status packet of a serial (version 4 for the player, 1 for others).
    std::vector<uint8_t> StatusOf(uint32_t serial) const;
    uint16_t DummyHits() const { return m_dummyHits; }
    const std::vector<uint32_t>& Party() const { return m_party; }
    // The skills: the names (0x3A 0xFE) and the player's list with caps (type 2); the companion's
    // list (type 3), which the spoken word "skills" asks for.
    Answers SkillLists() const;
    std::vector<uint8_t> CompanionSkills() const;
    // The profile text the shard keeps for a serial (updates replace it).
    std::u16string ProfileOf(uint32_t serial) const;
    uint16_t SkillValue(int32_t skill) const { return skill >= 0 && skill < 20 ? m_skills[skill] : 0; }

private:
    Answers AnswerGeneralInfo(const std::vector<uint8_t>& b);
    std::vector<uint8_t> PartyList() const;
    std::string NameOf(uint32_t serial) const;

    DemoWorld m_world;
    uint32_t m_dummy = 0;
    uint32_t m_pet = 0;
    uint32_t m_companion = 0;
    std::string m_petName = "a horse";
    uint16_t m_dummyHits = 100;
    bool m_fighting = false;
    bool m_playerFemale = false;
    uint32_t m_bankGold = 1400;
    Clock::time_point m_lastDrain{};
    uint8_t m_locks = 0;
    bool m_addPending = false;
    std::vector<uint32_t> m_party;
    std::map<uint32_t, std::u16string> m_profiles;
    uint16_t m_skills[20] = {};
    uint8_t m_skillLocks[20] = {};
};

} // namespace peer
