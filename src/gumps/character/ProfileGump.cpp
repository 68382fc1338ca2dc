/*
 * Shows a character's profile in a scrolling window and lets the player edit their own.
 * HandleProfileReply decodes the texts and creates a ProfileGump, which attaches itself and paints
 * everything into image 0 through Layout. Typing, scrolling and resizing change the text, caret,
 * offset or height and then call Layout again; Draw merely blits the result. Edits stay in
 * profileText until the destructor compares it with the text at opening and sends the update.
 */
#include "gumps/character/ProfileGump.h"

#include "graphics/SurfacePrimitives.h"
#include "gumps/character/CharacterGumps.h"
#include "gumps/character/SkillGump.h"

#include "core/Memory.h"
#include "graphics/BackBuffer.h"
#include "graphics/GumpArt.h"
#include "graphics/Spans.h"
#include "graphics/TextStyle.h"
#include "graphics/UnicodeFonts.h"
#include "net/GameConnection.h"
#include "net/Packet.h"
#include "ui/Controls.h"
#include "ui/GumpBlit.h"
#include "ui/GumpManager.h"
#include "ui/MouseInput.h"
#include "ui/ResizeGump.h"
#include "world/Mobile.h"
#include "world/WorldLists.h"

#include <algorithm>

namespace {

constexpr uint16_t kTitleColour = 0x0860;
constexpr uint16_t kProfileColour = 0x0860;
constexpr uint16_t kServerColour = 0x0860;
// Caps each of the three received texts. It is higher than kProfileTextLimit, so a received
// profile can be longer than typing allows; it can then be shortened but not extended until it is
// below that limit.
constexpr size_t kReplyLimit = 1023;

int32_t ArtWidth(int32_t id)
{
    int32_t w = 0;
    GetGumpSize(id, &w, nullptr);
    return w;
}
int32_t ArtHeight(int32_t id)
{
    int32_t h = 0;
    GetGumpSize(id, nullptr, &h);
    return h;
}

void MinimiseProfile(Gump* window)
{
    if (window != nullptr)
        window->Minimize();
}

void ResizeProfile(Gump* window)
{
    if (window == nullptr)
        return;
    // The press point is overwritten with the current size before the resize gump takes over. The
    // window's width is passed unchanged throughout, and SetSize never alters m_width, so a resize
    // affects the height alone.
    window->m_pressX = window->m_width;
    window->m_pressY = window->m_height;
    AttachGump(new ResizeGump(window->m_x, window->m_y, window->m_width, window->m_height, window->m_width, 220,
                              window->m_width, BackBuffer.height - window->m_y - 20, window, 1),
               nullptr);
}

// A bar of a left end, a repeated middle and a right end over length pixels from x.
void DrawBar(uint16_t* pixels, int32_t pitch, int32_t height, int32_t x, int32_t y, int32_t length, int32_t left,
             int32_t middle, int32_t right, int32_t middleDrop, int32_t clipRight)
{
    const ScreenRect clip{40, 0, clipRight, height};
    DrawGumpClipped(SpanCopyOpaque, left, clip, x, y, pixels, pitch, height);
    const int32_t rightW = ArtWidth(right), middleW = ArtWidth(middle);
    int32_t at = x + ArtWidth(left);
    // The middleW test prevents an endless loop when the middle art has no width. The last middle
    // piece may run past the point where the right end starts, which is why the right end is drawn
    // after it.
    for (; middleW > 0 && at < x + length - rightW; at += middleW)
        DrawGumpClipped(SpanCopyOpaque, middle, clip, at, y + middleDrop, pixels, pitch, height);
    DrawGumpClipped(SpanCopyOpaque, right, clip, x + length - rightW, y, pixels, pitch, height);
}

int32_t WrappedHeight(const std::u16string& text, int32_t width)
{
    // An empty text takes no height at all, so whatever follows it in Layout moves straight up.
    if (text.empty())
        return 0;
    int32_t widest = 0, h = 0, base = 0;
    MeasureUnicodeText(text.c_str(), width, &widest, &h, &base);
    return h;
}

} // namespace

Packet BuildProfileRequest(uint32_t serial)
{
    PacketWriter w(PacketId::ProfileReply);
    w.U8(0).U32(serial);
    return w.Finish();
}

