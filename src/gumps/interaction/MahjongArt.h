// The art and the drawing the mahjong board and its pieces share. Main thread only.
#pragma once

#include "gumps/interaction/MahjongBoard.h"

#include "graphics/GumpArt.h"

#include <cstdint>

namespace mahjong_art {

constexpr int32_t kBoardArt = 11264, kPanelArt = 11265, kTileArt = 11340, kDealerArt = 11300, kWallBreakArt = 11320;
constexpr int32_t kStickArt = 11321, kDieArt = 11279;
constexpr int32_t kToggleOff = 11400, kToggleOn = 11410;
constexpr int32_t kPanelButton = 11390, kPanelButtonOver = 11391, kPanelButtonDown = 11392;
constexpr int32_t kPanelOptionOff = 9720, kPanelOptionOn = 9723;
constexpr int32_t kLeaveText = 1062694;
constexpr int32_t kTargetingCursor = 19;
constexpr uint32_t kSlideMs = 1000;
constexpr uint16_t kLabelColour = 0x7BDE, kControllerColour = 0x7FE0;

// Turned gump art arrives with bit 15 set; the images keep 5-5-5 colours, 0 transparent.
inline void CopyTurned(uint16_t* d, const uint16_t* s, int32_t count)
{
    for (int32_t i = 0; i < count; ++i)
        if (s[i] != 0)
            d[i] = static_cast<uint16_t>(s[i] & 0x7FFF) != 0 ? static_cast<uint16_t>(s[i] & 0x7FFF) : 1;
}

inline void ArtSize(int32_t id, int32_t& w, int32_t& h)
{
    w = h = 0;
    GetGumpSize(id, &w, &h);
}

// True when the player controls the open table.
inline bool Controls()
{
    MahjongGame* game = GetMahjongGame();
    return game != nullptr && game->Controls();
}

} // namespace mahjong_art
