/*
 * Runs a window that edits a mode and two slider values and sends them with a war-mode request.
 * The constructor fills a full and a minimised picture and sets the buttons and thumbs from the
 * stored values. Working the mode buttons and sliders changes only the window; Apply reads them
 * back, and SendFightingStyle stores and sends the result. OnChildChanged keeps the two mode
 * buttons exclusive and shows or hides both sliders with them. A file-wide pointer names the
 * current window, and opening another destroys the one before it.
 */
#include "gumps/character/FightingStyleGump.h"

#include "gumps/character/CharacterGumps.h"

#include "core/Memory.h"
#include "graphics/GumpArt.h"
#include "graphics/Spans.h"
#include "net/GameConnection.h"
#include "net/PacketBuilders.h"
#include "platform/Platform.h"
#include "ui/Controls.h"
#include "ui/Cursor.h"
#include "ui/Dialogs.h"
#include "ui/GumpBlit.h"
#include "ui/GumpManager.h"
#include "ui/MouseInput.h"
#include "world/Mobile.h"
#include "world/WarMode.h"

#include <cstdlib>

namespace {

constexpr int32_t kWindowArt = 2110;
constexpr int32_t kMinimisedArt = 2131;
constexpr int32_t kTrackStart = 92, kTrackEnd = 197;
constexpr int32_t kThumbArt = 2117, kThumbPressedArt = 2118;

FightingStyleGump* g_window = nullptr;

// The handlers below act only when this cast yields a window, so a button with another kind of
// parent does nothing.
FightingStyleGump* Window(Gump* parent) { return GumpCast<FightingStyleGump>(parent); }

void ApplyButton(Gump* parent)
{
    if (FightingStyleGump* w = Window(parent))
        w->Apply();
}
void ApplyAndCloseButton(Gump* parent)
{
    if (FightingStyleGump* w = Window(parent)) {
        // Apply has to come before the delete, because it reads the mode button and the thumbs
        // through the window.
        w->Apply();
        delete w;
    }
}
void SecondModeButton(Gump* parent)
{
    if (FightingStyleGump* w = Window(parent))
        w->SelectSecondMode();
}
void MinimiseButton(Gump* parent)
{
    if (parent != nullptr && IsValidObject(parent) && parent->m_minimised == 0)
        parent->Minimize();
}
void UpperDown(Gump* parent)
{
    if (FightingStyleGump* w = Window(parent))
        FightingStyleGump::StepDown(w->m_upper);
}
void UpperUp(Gump* parent)
{
    if (FightingStyleGump* w = Window(parent))
        FightingStyleGump::StepUp(w->m_upper);
}
void LowerDown(Gump* parent)
{
    if (FightingStyleGump* w = Window(parent))
        FightingStyleGump::StepDown(w->m_lower);
}
void LowerUp(Gump* parent)
{
    if (FightingStyleGump* w = Window(parent))
        FightingStyleGump::StepUp(w->m_lower);
}

ButtonGump* Attach(Gump* window, ButtonGump* button)
{
    AttachGump(button, window);
    return button;
}

// Uses three art ids in a row: art and art + 1 go to the button and art + 2 becomes its over
// image. Base 2119 therefore takes 2119 to 2121, and the next button's base is 2122.
ButtonGump* ArtButton(Gump* window, int32_t x, int32_t y, int32_t mode, int32_t initial, ButtonCallback callback,
                      int32_t art)
{
    auto* button = new ButtonGump(x, y, mode, initial, callback, art, art + 1, 0);
    button->overArt = art + 2;
    return Attach(window, button);
}

ButtonGump* RectButton(Gump* window, int32_t l, int32_t t, int32_t r, int32_t b, int32_t mode, ButtonCallback callback)
{
    return Attach(window, new ButtonGump(l, t, r, b, mode, 0, callback, 0));
}

} // namespace

FightingStyleGump* GetFightingStyleGump() { return g_window; }

