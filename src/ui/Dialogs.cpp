#include "ui/Dialogs.h"

#include "ui/Cursor.h"
#include "ui/GumpManager.h"
#include "ui/MouseInput.h"
#include "ui/WindowServices.h"

#include "core/Memory.h"
#include "core/ProgramState.h"
#include "core/Utf16.h"
#include "graphics/AsciiFonts.h"
#include "graphics/BackBuffer.h"
#include "graphics/GumpArt.h"
#include "graphics/GumpComposition.h"
#include "graphics/KeptArt.h"
#include "graphics/SurfacePrimitives.h"
#include "graphics/TextStyle.h"
#include "graphics/UnicodeFonts.h"

#include <algorithm>
#include <cstring>

namespace {

// Message boxes alive: the destructor of every gump asks them to forget it only while any exist.
int32_t g_waitingGumps = 0;

class WaitingOwnerForgetter final : public GumpGoneObserver {
public:
    void OnGumpGone(Gump* gump) override { ForgetWaitingGumpOwner(gump); }
};

// Runs draw with the font settings of a message box's UTF-16 text, then restores them.
template <typename Draw>
void WithWideMessageFont(Draw&& draw)
{
    const int32_t font = GetUnicodeFont(), space = GetSpaceWidth();
    const bool antiAlias = GetTextAntiAlias();
    SetUnicodeFont(0);
    SetSpaceWidth(6);
    SetTextAntiAlias(false);
    draw();
    SetUnicodeFont(font);
    SetSpaceWidth(space);
    SetTextAntiAlias(antiAlias);
}

// Copies a composed picture of width x height into image index of the gump (stride = the
// picture's width).
void StoreImage(Gump* gump, int32_t index, const uint16_t* pixels, int32_t width, int32_t height)
{
    // The picture covers the block whole unless the gump's rows are wider than it.
    uint16_t* block = gump->EnsureImageBlock(index, width, height,
                                             gump->m_stride <= width ? BlockPixels::DrawnOver : BlockPixels::Cleared);
    if (block != nullptr)
        CopyPixelRows(height, width, GumpBlockPixels(block), pixels, gump->m_stride, width);
}

void StoreImage(Gump* gump, int32_t index, const PixelBlock& picture)
{
    StoreImage(gump, index, picture.pixels.data(), picture.width, picture.height);
}

constexpr int32_t kFrameArt = 2600;

ButtonGump* AddButton(Gump* dialog, int32_t x, int32_t y, ButtonCallback callback, int32_t normal, int32_t pressed,
                      int32_t over)
{
    auto* button = new ButtonGump(x, y, ButtonGump::kClick, 0, callback, normal, pressed, 0);
    button->overArt = over;
    AttachGump(button, dialog);
    return button;
}

} // namespace

// --- Yes/no dialogs

YesNoDialogBase::YesNoDialogBase(void* dialogContext, int32_t width, int32_t height) : context(dialogContext)
{
    m_debugName = "YesNo gump";
    m_artId = 2070;
    m_width = width;
    m_height = height;
    m_stride = width;
}

YesNoDialogBase::~YesNoDialogBase() { ReleaseModalGump(this); }

YesNoGump::YesNoGump(const char* message, ButtonCallback yes, ButtonCallback no, void* dialogContext)
    : YesNoDialogBase(dialogContext, 0, 0)
{
    SetModalGump(this);
    GetGumpSize(2070, &m_width, &m_height);
    m_stride = m_width;
    m_x = BackBuffer.width / 2 - m_width / 2;
    m_y = BackBuffer.height / 2 - m_height / 2;
    PixelBlock picture(static_cast<uint16_t>(m_width), static_cast<uint16_t>(m_height));
    DrawGump(SpanCopyOpaque, 2070, 0, 0, picture.pixels.data(), picture.width, picture.height);
    if (message != nullptr && IsAsciiFontLoaded(1)) {
        ScreenRect box{33, 30, 148, 63};
        DrawAsciiTextWrapped(33, 30, 1, 902, message, 115, picture.pixels.data(), picture.width, box, 0, 0, false);
    }
    StoreImage(this, 0, picture);
    AddButton(this, 100, 75, yes, 2074, 2075, 2076);
    AddButton(this, 37, 75, no, 2071, 2072, 2073);
}

UnicodeYesNoGump::UnicodeYesNoGump(const char16_t* message, ButtonCallback callback, void* dialogContext)
    : YesNoDialogBase(dialogContext, 400, 300)
{
    m_x = BackBuffer.width / 2 - 200;
    m_y = BackBuffer.height / 2 - 150;
    PixelBlock picture(400, 300);
    DrawGumpFrameOrnamented(0, 0, 400, 300, 5054, picture, false);
    DrawGumpFrameOrnamented(10, 10, 380, 250, 3500, picture, false);
    if (message != nullptr) {
        ScreenRect box{25, 30, 375, 230};
        DrawUnicodeTextWrapped(picture.pixels.data(), 350, picture.width, message, 25, 30, 1, box, false);
    }
    StoreImage(this, 0, picture);
    int32_t bw = 0, bh = 0;
    GetGumpSize(2074, &bw, &bh);
    AddButton(this, 200 - bw / 2, 300 - bh - 10, callback, 2074, 2075, 2076);
}

