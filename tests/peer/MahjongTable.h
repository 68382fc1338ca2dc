// The demo shard's mahjong table: a double click on it seats the player (controlling the table)
// with three named players and builds four walls of tiles; the table then applies and tells back
// the moves, rolls the dice, reshuffles, keeps the options and frees the seat of a player who
// leaves. Positions are table terms (the client turns them into its own view).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace peer {

class DemoMahjongTable {
public:
    // The packets that open the table for the player: 25, all players (2), the tiles (4), the
    // table state (5).
    std::vector<std::vector<uint8_t>> Open(uint32_t table, uint32_t player, const std::string& name);
    // The answer to a 0xDA the client sent (as received, length big-endian).
    std::vector<std::vector<uint8_t>> Answer(const std::vector<uint8_t>& packet);

private:
    struct Tile {
        uint8_t face = 0;
        int16_t x = 0, y = 0;
        uint8_t z = 0, orientation = 0, flags = 0;
    };
    struct Player {
        uint32_t serial = 0;
        uint8_t state = 0, seat = 0;
        int32_t score = 0;
        uint32_t flags = 0;
        std::string name;
    };
    void BuildWalls();
    std::vector<uint8_t> Header(uint16_t sub) const;
    std::vector<uint8_t> PlayersPacket() const;
    std::vector<uint8_t> TilesPacket() const;
    std::vector<uint8_t> TilePacket(uint8_t number) const;
    std::vector<uint8_t> StatePacket() const;

    uint32_t m_table = 0;
    Tile m_tiles[136];
    std::vector<Player> m_players;
    uint32_t m_options = 0;
    uint8_t m_die1 = 1, m_die2 = 1;
    uint8_t m_dealerValue = 0, m_dealerOrientation = 1;
    int16_t m_dealerX = 300, m_dealerY = 560;
    int16_t m_wallX = 330, m_wallY = 330;
    uint32_t m_rolls = 0;
};

} // namespace peer