Packet BuildProfileUpdate(uint32_t serial, std::u16string_view text)
{
    PacketWriter w(PacketId::ProfileReply);
    // The length counts UTF-16 units, not bytes: a three-letter text sends 3. It fits 16 bits
    // because received texts are capped at 1023 units and typing stops at 511.
    w.U8(1).U32(serial).U16(1).U16(static_cast<uint16_t>(text.size())).Utf16BigEndian(text);
    return w.Finish();
}

void SendProfileRequest(uint32_t serial)
{
    if (GetMainConnection() != nullptr)
        SendPacket(BuildProfileRequest(serial));
}

ProfileGump::ProfileGump(std::u16string_view titleText, std::u16string_view server, std::u16string_view profile,
                         bool own, uint32_t profileSerial)
    : isOwn(own), serial(profileSerial), title(titleText), serverText(server), profileText(profile),
      serverTextAtOpen(server), profileTextAtOpen(profile)
{
    m_debugName = "profile gump";
    m_artId = 2080;
    m_ownerSerial = profileSerial;
    m_x = 170;
    m_y = 90;
    // The width is rounded up to a multiple of 8 and is at least 8: art 381 wide gives 384, and
    // missing art of width 0 gives 8. It doubles as the row pitch for both images, so it is set
    // before either is drawn.
    m_width = m_stride = std::max((ArtWidth(2080) + 7) & ~7, 8);
    m_height = 300;
    // Editing starts with the caret behind the last character of the editable text.
    caret = EditTarget().size();
    int32_t cw = 0, ch = 0;
    GetGumpSize(2516, &cw, &ch);
    m_minimisedWidth = cw;
    m_minimisedHeight = ch;
    if (uint16_t* small = EnsureImageBlock(1, std::max(cw, 1), std::max(ch, 1)))
        DrawGump(SpanCopyOpaque, 2516, 0, 0, GumpBlockPixels(small), m_stride, std::max(ch, 1));
    const int32_t h2094 = ArtHeight(2094);
    // The track ends where the text's clip ends, above the grip: its end is the height less
    // the grip's height less 56.
    thumb = new ThumbGump(256, 72, 1, m_height - h2094 - 56, this, 31);
    AttachGump(thumb, this);
    AttachGump(new ButtonGump(137, 0, ButtonGump::kClick, 0, MinimiseProfile, 2093, 2093, 0), this);
    auto* grip = new ButtonGump(137, m_height - h2094 - 3, ButtonGump::kClick, 0, ResizeProfile, 2094, 2094, 0);
    grip->overArt = 2095;
    AttachGump(grip, this);
    EnsureImageBlock(0, m_width, m_height);
    Layout();
    // The window joins the top level last, once its buttons, image and first layout exist. Callers
    // therefore need nothing more than the constructor call.
    AttachGump(this, nullptr);
}

ProfileGump::~ProfileGump()
{
    // The comparison is by content, so an edit that was undone by hand sends nothing. Another
    // character's profile is never sent back.
    if (GetMainConnection() != nullptr && isOwn && profileText != profileTextAtOpen)
        SendPacket(BuildProfileUpdate(serial, profileText));
}