void CloseOwnerGump(Gump* gump)
{
    if (gump != nullptr && IsValidObject(gump))
        delete gump;
}

// --- The message box

WaitingGump::WaitingGump(int32_t x, int32_t y, const void* message, Gump* revealGump, int32_t isBusy,
                         int32_t isLarge, int32_t logOut, int32_t isWide, int32_t ornament)
    : large(isLarge), returnToLogin(logOut), reveal(revealGump), wide(isWide != 0 ? 1 : 0)
{
    m_debugName = "waiting gump";
    ++g_waitingGumps;
    static WaitingOwnerForgetter forgetter;
    AddGumpGoneObserver(&forgetter);
    m_x = x;
    m_y = y;
    // The text is cut to the buffer, always terminated.
    if (message != nullptr) {
        if (wide != 0) {
            const auto* source = static_cast<const char16_t*>(message);
            auto* target = reinterpret_cast<char16_t*>(text);
            size_t n = 0;
            while (n + 1 < kTextBytes / 2 && source[n] != 0) {
                target[n] = source[n];
                ++n;
            }
        } else {
            const auto* source = static_cast<const char*>(message);
            size_t n = strnlen(source, kTextBytes - 1);
            std::memcpy(text, source, n);
        }
    }
    previousFocus = GetKeyboardFocusGump();
    SetFocusGump(this);

    int32_t cw = 0, ch = 0;
    GetGumpSize(2600, &cw, &ch);
    int32_t bw = 0, bh = 0;
    GetGumpSize(1150, &bw, &bh);
    m_width = 2 * cw + (large != 0 ? 320 : 115);
    m_height = 2 * ch + (large != 0 ? 200 : 33);
    // The text is laid out 44 pixels in from the frame's left and top, in an area of its own above
    // the button. Art with narrow corners makes a frame smaller than that area, and a long message
    // needs more lines than it has: the frame grows to hold the area and the whole wrapped text
    // (up to the screen's height) rather than cut the message.
    const ScreenRect area = large != 0 ? ScreenRect{44, 44, 356, 244} : ScreenRect{44, 44, 159, 77};
    const int32_t wrap = area.right - area.left;
    int32_t textHeight = 0;
    if (wide != 0) {
        WithWideMessageFont([&] {
            int32_t widest = 0, baseline = 0;
            MeasureUnicodeText(WideText(), wrap, &widest, &textHeight, &baseline);
        });
    } else if (IsAsciiFontLoaded(large != 0 ? 2 : 1)) {
        int32_t widest = 0, baseline = 0;
        GetAsciiWrappedExtent(large != 0 ? 2 : 1, Text(), wrap, &widest, &textHeight, &baseline, 0);
    }
    const int32_t textBottom = std::max(area.bottom, area.top + textHeight);
    m_width = std::max(m_width, area.right + 44);
    m_height = std::max(m_height, std::min(textBottom + 4 + 2 * bh, static_cast<int32_t>(BackBuffer.height)));
    m_stride = m_width;
    if (IsInWorld()) {
        m_x = GetGameAreaWidth() / 2 - m_width / 2;
        m_y = GetGameAreaHeight() / 2 - m_height / 2;
    } else {
        m_x = 320 - m_width / 2;
        m_y = 240 - m_height / 2;
    }
    m_restoredX = m_minimisedX = m_x;
    m_restoredY = m_minimisedY = m_y;

    m_currentImage = 0;
    m_artId = -1;
    m_textBottom = textBottom;
    m_ornament = ornament != 0;
    // A plain box's picture is made when the box is first drawn or its picture read: a box
    // answered before the next frame (a screen refusing a choice raises one at each press) made a
    // large picture for nothing. An ornamented frame is drawn at once, its ornaments falling where
    // the random draws of this moment put them.
    if (m_ornament)
        Compose();
    else
        ComposeLater();

    int32_t bx = (m_width - bw) / 2, by = m_height - 2 * bh;
    if (isBusy != 0) {
        AddButton(this, bx, by, OnWaitingBoxButton, 1150, 1152, 1151);
        if (large != 0) {
            busy = 1;
            BeginBusyCursor();
            SetCursorKind(17);
        }
    } else {
        AddButton(this, bx, by, OnWaitingBoxButton, 1153, 1155, 1154);
    }
}

