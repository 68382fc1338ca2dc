// Message boxes of one size one after another: each shows the frame its art draws now, without
// what an ornamented box before it drew, and art read from another data folder draws its own.
#include "UiFixture.h"

#include "ui/Dialogs.h"
#include "ui/GumpManager.h"

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

namespace {

class MessageBoxTest : public uitest::UiTest {
protected:
    std::map<int32_t, fixtures::GumpArtSpec> ExtraGumpArt() override
    {
        std::map<int32_t, fixtures::GumpArtSpec> art;
        for (int32_t id = 3500; id <= 3508; ++id)
            art[id] = fixtures::MakeSolidGump(8, 8, 0x03E0);
        return art;
    }
    // Opens a large box, takes its picture and closes it.
    static std::vector<uint16_t> BoxPicture(int32_t ornament)
    {
        Gump* box = ShowMessage("Three unique skills", nullptr, 1, 0, 0, ornament);
        const uint16_t* pixels = box->GetPixels();
        std::vector<uint16_t> picture(pixels, pixels + static_cast<size_t>(box->m_stride) * box->m_height);
        delete box;
        return picture;
    }
};

TEST_F(MessageBoxTest, EachBoxShowsTheFrameItsArtDrawsNow)
{
    const std::vector<uint16_t> plain = BoxPicture(0);
    EXPECT_EQ(BoxPicture(0), plain);
    const std::vector<uint16_t> ornamented = BoxPicture(1);
    ASSERT_EQ(ornamented.size(), plain.size());
    EXPECT_NE(ornamented, plain);
    EXPECT_EQ(BoxPicture(0), plain);

    // The same ids from another data folder: the frame's centre piece in another colour.
    std::map<int32_t, fixtures::GumpArtSpec> art = fixtures::MakeDemoDialogGumpArt();
    art.merge(ExtraGumpArt());
    art[2604] = fixtures::MakeSolidGump(16, 16, 0x7C00);
    m_files.reset();
    fixtures::WriteGumpArt(m_folder.Path(), art);
    m_files = std::make_unique<fixtures::OpenedDataFiles>(m_folder.Path());
    const std::vector<uint16_t> recoloured = BoxPicture(0);
    ASSERT_EQ(recoloured.size(), plain.size());
    EXPECT_NE(recoloured, plain);
    EXPECT_GT(std::count(recoloured.begin(), recoloured.end(), uint16_t{0x7C00}), 0);
}

// A plain box makes its picture when it is first drawn or read, after a frame art change as well;
// a box answered before then made none.
TEST_F(MessageBoxTest, APlainBoxIsComposedWhenFirstDrawn)
{
    const std::vector<uint16_t> plain = BoxPicture(0);
    Gump* box = ShowMessage("Three unique skills", nullptr, 1, 0, 0, 0);
    EXPECT_TRUE(box->ComposePending());
    EXPECT_EQ(box->ImageBlock(0), nullptr);
    box->Draw(ScreenRect{0, 0, 640, 480});
    EXPECT_FALSE(box->ComposePending());
    ASSERT_NE(box->ImageBlock(0), nullptr);
    const uint16_t* pixels = GumpBlockPixels(box->ImageBlock(0));
    EXPECT_EQ(std::vector<uint16_t>(pixels, pixels + static_cast<size_t>(box->m_stride) * box->m_height), plain);
    delete box;

    // A small box's hit test reads its picture: composed for it too.
    box = ShowMessage("Must choose one to continue.", nullptr, 0, 0, 0, 0);
    EXPECT_TRUE(box->ComposePending());
    EXPECT_TRUE(box->HitTest(box->m_width / 2, box->m_height / 2));
    EXPECT_FALSE(box->ComposePending());
    delete box;

    // An ornamented box draws its frame at once.
    box = ShowMessage("Three unique skills", nullptr, 1, 0, 0, 1);
    EXPECT_FALSE(box->ComposePending());
    EXPECT_NE(box->ImageBlock(0), nullptr);
    delete box;
}

} // namespace