void ProfileGump::Layout()
{
    // Drawing can show that the scroll offset was wrong, because the caret fell below the visible
    // area or the offset exceeds the range. The offset is then corrected and everything is drawn
    // again; the limit of three passes guarantees an end.
    for (int32_t pass = 0; pass < 3; ++pass) {
        uint16_t* block = ImageBlock(0);
        if (block == nullptr)
            return;
        uint16_t* pixels = GumpBlockPixels(block);
        const int32_t height = GumpBlockHeight(block);
        // The scroll is the same for every profile at a size: each one opened (every player
        // looked at) drew it again from the art.
        const std::vector<uint16_t>& scroll =
            KeptGumpStrip(2080, 2, m_stride, height, ArtHeight(2093) - 1, ArtHeight(2094));
        std::copy(scroll.begin(), scroll.end(), pixels);
        // Measuring and caret placement below depend on the selected font, so it is put back only
        // after the last text has been drawn.
        const int32_t previousFont = SetUnicodeFont(1);
        const ScreenRect clip{90, 60, m_width - 70, m_height - 70};
        // y runs down the content and starts shifted up by the offset, so every section scrolls
        // together.
        int32_t y = 30 - scrollOffset;
        DrawUnicodeTextWrapped(pixels, m_width - 160, m_stride, title.c_str(), 90, y + 26, kTitleColour, clip, false);
        y += WrappedHeight(title, m_width - 160);
        DrawBar(pixels, m_stride, height, 40, y, m_width - 85, 92, 93, 94, 0, m_width);
        y += 44;
        const ScreenRect textClip{40, 60, m_width - 50, m_height - 70};
        bool again = false;
        auto drawText = [&](const std::u16string& text, uint16_t colour, bool target) {
            DrawUnicodeTextWrapped(pixels, m_width - 90, m_stride, text.c_str(), 40, y, colour, textClip, false);
            if (editing != 0 && target) {
                int32_t cx = 0, cy = 0;
                GetUnicodeCaretPos(static_cast<int32_t>(caret), text.c_str(), m_width - 90, &cx, &cy);
                DrawUnicodeText(pixels, m_stride, u"_", 40 + cx, y + cy, colour, textClip);
                // A caret line is taken as 18 pixels high. At window height 300 the text clip ends
                // at 230; a caret at 225 would reach 243, so the offset grows by 13 and another
                // pass follows.
                if (y + cy + 18 > textClip.bottom) {
                    scrollOffset += y + cy + 18 - textClip.bottom;
                    again = true;
                }
            }
            y += WrappedHeight(text, m_width - 90);
        };
        drawText(profileText, kProfileColour, isOwn);
        if (!serverText.empty()) {
            DrawBar(pixels, m_stride, height, 40, y, m_width - 85, 95, 96, 97, 9, m_width);
            y += 26;
            drawText(serverText, kServerColour, !isOwn);
        }
        SetUnicodeFont(previousFont);
        // y already has the offset subtracted, so adding it back makes the range independent of
        // the scroll position. At height 300, content ending at 400 with offset 0 gives 180, and
        // so does content ending at 350 with offset 50. If the caret moved the offset in this
        // pass, the next pass recomputes the range.
        scrollRange = std::max(0, scrollOffset - m_height + y + 80);
        if (scrollOffset > scrollRange) {
            scrollOffset = scrollRange;
            again = true;
        }
        if (!again)
            return;
    }
}

void ProfileGump::EndEdit()
{
    // The flag is cleared before Layout so that the redraw leaves out the caret. The edited text
    // is kept and is not sent yet.
    editing = 0;
    Layout();
}

void ProfileGump::Draw(const ScreenRect& clip)
{
    if (m_visible == 0)
        return;
    m_currentImage = m_minimised != 0 ? 1 : 0;
    int32_t sx = 0, sy = 0;
    GumpToScreen(this, sx, sy);
    if (const uint16_t* block = ImageBlock(m_currentImage))
        BlitGumpPixels(GumpBlockPixels(block), m_stride, GumpBlockWidth(block), GumpBlockHeight(block), sx, sy, clip,
                       GumpBlit::SkipZero);
    // Minimised, the window is its small image alone, and its buttons and thumb are not drawn.
    if (m_minimised != 0)
        return;
    for (Gump* child = m_lastChild; child != nullptr && IsValidObject(child); child = child->m_prev)
        child->Draw(clip);
}

bool ProfileGump::HitTest(int32_t x, int32_t y)
{
    // The image is chosen from m_minimised rather than m_currentImage, which is updated only in
    // Draw. The whole rectangle counts as a hit, transparent pixels included.
    const uint16_t* block = ImageBlock(m_minimised != 0 ? 1 : 0);
    return block != nullptr && x >= 0 && y >= 0 && x < GumpBlockWidth(block) && y < GumpBlockHeight(block);
}

void ProfileGump::OnLeftButtonDown(int32_t x, int32_t y)
{
    m_pressX = x;
    m_pressY = y;
    press.held = 1;
    BringToFront(editing != 0 ? 1 : 0);
    press.CountWithinTime();
}

void ProfileGump::OnLeftButtonUp(int32_t, int32_t)
{
    if (press.Release() == PressEnd::DoubleClick) {
        // Any other release on the player's own open profile starts editing; once editing, further
        // clicks leave the caret where it is.
        if (m_minimised != 0)
            Restore();
    } else if (m_minimised == 0 && isOwn && editing == 0) {
        ReleaseFocus();
        SetFocusGump(this);
        editing = 1;
        Layout();
    }
    SetCaptureGump(nullptr);
}

void ProfileGump::OnRightButtonUp(int32_t, int32_t)
{
    SetCaptureGump(nullptr);
    // Deleting the window runs the destructor, which sends a changed profile. No member may be
    // touched after this.
    delete this;
}