void WaitingGump::Compose()
{
    ClearComposePending();
    int32_t cw = 0, ch = 0;
    GetGumpSize(2600, &cw, &ch);
    int32_t bh = 0;
    GetGumpSize(1150, nullptr, &bh);
    const ScreenRect area = large != 0 ? ScreenRect{44, 44, 356, 244} : ScreenRect{44, 44, 159, 77};
    const int32_t wrap = area.right - area.left;
    // One picture for every box's frame, stored as the box's picture; the text is drawn straight
    // into that. The box shows only that picture: a second one of the frame alone, and a copy of
    // the picture with its text, cost a large box half a megabyte of copying each time.
    // A box without ornaments takes its frame from the windows' kept art, by size: the boxes a
    // screen raises one after another were each a large picture cleared and drawn again.
    static PixelBlock frame;
    const auto drawFrame = [&] {
        ResetPixelBlock(frame, static_cast<uint16_t>(m_width), static_cast<uint16_t>(m_height));
        DrawGumpFrame(kFrameArt, frame, true);
    };
    if (m_ornament) {
        drawFrame();
        DrawGumpFrameOrnamented(cw - 15, ch - 15, large != 0 ? 350 : 145, large != 0 ? 230 : 63, 3500, frame, false);
        StoreImage(this, 0, frame);
    } else {
        const int32_t key[] = {kFrameArt, m_width, m_height};
        const int32_t arts[] = {kFrameArt,     kFrameArt + 1, kFrameArt + 2, kFrameArt + 3, kFrameArt + 4,
                                kFrameArt + 5, kFrameArt + 6, kFrameArt + 7, kFrameArt + 8};
        const KeptArt& kept = KeptComposedArt(key, arts, m_width, m_height, [&](uint16_t* pixels) {
            drawFrame();
            std::copy(frame.pixels.begin(), frame.pixels.end(), pixels);
        });
        StoreImage(this, 0, kept.pixels.data(), kept.width, kept.height);
    }
    // The text keeps the 44-pixel margins and stays above the button (a text taller than the
    // screen is cut there).
    ScreenRect box = area;
    box.bottom = std::max(box.top + 1, std::min(m_textBottom, m_height - 2 * bh - 4));
    uint16_t* pixels = Gump::GetPixels();
    if (pixels != nullptr && wide != 0) {
        WithWideMessageFont(
            [&] { DrawUnicodeTextWrapped(pixels, wrap, m_stride, WideText(), 44, 44, 1, box, true); });
    } else if (pixels != nullptr && IsAsciiFontLoaded(large != 0 ? 2 : 1)) {
        DrawAsciiTextWrapped(44, 44, large != 0 ? 2 : 1, 902, Text(), wrap, pixels, m_stride, box, 0, 0, true);
    }
}

void WaitingGump::Draw(const ScreenRect& clip)
{
    if (m_visible != 0)
        ComposeIfPending();
    Gump::Draw(clip);
}

uint16_t* WaitingGump::GetPixels()
{
    ComposeIfPending();
    return Gump::GetPixels();
}

WaitingGump::~WaitingGump()
{
    --g_waitingGumps;
    GetSessionActions().WaitingBoxClosing(this);
    if (busy != 0) {
        EndBusyCursor();
        SetCursorKind(17);
    }
    ReleaseModalGump(this);
    if (previousFocus != nullptr && previousFocus != this && IsValidObject(previousFocus)) {
        SetFocusGump(previousFocus);
    } else if (FocusGump == this) {
        ReleaseFocus();
    }
}

bool WaitingGump::HitTest(int32_t x, int32_t y)
{
    if (large != 0)
        return true;
    ComposeIfPending();
    return Gump::HitTest(x, y);
}

void WaitingGump::OnLeftButtonDown(int32_t x, int32_t y)
{
    if (ModalGump != this)
        BringToFront(0);
    dragging = 1;
    m_pressX = x;
    m_pressY = y;
}

void WaitingGump::OnLeftButtonUp(int32_t, int32_t) { EndDrag(dragging); }

void WaitingGump::OnMouseDrag(int32_t x, int32_t y)
{
    if (large == 0)
        DragMove(dragging, x, y);
}

void WaitingGump::OnKeyDown(int32_t key)
{
    if (key == 13)
        OnWaitingBoxButton(this);
}

void OnWaitingBoxButton(Gump* box)
{
    if (box == nullptr || !IsValidObject(box))
        return;
    auto* waiting = GumpCast<WaitingGump>(box);
    if (waiting == nullptr)
        return;
    if (waiting->reveal != nullptr && IsValidObject(waiting->reveal))
        waiting->reveal->m_visible = 1;
    if (waiting->returnToLogin != 0) {
        GetSessionActions().LogOutToLoginScreen();
        return;
    }
    delete waiting;
}

void ForgetWaitingGumpOwner(Gump* gump)
{
    if (g_waitingGumps == 0)
        return;
    // The focus the box gives back on closing goes the same way: once the memory is another
    // object's, the focus would land on it.
    for (Gump* g = GetTopGumpHead(); g != nullptr && IsValidObject(g); g = g->m_next) {
        auto* waiting = GumpCast<WaitingGump>(g);
        if (waiting == nullptr || g == gump)
            continue;
        if (waiting->reveal == gump)
            waiting->reveal = nullptr;
        if (waiting->previousFocus == gump)
            waiting->previousFocus = nullptr;
    }
}

Gump* ShowMessage(const void* message, Gump* owner, int32_t large, int32_t logOutOnButton, int32_t wide,
                  int32_t frame)
{
    auto* box = new WaitingGump(-1, -1, message, owner, 0, large, logOutOnButton, wide, frame);
    SetModalGump(box);
    AttachGump(box, nullptr);
    return box;
}
