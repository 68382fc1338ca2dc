// The three-state image button: the art it shows by state, its hit area (the first row and column
// miss), and the event code its listener gets on the release, even when the pointer left it.
#include "ui/Controls.h"
#include "ui/UiFixture.h"

namespace {

class CountingListener : public ChangeListener {
public:
    void Notify(int32_t code) override { codes.push_back(code); }
    std::vector<int32_t> codes;
};

class SimpleButtonTest : public uitest::UiTest {
protected:
    std::map<int32_t, fixtures::GumpArtSpec> ExtraGumpArt() override
    {
        return {{2436, fixtures::MakeSolidGump(12, 12, 0x0111)},
                {2437, fixtures::MakeSolidGump(12, 12, 0x0222)},
                {2438, fixtures::MakeSolidGump(12, 12, 0x0333)}};
    }
    SimpleButton* MakeButton(ChangeListener* listener)
    {
        auto* button = new SimpleButton;
        button->normalArt = 2436;
        button->hoverArt = 2437;
        button->pressedArt = 2438;
        button->listener = listener;
        button->eventCode = 42;
        button->m_x = 100;
        button->m_y = 100;
        button->m_width = button->m_stride = 24;
        button->m_height = 20;
        button->EnsureImageBlock(0, 24, 20);
        button->RenderFace();
        AttachGump(button, nullptr);
        return button;
    }
};

TEST_F(SimpleButtonTest, ReportsOnReleaseWhereverThePointerIsAndTheEdgeMisses)
{
    CountingListener listener;
    SimpleButton* button = MakeButton(&listener);
    EXPECT_FALSE(button->HitTest(0, 5));
    EXPECT_FALSE(button->HitTest(5, 0));
    EXPECT_TRUE(button->HitTest(1, 1));
    EXPECT_FALSE(button->HitTest(24, 5));
    // A press at the button's left column reaches what lies below, not the button.
    Mouse(platform::MessageType::LeftButtonDown, 100, 105);
    Mouse(platform::MessageType::LeftButtonUp, 100, 105);
    EXPECT_TRUE(listener.codes.empty());

    Mouse(platform::MessageType::LeftButtonDown, 105, 105);
    EXPECT_EQ(button->pressed, 1);
    EXPECT_EQ(button->CurrentArt(), 2438);
    EXPECT_EQ(GumpBlockPixels(button->ImageBlock(0))[7 * 24 + 10], 0x0333); // the face at (10, 7)
    Mouse(platform::MessageType::LeftButtonUp, 300, 300);
    EXPECT_EQ(listener.codes, (std::vector<int32_t>{42}));
    EXPECT_EQ(button->pressed, 0);
    EXPECT_EQ(GumpBlockPixels(button->ImageBlock(0))[7 * 24 + 10], 0x0111);

    button->OnMouseOver(3, 3);
    EXPECT_EQ(button->CurrentArt(), 2437);
    button->OnMouseLeave();
    EXPECT_EQ(button->CurrentArt(), 2436);
    EXPECT_FALSE(button->IsClosable());
}

} // namespace
