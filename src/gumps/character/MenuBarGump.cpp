/*
 * Builds and draws a bar of text buttons that can collapse to a stub. The constructor renders two
 * framed images up front, 0 for the full bar and 1 for the stub, then attaches the toggle and the
 * buttons as children. Draw picks the image from the toggle's state, and HitTest reads that same
 * choice, so the clickable shape follows what was last drawn. A file-level pointer to one button
 * is shared with the help system and cleared by the destructor.
 */
#include "gumps/character/MenuBarGump.h"

#include "gumps/character/CharacterGumps.h"

#include "core/Memory.h"
#include "core/ProgramState.h"
#include "graphics/GumpArt.h"
#include "graphics/GumpComposition.h"
#include "graphics/SurfacePrimitives.h"
#include "net/GameConnection.h"
#include "net/PacketBuilders.h"
#include "services/Help.h"
#include "services/ServiceSocket.h"
#include "ui/Controls.h"
#include "ui/GumpBlit.h"
#include "ui/GumpManager.h"
#include "ui/GumpRegistry.h"
#include "ui/MouseInput.h"
#include "ui/SpeechLine.h"
#include "world/Mobile.h"
#include "world/WorldLists.h"

#include <algorithm>
#include <string>

namespace {

constexpr int32_t kBarWidth = 610, kBarHeight = 27, kStubWidth = 30;

TextButtonGump* g_helpButton = nullptr;

// Rows are written m_stride pixels apart, not width, so the constructor must set m_stride first.
// The stub fills just the first 30 pixels of each 610-pixel row.
void FramedBlock(Gump* bar, int32_t index, int32_t width)
{
    uint16_t* block = bar->EnsureImageBlock(index, width, kBarHeight);
    if (block == nullptr)
        return;
    PixelBlock frame(static_cast<uint16_t>(width), kBarHeight);
    DrawGumpFrame(5054, frame, true);
    uint16_t* pixels = GumpBlockPixels(block);
    for (int32_t y = 0; y < kBarHeight; ++y)
        for (int32_t x = 0; x < width; ++x)
            pixels[static_cast<size_t>(y) * bar->m_stride + x] = frame.At(x, y);
}

} // namespace

MenuBarGump::MenuBarGump()
{
    m_debugName = "menubar";
    m_x = m_y = 0;
    m_width = m_stride = kBarWidth;
    m_height = kBarHeight;
    FramedBlock(this, 0, kBarWidth);
    FramedBlock(this, 1, kStubWidth);
    m_currentImage = 0;
    int32_t w1 = 0, w2 = 0;
    GetGumpSize(2443, &w1, nullptr);
    GetGumpSize(2445, &w2, nullptr);
    collapseToggle = new ToggleControlGump(5, 3, 5537, 5540, 1, 902, "", 1, 0, 0);
    AttachGump(collapseToggle, this);
    struct Entry {
        int32_t art;
        int32_t message;
        ButtonCallback callback;
    };
    const Entry entries[] = {{2443, 3000430, OpenRadarButton},   {2445, 3001020, OpenPaperdollButton},
                             {2445, 3000431, OpenBackpackButton}, {2445, 3000129, OpenJournalButton},
                             {2443, 3000131, OpenChatButton},     {2443, 3000134, HelpRequestButton},
                             {2443, 0, OpenContextHelpButton}};
    // Buttons start where the stub ends and follow each other by art width: 30, then 30 + w1, then
    // 30 + w1 + w2.
    int32_t x = kStubWidth;
    for (const Entry& e : entries) {
        auto* button = new TextButtonGump(x, 1, ButtonGump::kClick, 0, e.callback, e.art, e.art, 0);
        button->overArt = e.art;
        if (e.message != 0)
            button->SetLocalizedText(e.message);
        else
            button->SetText(u"< ? >");
        AttachGump(button, this);
        x += e.art == 2443 ? w1 : w2;
        // Overwritten on each pass, so the last table entry ends up as the help button; an entry
        // appended after it would take its place.
        g_helpButton = button;
    }
    SetHelpButton(g_helpButton);
}

MenuBarGump::~MenuBarGump()
{
    // Both copies of the button pointer are cleared so that neither outlives the bar.
    ForgetMenuBar(this);
    g_helpButton = nullptr;
    SetHelpButton(nullptr);
}

void MenuBarGump::Draw(const ScreenRect& clip)
{
    if (!IsInWorld()) {
        // Hiding the bar here also makes HitTest fail.
        m_visible = 0;
        return;
    }
    m_visible = 1;
    int32_t sx = 0, sy = 0;
    GumpToScreen(this, sx, sy);
    if (!RectsOverlap(ScreenRect{sx, sy, sx + kBarWidth, sy + kBarHeight}, clip))
        return;
    const bool expanded = collapseToggle != nullptr && IsValidObject(collapseToggle) && collapseToggle->isOn != 0;
    m_currentImage = expanded ? 0 : 1;
    if (const uint16_t* block = ImageBlock(m_currentImage))
        BlitGumpPixels(GumpBlockPixels(block), m_stride, GumpBlockWidth(block), GumpBlockHeight(block), sx, sy, clip,
                       GumpBlit::SkipZero);
    // The toggle is still drawn when collapsed, as it is what expands the bar again.
    if (!expanded) {
        if (collapseToggle != nullptr)
            collapseToggle->Draw(clip);
        return;
    }
    // Children are walked backwards from the last, stopping at the first invalid one.
    for (Gump* child = m_lastChild; child != nullptr && IsValidObject(child); child = child->m_prev)
        child->Draw(clip);
}

bool MenuBarGump::HitTest(int32_t x, int32_t y)
{
    const uint16_t* block = ImageBlock(m_currentImage);
    if (m_visible == 0 || block == nullptr || x < 0 || y < 0 || x >= GumpBlockWidth(block) ||
        y >= GumpBlockHeight(block))
        return false;
    // Zero pixels count as misses, matching the SkipZero blit in Draw.
    return GumpBlockPixels(block)[static_cast<size_t>(y) * m_stride + x] != 0;
}

void MenuBarGump::OnLeftButtonUp(int32_t, int32_t)
{
    if (CaptureGump == this)
        SetCaptureGump(nullptr);
}

void MenuBarGump::OnRightButtonUp(int32_t, int32_t)
{
    // Capture is released before the delete so it can't point at a destroyed gump; no member may
    // be touched afterwards.
    SetCaptureGump(nullptr);
    delete this;
}

TextButtonGump* GetMenuBarHelpButton() { return g_helpButton; }