FightingStyleGump::FightingStyleGump(int32_t x, int32_t y)
{
    m_debugName = "fightingstyle gump";
    m_x = m_restoredX = x;
    m_y = m_restoredY = y;
    m_artId = kWindowArt;
    int32_t w = 0, h = 0, mw = 0, mh = 0;
    GetGumpSize(kWindowArt, &w, &h);
    GetGumpSize(kMinimisedArt, &mw, &mh);
    m_width = w;
    m_height = h;
    m_minimisedWidth = mw;
    m_minimisedHeight = mh;
    // Both pictures are addressed with this one stride, in Draw and HitTest too, so it has to fit
    // the wider of them.
    m_stride = std::max(w, mw);
    if (uint16_t* block = EnsureImageBlock(0, w, h); block != nullptr && w > 0 && h > 0)
        DrawGump(SpanCopyOpaque, kWindowArt, 0, 0, GumpBlockPixels(block), m_stride, h);
    if (uint16_t* block = EnsureImageBlock(1, mw, mh); block != nullptr && mw > 0 && mh > 0)
        DrawGump(SpanCopyOpaque, kMinimisedArt, 0, 0, GumpBlockPixels(block), m_stride, mh);

    const std::array<int32_t, 3>& style = GetFightingStyleValues();
    // Only a stored mode of exactly 1 turns on the first button and shows the sliders; any other
    // value turns on the second.
    const bool modeOne = style[0] == 1;
    m_upper = new ThumbGump(kTrackStart, 107, 0, kTrackEnd, this, kThumbArt);
    m_upper->overArt = kThumbPressedArt;
    AttachGump(m_upper, this);
    // The value is placed as a part of 100, the scale SliderValue reads back.
    SetThumbPosition(m_upper, style[1], 100);
    m_lower = new ThumbGump(kTrackStart, 150, 0, kTrackEnd, this, kThumbArt);
    m_lower->overArt = kThumbPressedArt;
    AttachGump(m_lower, this);
    SetThumbPosition(m_lower, style[2], 100);
    m_upper->m_visible = m_lower->m_visible = modeOne ? 1 : 0;

    RectButton(this, 81, 108, 91, 121, ButtonGump::kRepeat, UpperDown);
    RectButton(this, 198, 108, 206, 121, ButtonGump::kRepeat, UpperUp);
    RectButton(this, 81, 150, 91, 164, ButtonGump::kRepeat, LowerDown);
    RectButton(this, 198, 150, 206, 164, ButtonGump::kRepeat, LowerUp);
    m_modeOne = ArtButton(this, 151, 64, ButtonGump::kToggle, modeOne ? 1 : 0, nullptr, 2111);
    m_modeZero = ArtButton(this, 85, 64, ButtonGump::kToggle, modeOne ? 0 : 1, nullptr, 2114);
    RectButton(this, 254, 20, 277, 44, ButtonGump::kClick, MinimiseButton)->visibleWhenMinimised = 0;
    ArtButton(this, 25, 177, ButtonGump::kClick, 0, CloseOwnerGump, 2119);
    ArtButton(this, 88, 178, ButtonGump::kClick, 0, ApplyButton, 2122);
    ArtButton(this, 151, 177, ButtonGump::kClick, 0, SecondModeButton, 2125);
    ArtButton(this, 213, 177, ButtonGump::kClick, 0, ApplyAndCloseButton, 2128);
    g_window = this;
}

FightingStyleGump::~FightingStyleGump()
{
    // If a newer window has been recorded meanwhile, destroying an older one must not clear its
    // pointer.
    if (g_window == this)
        g_window = nullptr;
}

int32_t FightingStyleGump::SliderValue(const ThumbGump* slider)
{
    // A travel of no length would divide by zero below, so it reads as 0.
    if (slider == nullptr || slider->maxX <= slider->minX)
        return 0;
    // The division truncates. With a travel from 92 to 197, x 144 gives 52 * 100 / 105 = 49, and x
    // 93 still gives 0, so one arrow step does not always change the value.
    return (slider->m_x - slider->minX) * 100 / (slider->maxX - slider->minX);
}

void FightingStyleGump::Apply()
{
    int32_t mode = m_modeOne->m_currentImage == 1 ? 1 : 0;
    SendFightingStyle(mode, SliderValue(m_upper), SliderValue(m_lower));
}

void FightingStyleGump::SelectSecondMode()
{
    // The image is set before the call because OnChildChanged decides by it: at 1 the other
    // buttons go off and the sliders hide. Nothing is sent until Apply runs.
    m_modeZero->m_currentImage = 1;
    OnChildChanged(m_modeZero);
}

void FightingStyleGump::StepDown(ThumbGump* slider)
{
    // The arrow buttons remain when the mode hides the thumbs, so the visibility test is what
    // stops them from moving a hidden thumb. Each call moves one pixel and stops at the end of the
    // travel.
    if (slider != nullptr && slider->m_visible != 0 && slider->m_x > slider->minX)
        --slider->m_x;
}

void FightingStyleGump::StepUp(ThumbGump* slider)
{
    if (slider != nullptr && slider->m_visible != 0 && slider->m_x < slider->maxX)
        ++slider->m_x;
}

