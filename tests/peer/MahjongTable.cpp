/*
 * Keeps the state of one mahjong table and turns each request into a change of that state plus the
 * packets that tell it back. Open comes first: it stores the table's serial, which the packets
 * carry and Answer compares, then lays the walls and seats the players. Answer changes the tiles,
 * players or table state and sends again only the part that changed. Nothing is random: m_rolls
 * alone drives both the dice and the faces of the walls.
 */
#include "peer/MahjongTable.h"

#include "net/Packet.h"

#include <algorithm>

namespace peer {

namespace {

std::vector<uint8_t> Wire(PacketWriter& w) { return w.Finish().WireBytes(); }

uint16_t Be16At(const std::vector<uint8_t>& b, size_t at)
{
    // Bytes past the end read as 0, so the short cases in Answer need no length check of their
    // own.
    return at + 1 < b.size() ? static_cast<uint16_t>(b[at] << 8 | b[at + 1]) : 0;
}
uint32_t Be32At(const std::vector<uint8_t>& b, size_t at)
{
    return static_cast<uint32_t>(Be16At(b, at)) << 16 | Be16At(b, at + 2);
}

} // namespace

void DemoMahjongTable::BuildWalls()
{
    // Four walls of 17 stacked pairs: along the top and bottom upright, along the sides lying;
    // the top and bottom walls stand inside the seats' labels and score sticks, which lie along
    // the table's centre at y 152 to 170 and 500 to 518.
    for (int32_t n = 0; n < 136; ++n) {
        // Tile 35 is in wall 1, column 0, upper layer (z 1), at 165, 180; with m_rolls 0 its face
        // is 245 % 34 + 1 = 8. As 7 and 34 share no factor, each face from 1 to 34 comes up
        // exactly four times, whatever m_rolls is.
        Tile& t = m_tiles[n];
        const int32_t wall = n / 34, column = (n % 34) / 2;
        t.face = static_cast<uint8_t>((n * 7 + m_rolls * 5) % 34 + 1);
        t.z = static_cast<uint8_t>(n % 2);
        t.flags = 0;
        switch (wall) {
        case 0: t.x = static_cast<int16_t>(165 + 20 * column), t.y = 460, t.orientation = 1; break;
        case 1: t.x = static_cast<int16_t>(165 + 20 * column), t.y = 180, t.orientation = 1; break;
        case 2: t.x = 120, t.y = static_cast<int16_t>(165 + 20 * column), t.orientation = 0; break;
        default: t.x = 520, t.y = static_cast<int16_t>(165 + 20 * column), t.orientation = 0; break;
        }
    }
}

std::vector<uint8_t> DemoMahjongTable::Header(uint16_t sub) const
{
    PacketWriter w(PacketId::Mahjong);
    w.U32(m_table).U16(sub);
    return Wire(w);
}

std::vector<uint8_t> DemoMahjongTable::PlayersPacket() const
{
    PacketWriter w(PacketId::Mahjong);
    w.U32(m_table).U16(2).U16(static_cast<uint16_t>(m_players.size()));
    for (const Player& p : m_players)
        w.U32(p.serial).U8(p.state).U8(p.seat).U32(static_cast<uint32_t>(p.score)).U32(p.flags).FixedText(p.name, 30).U8(0);
    return Wire(w);
}

std::vector<uint8_t> DemoMahjongTable::TilesPacket() const
{
    PacketWriter w(PacketId::Mahjong);
    w.U32(m_table).U16(4).U16(136);
    for (int32_t n = 0; n < 136; ++n) {
        // Nine bytes a tile, in the same field order as TilePacket.
        const Tile& t = m_tiles[n];
        w.U8(static_cast<uint8_t>(n)).U8(t.face).U16(static_cast<uint16_t>(t.x)).U16(static_cast<uint16_t>(t.y));
        w.U8(t.z).U8(t.orientation).U8(t.flags);
    }
    return Wire(w);
}

std::vector<uint8_t> DemoMahjongTable::TilePacket(uint8_t number) const
{
    // The modulo keeps any byte inside the 136 tiles: 140 picks tile 4.
    const Tile& t = m_tiles[number % 136];
    PacketWriter w(PacketId::Mahjong);
    w.U32(m_table).U16(3).U8(number).U8(t.face).U16(static_cast<uint16_t>(t.x)).U16(static_cast<uint16_t>(t.y));
    w.U8(t.z).U8(t.orientation).U8(t.flags);
    return Wire(w);
}

std::vector<uint8_t> DemoMahjongTable::StatePacket() const
{
    PacketWriter w(PacketId::Mahjong);
    w.U32(m_table).U16(5).U32(m_options).U8(m_die1).U8(m_die2).U8(m_dealerValue);
    w.U16(static_cast<uint16_t>(m_dealerX)).U16(static_cast<uint16_t>(m_dealerY)).U8(m_dealerOrientation);
    w.U16(static_cast<uint16_t>(m_wallX)).U16(static_cast<uint16_t>(m_wallY));
    return Wire(w);
}

std::vector<std::vector<uint8_t>> DemoMahjongTable::Open(uint32_t table, uint32_t player, const std::string& name)
{
    // Set before the packets are built, since each of them starts with it. Dice, options and
    // dealer keep their values from an earlier opening.
    m_table = table;
    BuildWalls();
    // The player gets seat 1, which Answer relies on to find this entry again.
    m_players = {{player, 1, 1, 500, 0, name},
                 {0x00000901, 2, 0, 480, 0, "Aiko"},
                 {0x00000902, 2, 2, 510, 0, "Bram"},
                 {0x00000903, 2, 3, 505, 0, "Cato"}};
    return {Header(25), PlayersPacket(), TilesPacket(), StatePacket()};
}

std::vector<std::vector<uint8_t>> DemoMahjongTable::Answer(const std::vector<uint8_t>& b)
{
    // The table's serial stands in bytes 3 to 6 and the subcommand in 7 and 8; a packet for
    // another table gets no answer.
    if (b.size() < 9 || Be32At(b, 3) != m_table)
        return {};
    const uint16_t sub = Be16At(b, 7);
    switch (sub) {
    case 6: // the player leaves: the seat is free
        // The entry stays in the list with state 0, so the packet still names four players.
        for (Player& p : m_players)
            if (p.seat == 1)
                p.state = 0;
        return {PlayersPacket()};
    case 11:
        // The first roll gives 5 % 6 + 1 = 6 and 3 % 6 + 1 = 4, the second 5 and 1.
        ++m_rolls;
        m_die1 = static_cast<uint8_t>(m_rolls * 5 % 6 + 1);
        m_die2 = static_cast<uint8_t>(m_rolls * 3 % 6 + 1);
        return {StatePacket()};
    case 12:
    case 13:
        // The new count shifts the faces by 5, and BuildWalls puts moved tiles back in their
        // walls.
        ++m_rolls;
        BuildWalls();
        return {TilesPacket(), StatePacket()};
    case 17:
        // Only the low byte of the 32-bit options is kept.
        m_options = Be32At(b, 9) & 0xFF;
        return {StatePacket()};
    case 21:
        m_wallX = static_cast<int16_t>(Be16At(b, 9));
        m_wallY = static_cast<int16_t>(Be16At(b, 11));
        return {StatePacket()};
    case 22:
        for (Player& p : m_players)
            if (p.seat == 1)
                p.flags = Be32At(b, 9);
        return {PlayersPacket()};
    case 23: { // number, o now, o new, up now, up new, x, y, z now, x, y, z new
        // The last byte read is 23, so 24 are needed. Only the new values are used; the old ones
        // are not compared with the tile.
        if (b.size() < 9 + 15)
            return {};
        const uint8_t number = b[9];
        Tile& t = m_tiles[number % 136];
        t.orientation = static_cast<uint8_t>(b[11] % 4);
        t.flags = b[13] != 0 ? 0x10 : 0;
        t.x = static_cast<int16_t>(Be16At(b, 19));
        t.y = static_cast<int16_t>(Be16At(b, 21));
        t.z = b[23];
        return {TilePacket(number)};
    }
    case 24: // orientation, value, x, y
        if (b.size() < 9 + 6)
            return {};
        m_dealerOrientation = static_cast<uint8_t>(b[9] % 4);
        m_dealerValue = static_cast<uint8_t>(b[10] % 4);
        m_dealerX = static_cast<int16_t>(Be16At(b, 11));
        m_dealerY = static_cast<int16_t>(Be16At(b, 13));
        return {StatePacket()};
    default: return {};
    }
}

} // namespace peer
