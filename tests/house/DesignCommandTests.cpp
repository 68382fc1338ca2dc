// The design commands at the wire (0xD7 to the player's serial, 32-bit arguments) and the
// placement rules per tool on the 8 x 8 foundation.
#include "house/HouseTestSupport.h"

#include "house/DesignCommands.h"
#include "house/HouseCustomization.h"
#include "net/PacketIds.h"

namespace {

using namespace housetest;
using fixtures::kHouseFloor;
using fixtures::kHouseFloorB;
using fixtures::kHouseWall;

// Cases set up the shared designer through Design, call the house command functions, then check
// the result on two sides: the packets through Commands, the pieces in the house through
// GraphicsAt. Offsets count from the house's own tile, so offset 1 is kHouseX + 1.
class DesignCommandTest : public HouseTest {
protected:
    HouseDesigner& D() { return TheHouseDesigner(); }
    // Begins a design only when none is running, so a case table can call this again and again:
    // the first call opens the house, later ones change just height, tool and piece. The player is
    // moved first because the house the player stands in is the one designed.
    void Design(int32_t playerZ, int32_t tool, int32_t piece)
    {
        StandAt(kHouseX, kHouseY, playerZ);
        if (D().HouseSerial() == 0)
            D().BeginHouseDesign(kHouseSerial);
        D().SetDesignTool(tool);
        D().SetSelectedPiece(piece);
    }
    // Each 0xD7: the command number and its 32-bit arguments.
    std::vector<std::vector<int64_t>> Commands() const
    {
        std::vector<std::vector<int64_t>> out;
        for (const auto& p : Sent(PacketId::EncodedCommand)) {
            // Bytes 0 to 2 are the packet id and length, 3 to 6 the serial, 7 and 8 the command,
            // high byte first.
            std::vector<int64_t> c = {p[7] << 8 | p[8]};
            // An argument takes five bytes: a lead byte, then the 32-bit value, high byte first.
            // The bound leaves out the closing byte: with three arguments the packet has 25 bytes,
            // the groups start at 9, 14 and 19, and 24 + 5 is past the end. The signed cast turns
            // FFFFFFFE back into -2.
            for (size_t at = 9; at + 5 <= p.size(); at += 5)
                c.push_back(static_cast<int32_t>(uint32_t{p[at + 1]} << 24 | uint32_t{p[at + 2]} << 16 |
                                                 uint32_t{p[at + 3]} << 8 | p[at + 4]));
            out.push_back(c);
        }
        return out;
    }
};

TEST_F(DesignCommandTest, PlacingAPieceSendsCommandSixOnceAndPutsItDownAtOnce)
{
    Design(7, 0, kHouseFloorB);
    PlaceSelectedPieceAt(m_house, kHouseX + 1, kHouseY + 1);
    // The same call again must add neither a packet nor a piece; the checks below expect one of
    // each.
    PlaceSelectedPieceAt(m_house, kHouseX + 1, kHouseY + 1);
    EXPECT_EQ(Commands(), (std::vector<std::vector<int64_t>>{{6, kHouseFloorB, 1, 1}}));
    EXPECT_EQ(GraphicsAt(1, 1, 7), (std::vector<int32_t>{kHouseFloorB}));
    const std::vector<uint8_t> wire = Sent(PacketId::EncodedCommand)[0];
    // Id and length, serial, command, three arguments of five bytes and the closing byte: 25 in
    // all.
    EXPECT_EQ(wire.size(), 3u + 4 + 2 + 3 * 5 + 1);
    EXPECT_EQ(wire.back(), 0x0A);
}

TEST_F(DesignCommandTest, RoofPiecesGoAtTheRoofHeightTheLowOnesThreeLower)
{
    Design(7, 0, fixtures::kHouseLowRoof);
    D().SetRoofMode(true);
    D().ChangeRoofHeight(3);
    D().ChangeRoofHeight(3);
    ASSERT_EQ(D().RoofHeight(), 6);
    PlaceSelectedPieceAt(m_house, kHouseX + 1, kHouseY + 1);
    D().SetSelectedPiece(fixtures::kHouseRoof);
    PlaceSelectedPieceAt(m_house, kHouseX + 2, kHouseY + 1);
    // With the roof height at 6 the low piece is sent with 6 - 3 = 3 and lands at z 7 + 3 = 10;
    // the other is sent with 6 and lands at 13.
    EXPECT_EQ(Commands(), (std::vector<std::vector<int64_t>>{{19, fixtures::kHouseLowRoof, 1, 1, 3},
                                                             {19, fixtures::kHouseRoof, 2, 1, 6}}));
    EXPECT_EQ(GraphicsAt(1, 1, 10), (std::vector<int32_t>{fixtures::kHouseLowRoof}));
    EXPECT_EQ(GraphicsAt(2, 1, 13), (std::vector<int32_t>{fixtures::kHouseRoof}));
}

TEST_F(DesignCommandTest, ErasingSendsNegativeOffsetsAndNeverTakesTheDefaultFloor)
{
    Design(7, 1, -1);
    D().AddDesignComponent(kHouseSerial, {static_cast<uint16_t>(kHouseWall), 0, -2, -1, 7});
    D().AddDesignComponent(kHouseSerial, {static_cast<uint16_t>(kHouseFloor), 0, 2, 2, 7});
    D().AddDesignComponent(kHouseSerial, {static_cast<uint16_t>(kHouseFloorB), 0, 3, 2, 7});
    // Three erasures, two packets: the one for the default floor sends nothing. Unlike placing
    // with command 6, erasing sends the z as its last argument.
    EraseComponent(m_house, ComponentAt(kHouseWall, -2, -1, 7));
    EraseComponent(m_house, ComponentAt(kHouseFloor, 2, 2, 7));
    EraseComponent(m_house, ComponentAt(kHouseFloorB, 3, 2, 7));
    EXPECT_EQ(Commands(), (std::vector<std::vector<int64_t>>{{5, kHouseWall, -2, -1, 7}, {5, kHouseFloorB, 3, 2, 7}}));
    EXPECT_TRUE(GraphicsAt(-2, -1, 7).empty());
    EXPECT_EQ(GraphicsAt(3, 2, 7), (std::vector<int32_t>{kHouseFloor})) << "the default floor comes back on floor 1";
}

TEST_F(DesignCommandTest, FloorsOneToFourAreSentAndTheViewsReset)
{
    Design(7, 6, -1);
    D().SetFloorView(2, 5);
    // 0 and 5 lie outside the range and send nothing, so the single packet is the one for floor 2.
    for (int32_t floor : {0, 5, 2})
        SelectDesignFloor(floor);
    EXPECT_EQ(Commands(), (std::vector<std::vector<int64_t>>{{18, 2}}));
    // View 5, set above, is back to 0 once the floor was chosen.
    EXPECT_EQ(D().GetFloorView(2), 0);
    SendDesignButtonCommand(DesignCommand::Backup);
    SendDesignButtonCommand(DesignCommand::Revert);
    // Just the last packet is compared, the one for Revert; it carries no arguments.
    EXPECT_EQ(Commands().back(), (std::vector<int64_t>{26}));
}

TEST_F(DesignCommandTest, CommitSendsOnlyALegalHouse)
{
    Design(7, 0, kHouseFloorB);
    // A floor on the foundation's west column is no legal floor.
    D().AddDesignComponent(kHouseSerial, {static_cast<uint16_t>(kHouseFloorB), 0, -3, 1, 7});
    // Offset -3 is x 997, the west column. The refusal sends nothing, and the piece has to come
    // out again before the second try, which needs a legal house.
    EXPECT_FALSE(CommitDesign());
    EXPECT_TRUE(Commands().empty());
    D().RemoveDesignComponent(kHouseSerial, {static_cast<uint16_t>(kHouseFloorB), 0, -3, 1, 7});
    D().AddDesignComponent(kHouseSerial, {static_cast<uint16_t>(kHouseFloorB), 0, 1, 1, 7});
    EXPECT_TRUE(CommitDesign());
    EXPECT_EQ(Commands(), (std::vector<std::vector<int64_t>>{{4}}));
}

TEST_F(DesignCommandTest, WherePiecesMayGoByTool)
{
    // Bounds: x 997..1004, y 997..1005 with the front row; three floors.
    struct Case {
        const char* what;
        // Heights 7, 27 and 47 put the player on floors 1, 2 and 3. x and y are world tiles, not
        // offsets. The demo stair block runs three rows north from its tile: at y 1003 it ends at
        // 1000, at y 1000 it would reach 997, the north row.
        int32_t playerZ, tool, piece, x, y;
        bool allowed;
    } cases[] = {
        {"inside", 7, 0, kHouseFloorB, 1001, 1001, true},
        {"on the front row", 7, 0, kHouseFloorB, 1001, 1005, false},
        {"outside", 7, 0, kHouseFloorB, 1006, 1001, false},
        {"a plain wall on the west column", 7, 2, kHouseWall, 997, 1001, false},
        {"an east-extending wall on the west column", 7, 2, fixtures::kHouseWallVariant, 997, 1001, true},
        {"a wall on the corner with the south-east flag", 7, 2, fixtures::kHouseWallVariant, 997, 997, true},
        {"a wall on the corner without it", 7, 2, kHouseWall, 997, 997, false},
        {"a stair piece on the front row", 7, 4, fixtures::kHouseStairNorth, 1001, 1005, true},
        {"a stair piece at the front row's west end", 7, 4, fixtures::kHouseStairNorth, 997, 1005, false},
        {"a stair piece from floor 2", 27, 4, fixtures::kHouseStairNorth, 1001, 1005, false},
        {"a stair block inside", 7, 3, fixtures::kDemoStairBlockMulti, 1001, 1003, true},
        {"a stair block reaching the north row", 7, 3, fixtures::kDemoStairBlockMulti, 1001, 1000, false},
        {"a stair block from the top floor", 47, 3, fixtures::kDemoStairBlockMulti, 1001, 1003, false},
        {"the erase tool", 7, 1, kHouseFloorB, 1001, 1001, false},
        {"the pick tool", 7, 5, kHouseFloorB, 1001, 1001, false},
    };
    for (const Case& c : cases) {
        Design(c.playerZ, c.tool, c.piece);
        EXPECT_EQ(D().CanPlaceAt(c.x, c.y), c.allowed) << c.what;
    }
}

} // namespace