void FightingStyleGump::OnChildChanged(Gump* child)
{
    auto* button = GumpCast<ButtonGump>(child);
    // A mode button that has come on switches the other buttons off. One that has gone off was the
    // active one, so the else branch turns it on again; a click can't leave both modes off.
    if (button == nullptr || button->m_currentImage == 1) {
        for (Gump* c = m_firstChild; c != nullptr && IsValidObject(c); c = c->m_next)
            if (c != child && c->IsKind(GumpKind::Button))
                c->m_currentImage = 0;
        const int32_t shown = m_modeOne->m_currentImage == 1 ? 1 : 0;
        m_upper->m_visible = m_lower->m_visible = shown;
    } else {
        button->m_currentImage = 1;
    }
}

void FightingStyleGump::Draw(const ScreenRect& clip)
{
    if (m_visible == 0)
        return;
    const uint16_t* block = ImageBlock(m_minimised != 0 ? 1 : 0);
    int32_t sx = 0, sy = 0;
    GumpToScreen(this, sx, sy);
    ScreenRect own{sx, sy, sx + GumpBlockWidth(block), sy + GumpBlockHeight(block)}, inner;
    if (block == nullptr || !ClipRect(own, clip, inner))
        return;
    BlitGumpPixels(GumpBlockPixels(block), m_stride, GumpBlockWidth(block), GumpBlockHeight(block), sx, sy, inner, GumpBlit::SkipZero);
    if (m_minimised != 0)
        return;
    // Children are drawn from last to first, so the first child ends up on top where they overlap.
    for (Gump* child = m_lastChild; child != nullptr && IsValidObject(child); child = child->m_prev)
        child->Draw(inner);
}

bool FightingStyleGump::HitTest(int32_t x, int32_t y)
{
    const uint16_t* block = ImageBlock(m_minimised != 0 ? 1 : 0);
    if (block == nullptr || x < 0 || y < 0 || x >= GumpBlockWidth(block) || y >= GumpBlockHeight(block))
        return false;
    // Zero pixels are the ones Draw skips, so the pointer passes through the holes in the art.
    return GumpBlockPixels(block)[static_cast<size_t>(y) * m_stride + x] != 0;
}

void FightingStyleGump::OnLeftButtonDown(int32_t x, int32_t y)
{
    BringToFront(0);
    m_pressX = x;
    m_pressY = y;
    m_press.Press();
}

void FightingStyleGump::OnMouseTick()
{
    m_press.Tick();
}

void FightingStyleGump::OnMouseDrag(int32_t x, int32_t y)
{
    SetStandardCursor(0);
    // More than 4 pixels on either axis turns a press into a drag: pressed at x 50, x 54 can still
    // be a click and x 55 cannot. The move below does not wait for this, so a held window follows
    // even a one-pixel change.
    if (m_press.held != 0 && m_press.clickState != 0 && (std::abs(x - m_pressX) > 4 || std::abs(y - m_pressY) > 4)) {
        m_press.dragging = 1;
        m_press.clickState = 0;
    }
    if (m_press.held != 0)
        MoveGumpBy(this, x - m_pressX, y - m_pressY, 1, nullptr, 1);
}

void FightingStyleGump::OnLeftButtonUp(int32_t, int32_t)
{
    // A double click matters only to the minimised picture, which it turns back into the full
    // window.
    if (m_press.Release() == PressEnd::DoubleClick && m_minimised != 0)
        Restore();
    SetCaptureGump(nullptr);
}

void FightingStyleGump::OnRightButtonUp(int32_t, int32_t)
{
    // The mouse capture is given up first, while the window still exists. Closing this way sends
    // nothing and drops unapplied changes.
    SetCaptureGump(nullptr);
    delete this;
}

// --- What the rest of the client reaches

void SendFightingStyle(int32_t mode, int32_t value1, int32_t value2)
{
    // Stored before sending, so a window built later starts from the values just applied. The
    // request repeats the player's present war flag rather than switching it.
    SetFightingStyleValues({mode, value1, value2});
    SendPacket(BuildWarModeRequest(GetPlayerWarFlag() ? 1 : 0, static_cast<uint8_t>(mode), static_cast<uint8_t>(value1),
                                   static_cast<uint8_t>(value2)));
}

Gump* OpenFightingStyleGump(int32_t x, int32_t y, bool minimised)
{
    // One window at most: another restore record moves the open one.
    if (g_window != nullptr && IsValidObject(g_window))
        delete g_window;
    // The new window starts from the stored values, so unapplied changes in the old one are lost.
    // A minimised window ignores x and y and is built at 0, 0.
    auto* window = new FightingStyleGump(minimised ? 0 : x, minimised ? 0 : y);
    AttachGump(window, nullptr);
    if (minimised)
        window->Minimize();
    return window;
}
