// Pointers to windows and world objects kept from one call to the next: once their object is
// gone, a new object at the same address (the validity registry knows addresses, not objects)
// must not be taken for it.
#include "UiFixture.h"

#include "core/DataFiles.h"
#include "core/Memory.h"
#include "fixtures/WorldWriters.h"
#include "ui/Dialogs.h"
#include "world/Items.h"
#include "world/WorldLists.h"

namespace {

class KeptPointerTest : public uitest::UiTest {
protected:
    void SetUp() override
    {
        m_folder.WriteFile("tiledata.mul", fixtures::MakeTiledata({}, {}));
        UiTest::SetUp();
        SetDataDirectory(m_folder.Path());
        WorldModelStartup();
        RegisterUiWorldNotices();
    }
    void TearDown() override
    {
        DeleteAllGumps();
        WorldModelShutdown();
        UiTest::TearDown();
        SetDataDirectory({});
    }
    uitest::TestGump* Open(Gump* parent, WorldObject* owner)
    {
        auto* g = new uitest::TestGump(10, 10, 20, 20, 0x7FFF);
        g->SetOwner(owner);
        AttachGump(g, parent);
        return g;
    }
};

// Items come from a pool that hands the last released slot out first: the next item takes the
// released one's address at once, and a window still naming it would show (and act on) that item.
TEST_F(KeptPointerTest, WindowsLetGoOfAReleasedItemBeforeItsSlotIsReused)
{
    Item* old = CreateItem(0x40000501, 0x0EED, 0);
    uitest::TestGump* window = Open(nullptr, old);
    uitest::TestGump* child = Open(window, old);
    uitest::TestGump* other = Open(nullptr, nullptr);
    Item* kept = CreateItem(0x40000502, 0x0EED, 0);
    other->SetOwner(kept);

    old->Release();
    Item* next = CreateItem(0x40000503, 0x0EED, 0);
    ASSERT_EQ(static_cast<void*>(next), static_cast<void*>(old)) << "the pool no longer reuses the slot";

    EXPECT_EQ(window->m_owner, nullptr);
    EXPECT_EQ(child->m_owner, nullptr);
    EXPECT_EQ(other->m_owner, kept);
    EXPECT_EQ(FindGumpForObject(next, false, false, GetTopGumpHead(), false), nullptr);
}

// A message box gives the keyboard focus back to the gump that had it. The memory of a gump deleted
// meanwhile may hold any gump or world object, registered live again; the focus must not go there.
TEST_F(KeptPointerTest, AMessageBoxDoesNotGiveTheFocusBackToADeletedGump)
{
    uitest::TestGump* field = Open(nullptr, nullptr);
    SetFocusGump(field);
    Gump* box = ShowMessage("Wait", nullptr, 0, 0, 0, 0);
    ASSERT_EQ(FocusGump, box);

    const void* address = field;
    delete field;
    RegisterLiveObject(address); // what a new object at the same address does
    delete box;
    EXPECT_EQ(FocusGump, nullptr);
    UnregisterLiveObject(address);
}

} // namespace
