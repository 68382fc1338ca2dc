// The spellbook and the weapon abilities against the demo shard on the loopback: the book opens
// from a double click with the spells of 0xBF 0x1B in bit order, a spell icon casts (0xBF 0x1C) and
// the shard's toggle (0xBF 0x25) redraws the book and the icon; an ability selected before an
// attack is cleared by the shard (0xBF 0x21).
#include "fixtures/DemoShardTest.h"

#include "core/Memory.h"
#include "gumps/character/CharacterGumps.h"
#include "gumps/character/IconGumps.h"
#include "gumps/character/SpellbookGump.h"
#include "gumps/character/Spells.h"
#include "net/PacketIds.h"
#include "ui/GumpManager.h"
#include "world/Items.h"
#include "world/Mobile.h"
#include "world/ObjectUse.h"
#include "world/WorldLists.h"

namespace {

class SpellLoopbackTest : public fixtures::DemoShardTest {
protected:
    void TearDown() override
    {
        ResetSpellState();
        SetFeatureFlags(0);
        DemoShardTest::TearDown();
    }
};

TEST_F(SpellLoopbackTest, BookIconToggleAndAbilityAtTheShard)
{
    EnterDemoWorld();
    // The login screens' part the test plays leaves out the character list's flags: set them as
    // the demo shard sends them (bit 5, the newer forms).
    SetFeatureFlags(0x2C);
    const peer::DemoWorld& world = m_server.World();

    Item* backpack = ThePlayer->GetLayerItem(21);
    ASSERT_NE(backpack, nullptr);
    UseObject(backpack);
    ASSERT_TRUE(RunUntil([&] { return FindObjectBySerial(world.spellbook) != nullptr; }));
    Item* book = FindObjectBySerial(world.spellbook);
    ASSERT_TRUE(book->IsSpellbook());

    UseObject(book);
    ASSERT_TRUE(RunUntil([] { return FindTopGumpOfKind(GumpKind::Spellbook) != nullptr; }));
    ASSERT_TRUE(RunUntil([book] { return static_cast<SpellbookItem*>(book)->GetSpellCount() == 21; }));
    auto* window = GumpCast<SpellbookGump>(FindTopGumpOfKind(GumpKind::Spellbook));
    const auto* spells = static_cast<SpellbookItem*>(book);
    EXPECT_EQ(spells->GetSpell(0), 1);
    EXPECT_EQ(spells->GetSpell(19), 20);
    EXPECT_EQ(spells->GetSpell(20), 64);
    EXPECT_EQ(window->m_pageCount, 8 + 21);

    auto* icon = new SpellIconGump(500, 300, 20);
    AttachGump(icon, nullptr, 1);
    const uint16_t plain = GumpBlockPixels(icon->ImageBlock(0))[20 * icon->m_stride + 20];
    icon->Activate(0, 0);
    ASSERT_TRUE(RunUntil([] { return IsSpellToggled(20); }));
    const std::vector<uint8_t> cast = {0xBF, 0, 9, 0, 0x1C, 0, 2, 0, 20};
    EXPECT_EQ(GameReceived(PacketId::GeneralInfo).back(), cast);
    EXPECT_NE(GumpBlockPixels(icon->ImageBlock(0))[20 * icon->m_stride + 20], plain);

    // The weapon in hand is the demo's war axe: abilities 1 and 5.
    UpdateWeaponAbilities();
    EXPECT_EQ(GetPrimaryAbility(), 1);
    SelectAbility(GetPrimaryAbility());
    SendPacket(BuildAttackRequest(world.mobiles[2].serial));
    ASSERT_TRUE(RunUntil([] { return GetSelectedAbility() == 0; }));
    EXPECT_EQ(GameReceived(PacketId::EncodedCommand).size(), 1u);
}

} // namespace
