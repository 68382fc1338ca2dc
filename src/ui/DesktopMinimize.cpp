// Minimise spots: the grid of places where minimised gumps line up, and minimising and restoring
// a gump.
#include "ui/Desktop.h"
#include "ui/Gump.h"
#include "ui/GumpManager.h"

#include "core/Options.h"
#include "graphics/ScreenRect.h"

#include <algorithm>
#include <vector>

namespace {

struct Spot {
    int32_t x;
    int32_t y;
};
std::vector<Spot> g_spots;

// The grid: columns from x 16 every 96 pixels, rows from y 16 every 64, each column top to bottom.
constexpr int32_t kSpotFirst = 16;
constexpr int32_t kSpotColumn = 96;
constexpr int32_t kSpotRow = 64;
constexpr int32_t kSpotRightMargin = 112;
constexpr int32_t kSpotBottomMargin = 80;

bool Held(int32_t x, int32_t y)
{
    return std::any_of(g_spots.begin(), g_spots.end(), [&](const Spot& s) { return s.x == x && s.y == y; });
}

} // namespace

bool FindMinimizeSpot(int32_t& x, int32_t& y)
{
    int32_t w = ScreenWidth, h = ScreenHeight;
    for (int32_t sx = kSpotFirst; sx < w - kSpotRightMargin; sx += kSpotColumn) {
        for (int32_t sy = kSpotFirst; sy < h - kSpotBottomMargin; sy += kSpotRow) {
            if (Held(sx, sy))
                continue;
            if (g_spots.size() == g_spots.capacity())
                g_spots.reserve(g_spots.size() + 8);
            g_spots.push_back({sx, sy});
            x = sx;
            y = sy;
            return true;
        }
    }
    return false;
}

void ReleaseMinimizeSpot(int32_t x, int32_t y)
{
    auto it = std::find_if(g_spots.begin(), g_spots.end(), [&](const Spot& s) { return s.x == x && s.y == y; });
    if (it != g_spots.end())
        g_spots.erase(it);
}

void ReleaseMinimizeSpot(Gump* gump)
{
    if (gump == nullptr || (gump->m_minimiseSpotX == 0 && gump->m_minimiseSpotY == 0))
        return;
    ReleaseMinimizeSpot(gump->m_minimiseSpotX, gump->m_minimiseSpotY);
    gump->m_minimiseSpotX = gump->m_minimiseSpotY = 0;
}

int32_t MinimizeSpotCount() { return static_cast<int32_t>(g_spots.size()); }

void ClearMinimizeSpots() { g_spots.clear(); }

void Gump::Minimize()
{
    if (m_minimiseSpotX == 0 && m_minimiseSpotY == 0 && GetOption(BoolOpt::AutoArrangeMinimized)) {
        int32_t x = 0, y = 0;
        // A gump minimised before goes back where its minimised form last stood, while no other
        // gump holds that place; otherwise to the first free spot.
        if (m_minimiseSpotUsed != 0 && !Held(m_minimisedX, m_minimisedY)) {
            g_spots.push_back({m_minimisedX, m_minimisedY});
            m_minimiseSpotX = m_minimisedX;
            m_minimiseSpotY = m_minimisedY;
        } else if (FindMinimizeSpot(x, y)) {
            m_minimiseSpotX = m_minimisedX = x;
            m_minimiseSpotY = m_minimisedY = y;
        }
    }
    m_restoredX = m_x;
    m_restoredY = m_y;
    m_minimiseSpotUsed = 1;
    m_minimised = 1;
    m_x = m_minimisedX;
    m_y = m_minimisedY;
}

void Gump::Restore()
{
    // The minimised form reopens where it was left; its spot is free for other gumps meanwhile
    // (released once: the spot values are cleared with it).
    m_minimisedX = m_x;
    m_minimisedY = m_y;
    m_minimised = 0;
    m_x = m_restoredX;
    m_y = m_restoredY;
    ReleaseMinimizeSpot(this);
    KeepRestoredClearOfMenuBar(this);
}
