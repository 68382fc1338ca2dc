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

} // namespace