void ProfileGump::OnMouseDrag(int32_t x, int32_t y)
{
    if (press.held != 0)
        MoveGumpBy(this, x - m_pressX, y - m_pressY, 1, nullptr, 1);
}

void ProfileGump::OnScroll(int32_t position, int32_t range, Gump*)
{
    // A range of 0 keeps the offset.
    if (range <= 0)
        return;
    // Scales the thumb's position to pixels of content: position 50 of 200 with a scrollRange of
    // 180 gives offset 45. The early return below saves a full redraw when the result is
    // unchanged.
    const int32_t offset = position * scrollRange / range;
    if (offset == scrollOffset)
        return;
    scrollOffset = offset;
    Layout();
}

void ProfileGump::SetSize(int32_t width, int32_t height, int32_t)
{
    const int32_t dx = width - m_width, dy = height - m_height;
    for (Gump* child = m_firstChild; child != nullptr; child = child->m_next) {
        // The thumb keeps its own y, and the end of its track moves with the bottom edge instead.
        if (child == thumb) {
            thumb->m_x += dx;
            thumb->maxY += dy;
            continue;
        }
        if (child->m_x > m_width / 2)
            child->m_x += dx;
        // Children in the lower half follow the bottom edge: growing from 300 to 400 moves the
        // grip down by 100. The test needs the old height, so m_height is assigned after the loop.
        if (child->m_y > m_height / 2)
            child->m_y += dy;
    }
    m_height = std::max(height, 1);
    EnsureImageBlock(0, m_width, m_height);
    Layout();
}

void ProfileGump::OnKeyDown(int32_t key)
{
    if (editing == 0)
        return;
    std::u16string& text = EditTarget();
    // The caret must not exceed the text's length, since erase and insert below use it as an
    // index.
    caret = std::min(caret, text.size());
    switch (key) {
    case 0xE025: if (caret > 0) --caret; break;
    case 0xE027: if (caret < text.size()) ++caret; break;
    case 0xE024:
    case 0xE026: caret = 0; break;
    case 0xE023:
    case 0xE028: caret = text.size(); break;
    case 0xE02E: if (caret < text.size()) text.erase(caret, 1); break;
    case 8:
        if (caret > 0) {
            --caret;
            text.erase(caret, 1);
        }
        break;
    case 27:
        ReleaseFocus();
        EndEdit();
        return;
    case 9: return;
    default:
        // Codes from 0xE000 up serve as editing commands and are never inserted. A carriage return
        // is accepted without a glyph, as it breaks a line. With 510 characters one more fits; at
        // 511 the key is ignored and nothing is redrawn.
        if ((key == 13 || (key > 0 && key < 0xE000 && HasUnicodeGlyph(static_cast<char16_t>(key)))) &&
            text.size() < kProfileTextLimit) {
            text.insert(caret, 1, static_cast<char16_t>(key));
            ++caret;
        } else {
            return;
        }
        break;
    }
    Layout();
}

ProfileGump* FindProfileGump(uint32_t serial)
{
    for (Gump* g = GetTopGumpHead(); g != nullptr && IsValidObject(g); g = g->m_next)
        if (auto* profile = GumpCast<ProfileGump>(g); profile != nullptr && profile->serial == serial)
            return profile;
    return nullptr;
}

void HandleProfileReply(std::span<const uint8_t> packet)
{
    PacketReader r(packet);
    const uint32_t serial = r.U32();
    if (!r.ok())
        return;
    // The title ends at its 0 byte or the packet's end.
    std::u16string title;
    while (r.Remaining() > 0) {
        const uint8_t c = r.U8();
        if (c == 0)
            break;
        // Characters past the limit are still consumed, just not stored, so the reader stands at
        // the server text whatever the title's length.
        if (title.size() < kReplyLimit)
            title.push_back(c);
    }
    const std::u16string server = r.Utf16UpToNul(kReplyLimit);
    const std::u16string profile = r.Utf16UpToNul(kReplyLimit);
    // A window already open for this serial is kept and the new texts are dropped, so an edit in
    // progress is not overwritten.
    if (ProfileGump* open = FindProfileGump(serial)) {
        ClampGumpToScreen(open);
        return;
    }
    const bool own = IsValidObject(ThePlayer) && ThePlayer->Serial() == serial;
    new ProfileGump(title, server, profile, own, serial);
}
