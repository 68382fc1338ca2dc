// The messenger window frame and the three popups.
#include "services/MessengerWindow.h"

#include "core/Memory.h"
#include "core/Options.h"
#include "graphics/BackBuffer.h"
#include "graphics/GumpArt.h"
#include "graphics/Spans.h"
#include "graphics/SurfacePrimitives.h"
#include "graphics/TextStyle.h"
#include "graphics/UnicodeFonts.h"
#include "html/Html.h"
#include "media/Sound.h"
#include "platform/Platform.h"
#include "services/MessageStore.h"
#include "ui/Controls.h"
#include "ui/GumpBlit.h"
#include "ui/GumpManager.h"
#include "ui/MouseInput.h"
#include "ui/ResizeGump.h"

#include <algorithm>

namespace {

// The minimised window shows one of the two icons, chosen by the unread count. kBarArt and kOkArt
// are only measured here: twice the bar's height plus 18 is the height of an edit field, and the
// OK art's height is kept free under a body view.
constexpr int32_t kIconUnread = 4000, kIconRead = 4001, kBarArt = 2700, kOkArt = 249;
// The frame's ink (colour 1), as for the body drawn into the frame.
constexpr int32_t kBodyViewColour = 1;

// A hover of 0 is given to the kinds that have no hover picture; AddFramePart copies it to the
// button's overArt unchanged.
struct PartArt {
    int32_t normal, pressed, hover;
};
// Only kinds 3 and 4 look at the style: the plain frame (0) takes one set of art, every framed
// style the other. A kind without a case gets the last pair.
PartArt ArtOfPart(int32_t kind, int32_t style)
{
    switch (kind) {
    case 0: return {2703, 2703, 0};
    case 1: return {2710, 2711, 0};
    case 2: return {2708, 2709, 0};
    case 3: return style == 0 ? PartArt{4023, 4025, 4024} : PartArt{249, 248, 247};
    case 4: return style == 0 ? PartArt{4020, 4022, 4021} : PartArt{243, 241, 242};
    case 5: case 7: return {4014, 4016, 4015};
    case 6: return {4029, 4031, 4030};
    case 8: return {4017, 4019, 4018};
    case 9: return {4002, 4004, 4003};
    case 10: return {4005, 4007, 4006};
    case 11: return {4026, 4028, 4027};
    case 12: return {4011, 4013, 4012};
    case 13: return {4008, 4010, 4009};
    default: return {211, 210, 0};
    }
}

void OpenGrip(Gump* window)
{
    auto* messenger = dynamic_cast<MessengerWindow*>(window);
    if (messenger == nullptr || !IsValidObject(window))
        return;
    int32_t x = 0, y = 0;
    GetGumpScreenPosition(window, x, y);
    // The largest size passed on is what is left of the back buffer to the right of and below the
    // window's corner. A window at x 600 on a buffer 800 wide may grow to 200; the floor of 1
    // covers a corner at or past the edge.
    AttachGump(new ResizeGump(x, y, window->m_width, window->m_height, messenger->minimumWidth,
                              messenger->minimumHeight, std::max(static_cast<int32_t>(BackBuffer.width) - x, 1),
                              std::max(static_cast<int32_t>(BackBuffer.height) - y, 1), window, 0),
               nullptr);
}

// A window already minimised is left alone, so Minimize never runs twice in a row from here.
void MinimiseWindow(Gump* window)
{
    if (window != nullptr && IsValidObject(window) && window->m_minimised == 0)
        window->Minimize();
}

void CloseWindow(Gump* window)
{
    if (window != nullptr && IsValidObject(window))
        delete window;
}

// Tiles art along [from, to) of a row at y, clipped to the row's end.
void TileRow(uint16_t* pixels, int32_t stride, int32_t height, int32_t art, int32_t from, int32_t to, int32_t y)
{
    const int32_t w = GumpArtWidth(art);
    // Art without a width would never move x on, and the loop below would not end.
    if (w <= 0 || to <= from)
        return;
    // The last tile may run past the end, so the clip cuts it. From 10 to 100 with art 40 wide,
    // tiles start at 10, 50 and 90, and the third shows 10 of its pixels.
    const ScreenRect clip{from, 0, to, height};
    for (int32_t x = from; x < to; x += w)
        DrawGumpClipped(SpanCopyOpaque, art, clip, x, y, pixels, stride, height);
}

void DrawText(uint16_t* pixels, int32_t stride, int32_t width, int32_t height, std::u16string_view text, int32_t style,
              int32_t x, int32_t y, uint16_t colour)
{
    if (text.empty())
        return;
    // A view need not end in a NUL, which the font code needs from c_str(), so the text is copied
    // first. The style is set for this one line and must be restored before returning.
    std::u16string line(text);
    SetTextStyle(style);
    DrawUnicodeText(pixels, stride, line.c_str(), x, y, colour, ScreenRect{0, 0, width, height});
    RestoreTextStyle();
}

// Gives the width DrawText will use only if both get the same style; the centred title and the
// right-aligned header labels depend on that.
int32_t TextWidth(std::u16string_view text, int32_t style)
{
    std::u16string line(text);
    SetTextStyle(style);
    int32_t w = GetUnicodeTextWidth(line.c_str());
    RestoreTextStyle();
    return w;
}

// The height a plain popup needs for its text, drawn into the frame under the top corner (as
// RedrawFrame does), to end above its buttons, which stand on the bottom corner.
int32_t PopupHeightForText(const MessengerWindow& popup, int32_t width, const ButtonGump* button)
{
    int32_t widest = 0, height = 0, baseline = 0;
    SetTextStyle(0);
    // The wrap width must equal the one RedrawFrame passes when it draws the body, or the number
    // of lines measured here would differ from the number drawn.
    MeasureUnicodeText(popup.bodyText.c_str(), width - popup.CornerWidth(), &widest, &height, &baseline);
    RestoreTextStyle();
    const int32_t ch = popup.CornerHeight();
    // Top corner, the gap of 2 above the text, the text, a gap of 4, the button, the bottom
    // corner. With corners 20 high, a text of 60 and a button of 22 that is 20 + 2 + 60 + 4 + 22 +
    // 20 = 128.
    return ch + 2 + height + 4 + (button != nullptr ? button->m_height : 0) + ch;
}

} // namespace

// The number returned is the top right corner's art. The nine pieces lie around it: base - 2 to
// base for the top row, + 1 to + 3 for the middle, + 4 to + 6 for the bottom. Style 1 thus uses
// 5054 to 5062; an unknown style gets the plain frame.
int32_t MessengerWindow::StyleBase(int32_t style)
{
    switch (style) {
    case 1: return 5056;
    case 2: return 9202;
    case 3: return 3502;
    default: return 2602;
    }
}

MessengerWindow::MessengerWindow(int32_t frameStyle) : style(frameStyle)
{
    m_width = minimumWidth;
    m_height = minimumHeight;
    // Rows are padded to a multiple of 8 pixels: a width of 150 gives (150 + 7) & ~7 = 152.
    m_stride = (m_width + 7) & ~7;
    int32_t iw = GumpArtWidth(kIconRead), ih = GumpArtHeight(kIconRead);
    m_minimisedWidth = iw;
    m_minimisedHeight = ih;
    // Block 0 is the window's image, a single pixel until RedrawFrame sizes it; block 1 is the
    // icon. Both must exist from the start because Draw and HitTest read them without a check. The
    // icon block is at least 1 by 1 even if the art has no size.
    EnsureImageBlock(0, 1, 1);
    EnsureImageBlock(1, std::max(iw, 1), std::max(ih, 1));
}

MessengerWindow::~MessengerWindow() = default;

// The top right piece stands for all four corners in the layout sums, though the other corner
// pieces may have another size.
int32_t MessengerWindow::CornerWidth() const { return GumpArtWidth(StyleBase(style)); }
int32_t MessengerWindow::CornerHeight() const { return GumpArtHeight(StyleBase(style)); }

void MessengerWindow::SetTitle(std::u16string_view text) { title = std::u16string(text.substr(0, kMessengerFieldUnits)); }

// The default answer drops the text and passes type and extra to CloseRequest. The result goes
// back to the popup: a prompt or notice closes itself on true and stays open on false.
bool MessengerWindow::PromptAnswered(int32_t type, std::u16string_view, int32_t extra)
{
    return CloseRequest(type, 0, extra);
}

// Makes each kind at most once; a repeat or a kind out of range is ignored. The button starts at
// 0, 0 and gets its place in LayoutParts, so parts are added before the window's SetSize.
void MessengerWindow::AddFramePart(int32_t kind, int32_t placement)
{
    if (kind < 0 || kind >= kPartKinds || parts[kind] != nullptr)
        return;
    const PartArt art = ArtOfPart(kind, style);
    // Grip, minimise and close act on the window directly. The other kinds report to the parent
    // and carry their kind as button id, which is what the popups' OnButton compares.
    ButtonCallback callback = kind == kPartGrip ? OpenGrip
                              : kind == kPartMinimise ? MinimiseWindow
                              : kind == kPartClose    ? CloseWindow
                                                      : NotifyParentOfClick;
    auto* part = new ButtonGump(0, 0, kind == kPartInclude ? ButtonGump::kToggle : ButtonGump::kClick, 0, callback,
                                art.normal, art.pressed, 0);
    part->overArt = art.hover;
    if (kind >= kPartOk) {
        part->hasButtonId = 1;
        part->buttonId = kind;
    }
    AttachGump(part, this);
    parts[kind] = part;
    placements[kind] = placement;
}

// Works out a part's corner in the window. Placements 1 and 5 are the two ends of the bottom row
// and 2 its middle; 3 and 4 fill a row of four, 6 to 9 a row of six. Any other value gives the
// grip, minimise and close parts their fixed places, and centres the rest.
void MessengerWindow::PlacePart(int32_t kind, int32_t placement, int32_t width, int32_t height, int32_t cornerWidth,
                                int32_t cornerHeight, int32_t partWidth, int32_t partHeight, int32_t closeWidth,
                                int32_t& x, int32_t& y)
{
    const int32_t W = width, H = height, cw = cornerWidth, w = partWidth;
    const int32_t h = kind <= kPartClose ? 0 : partHeight;
    // The space left between four buttons, shared as three gaps. With W 400, cw 20 and w 30 it is
    // 230, so a gap is 76 and placements 1, 3, 4, 5 start at 25, 131, 239, 345.
    const int32_t x4 = W - 2 * cw - 4 * w - 10;
    const int32_t x6 = W - 2 * cw - 6 * w - 10;
    y = H - h - cornerHeight;
    switch (placement) {
    case 1: x = cw + 5; break;
    case 2: x = (W - w) / 2; break;
    case 3: x = cw + 5 + w + x4 / 3; break;
    case 4: x = W - cw - 5 - 2 * w - x4 / 3; break;
    case 5: x = W - cw - 5 - w; break;
    case 6: case 7: case 8: case 9: {
        // Inner places of six, n from 1 to 4, with five gaps. With the same numbers x6 is 170, a
        // gap is 34, and they start at 89, 153, 217 and 281.
        const int32_t n = placement - 5;
        x = cw + 5 + n * w + (n * x6) / 5;
        break;
    }
    default:
        if (kind == kPartGrip) {
            x = W - w;
            y = H - partHeight;
        } else if (kind == kPartMinimise) {
            // Leaves room for the close button on its right; closeWidth is 0 when the window has
            // none, and minimise then takes that place.
            x = W - w - cw - closeWidth;
            y = 12;
        } else if (kind == kPartClose) {
            x = W - w - cw;
            y = 12;
        } else {
            x = (W - w) / 2;
            y = H - cornerHeight;
        }
        break;
    }
    // In a window too narrow or low for its row the sums go below zero; the part then stands at
    // the edge.
    x = std::max(x, 0);
    y = std::max(y, 0);
}

// Composes the whole image again for the current size: top row, middle, title, body, header lines,
// bottom row. It wipes the checkbox label, which LayoutParts draws into the same image, so
// LayoutParts has to follow each call.
void MessengerWindow::RedrawFrame()
{
    const int32_t W = m_width, H = m_height;
    m_stride = (W + 7) & ~7;
    uint16_t* block = EnsureImageBlock(0, W, H);
    uint16_t* pixels = GumpBlockPixels(block);
    const int32_t B = StyleBase(style);
    const int32_t cw = CornerWidth(), ch = CornerHeight();

    // Top row.
    const int32_t topHeight = std::max(GumpArtHeight(B), GumpArtHeight(B - 2));
    DrawGumpClipped(SpanCopyOpaque, B - 2, ScreenRect{0, 0, W, H}, 0, 0, pixels, m_stride, H);
    TileRow(pixels, m_stride, H, B - 1, GumpArtWidth(B - 2), W - cw, 0);
    DrawGumpClipped(SpanCopyOpaque, B, ScreenRect{0, 0, W, H}, W - cw, 0, pixels, m_stride, H);
    // Middle rows, down to the bottom row.
    const int32_t bottomHeight = std::max(GumpArtHeight(B + 4), std::max(GumpArtHeight(B + 5), GumpArtHeight(B + 6)));
    // The smallest height of the three middle pieces is the step, so none leaves a gap: heights
    // 40, 32 and 36 give bands of 32. A step of 0 skips the middle, as the loop would not advance.
    int32_t step = std::min({GumpArtHeight(B + 1), GumpArtHeight(B + 2), GumpArtHeight(B + 3)});
    if (step > 0) {
        const int32_t leftWidth = GumpArtWidth(B + 1), rightWidth = GumpArtWidth(B + 3);
        for (int32_t y = topHeight; y < H - bottomHeight; y += step) {
            // Each band is clipped to its own rows, and the last one to the start of the bottom
            // row.
            const ScreenRect rows{0, y, W, std::min(H - bottomHeight, y + step)};
            DrawGumpClipped(SpanCopyOpaque, B + 1, rows, 0, y, pixels, m_stride, H);
            for (int32_t x = leftWidth; x < W - rightWidth; x += std::max(GumpArtWidth(B + 2), 1))
                DrawGumpClipped(SpanCopyOpaque, B + 2, ScreenRect{leftWidth, rows.top, W - rightWidth, rows.bottom}, x,
                                y, pixels, m_stride, H);
            DrawGumpClipped(SpanCopyOpaque, B + 3, rows, W - rightWidth, y, pixels, m_stride, H);
        }
    }
    // Title.
    if (!title.empty()) {
        const int32_t x = titleCentred != 0 ? (W - TextWidth(title, 20)) / 2 : cw + 2;
        DrawText(pixels, m_stride, W, H, title, 20, x, 16, 1);
    }
    // Body text: a view shows it in the framed styles, else it is drawn into the frame.
    if (!bodyText.empty()) {
        // A framed window without a view falls back to drawing the text into the image.
        if (style != 0 && bodyView != nullptr) {
            // The view has no frame and a clear ground: the text stands on the frame's centre,
            // in the frame's ink.
            SetHtmlText(bodyView, std::u16string_view(bodyText).substr(0, 32767), kBodyViewColour);
            SetHtmlBounds(bodyView, cw, ch, W - 2 * cw, H - 2 * ch - GumpArtHeight(kOkArt));
        } else {
            SetTextStyle(0);
            DrawUnicodeTextWrapped(pixels, W - cw, m_stride, bodyText.c_str(), cw / 2, ch + 2, 1,
                                   ScreenRect{0, 0, W, H}, false);
            RestoreTextStyle();
        }
    }
    // Header lines.
    struct Header {
        uint8_t shown;
        const char16_t* label;
        const std::u16string* value;
    };
    const Header headers[] = {{showTo, u"TO: ", &toText},
                              {showFrom, u"FROM: ", &fromText},
                              {showDate, u"DATE: ", &dateText},
                              {showSubject, u"SUBJECT: ", &subjectText}};
    // Hidden lines take no room, so the shown ones close up. The start at ch + 5, the 23 per line
    // and the column at 120 are used again in LayoutParts to lay the edit fields over these lines;
    // change them in both places.
    int32_t y = ch + 5;
    for (const Header& header : headers) {
        if (header.shown == 0)
            continue;
        // Labels end at column 120, where the values begin: a label 40 wide starts at 80.
        DrawText(pixels, m_stride, W, H, header.label, 4, 120 - TextWidth(header.label, 4), y, 1);
        DrawText(pixels, m_stride, W, H, *header.value, 4, 120, y, 1);
        y += 23;
    }
    // Bottom row last.
    const int32_t by = H - bottomHeight;
    // Coming after the text, this row paints over any body or header line that runs too low.
    DrawGumpClipped(SpanCopyOpaque, B + 4, ScreenRect{0, 0, W, H}, 0, by, pixels, m_stride, H);
    TileRow(pixels, m_stride, H, B + 5, GumpArtWidth(B + 4), W - GumpArtWidth(B + 6), by);
    DrawGumpClipped(SpanCopyOpaque, B + 6, ScreenRect{0, 0, W, H}, W - GumpArtWidth(B + 6), by, pixels, m_stride, H);
}

// Places the children for the current size. Buttons go first, because the content's height is
// taken from where they ended up; the checkbox label comes last, beside its placed button.
void MessengerWindow::LayoutParts()
{
    const int32_t W = m_width, H = m_height;
    const int32_t cw = CornerWidth(), ch = CornerHeight();
    const int32_t closeWidth = parts[kPartClose] != nullptr ? parts[kPartClose]->m_width : 0;
    for (int32_t kind = 0; kind < kPartKinds; ++kind) {
        ButtonGump* part = parts[kind];
        if (part == nullptr)
            continue;
        PlacePart(kind, placements[kind], W, H, cw, ch, part->m_width, part->m_height, closeWidth, part->m_x,
                  part->m_y);
    }
    // Header fields.
    const int32_t fieldWidth = W - cw / 2 - 120, fieldHeight = 2 * GumpArtHeight(kBarArt) + 18;
    // Counts the lines shown above the subject. With all three and a corner of 30 it is 30 + 5 +
    // 69 = 104, the same y RedrawFrame reaches.
    const int32_t subjectY = ch + 5 + 23 * ((showTo != 0) + (showFrom != 0) + (showDate != 0));
    if (fieldWidth > 0 && fieldHeight > 0) {
        if (toField != nullptr)
            SetHtmlBounds(toField, 120, ch + 5, fieldWidth, fieldHeight);
        if (subjectField != nullptr)
            SetHtmlBounds(subjectField, 120, subjectY, fieldWidth, fieldHeight);
    }
    // Content: it ends above the buttons along the bottom edge, which it would otherwise cover
    // (and, made after them, take their clicks).
    const int32_t y0 = subjectY + (showSubject != 0 ? 23 : 0);
    // Starts 5 above the bottom corner and moves up to 5 above the highest button. With H 300 and
    // a corner of 30 it is 265; a button at y 250 makes it 245.
    int32_t contentBottom = H - ch - 5;
    for (int32_t kind = kPartOk; kind < kPartKinds; ++kind)
        if (parts[kind] != nullptr)
            contentBottom = std::min(contentBottom, parts[kind]->m_y - 5);
    const int32_t x = cw / 2, width = W - cw, height = contentBottom - y0;
    // Only one content is laid out: the address list before the message list, and the body field
    // only when there is neither.
    if (Gump* panel = addressList != nullptr ? addressList : messageList) {
        // The place must be set before SetSize, since the panel redraws itself there with the m_x
        // and m_y it finds.
        panel->m_x = x;
        panel->m_y = y0;
        panel->SetSize(width, height, 0);
    } else if (bodyField != nullptr) {
        // An edit field keeps a fixed height and starts 31 down, leaving room for the line of body
        // text above it. A plain body starts 4 down at full height, so it ends 1 pixel short of
        // the buttons.
        if (bodyIsEditField != 0)
            SetHtmlBounds(bodyField, x, y0 + 31, width, fieldHeight);
        else
            SetHtmlBounds(bodyField, x, y0 + 4, width, height);
    }
    // The checkbox label beside its part.
    if (!checkboxLabel.empty() && parts[kPartInclude] != nullptr) {
        ButtonGump* box = parts[kPartInclude];
        DrawText(GetPixels(), m_stride, W, H, checkboxLabel, 4, box->m_x + box->m_width + 5, box->m_y,
                 static_cast<uint16_t>(GetColorOption(u"ChatColorInput") & 0x7FFF));
    }
}

// Zero or a negative value keeps that side as it is. Unlike SetSize, this does not hold the window
// to its minimum size.
void ResizeMessengerWindow(MessengerWindow* window, int32_t width, int32_t height)
{
    if (window == nullptr)
        return;
    if (width > 0)
        window->m_width = width;
    if (height > 0)
        window->m_height = height;
    window->RedrawFrame();
    window->LayoutParts();
}

// The popups call this at the end of their constructors, when image and parts are ready. Without a
// parent the popup is attached on its own and nothing is raised.
void AttachMessengerPopup(MessengerWindow* popup, Gump* parent)
{
    AttachGump(popup, parent);
    // The popup lives inside the window that asked, so it is only seen when that window is: a
    // window standing over the asker (the address book, the picker) would hide the question.
    Gump* top = parent;
    // Climbs to the outermost window; the limit of 32 ends the walk even if the parent chain ran
    // in a circle.
    for (int32_t depth = 0; top != nullptr && top->m_parent != nullptr && depth < 32; ++depth)
        top = top->m_parent;
    if (top != nullptr && IsValidObject(top))
        top->BringToFront(1);
}

// Looks at direct children only, which is where AttachMessengerPopup puts a popup. The window must
// not be null.
bool HoldsMessengerPopup(const Gump* window)
{
    for (const Gump* g = window->m_firstChild; g != nullptr && IsValidObject(g); g = g->m_next)
        if (dynamic_cast<const MessengerPromptWindow*>(g) != nullptr ||
            dynamic_cast<const MessengerNoticeWindow*>(g) != nullptr ||
            dynamic_cast<const EditDescriptionWindow*>(g) != nullptr)
            return true;
    return false;
}

// Zero or a negative value keeps the current side, and either way the result is raised to the
// minimum. Popups rely on this: with minimumHeight at 128, a requested 100 becomes 128.
void MessengerWindow::SetSize(int32_t width, int32_t height, int32_t)
{
    if (width > 0)
        m_width = std::max(width, minimumWidth);
    else
        m_width = std::max(m_width, minimumWidth);
    if (height > 0)
        m_height = std::max(height, minimumHeight);
    else
        m_height = std::max(m_height, minimumHeight);
    RedrawFrame();
    LayoutParts();
}

void MessengerWindow::Draw(const ScreenRect& clip)
{
    if (m_visible == 0)
        return;
    RefreshButtons();
    int32_t sx = 0, sy = 0;
    GumpToScreen(this, sx, sy);
    if (m_minimised != 0) {
        uint16_t* icon = ImageBlock(1);
        // Chosen at every draw, so the icon follows the unread count while the window stays
        // minimised.
        const int32_t art = CountUnreadMessages() > 0 ? kIconUnread : kIconRead;
        const int32_t w = GumpBlockWidth(icon), h = GumpBlockHeight(icon);
        // Zero pixels are see-through in the blit and in HitTest; without clearing, parts of the
        // icon drawn before could show around the new one.
        FillPixels(GumpBlockPixels(icon), static_cast<size_t>(w) * h, uint16_t{0});
        DrawGumpClipped(SpanCopyOpaque, art, ScreenRect{0, 0, w, h}, 0, 0, GumpBlockPixels(icon), w, h);
        BlitGumpPixels(GumpBlockPixels(icon), w, w, h, sx, sy, clip, GumpBlit::SkipZero);
        return;
    }
    const uint16_t* block = ImageBlock(0);
    BlitGumpPixels(GumpBlockPixels(block), m_stride, GumpBlockWidth(block), GumpBlockHeight(block), sx, sy, clip,
                   GumpBlit::Opaque);
    // Goes from last to first, which leaves the first child on top.
    for (Gump* child = m_lastChild; child != nullptr && IsValidObject(child); child = child->m_prev)
        child->Draw(clip);
}

bool MessengerWindow::HitTest(int32_t x, int32_t y)
{
    if (m_minimised != 0) {
        const uint16_t* icon = ImageBlock(1);
        const int32_t w = GumpBlockWidth(icon), h = GumpBlockHeight(icon);
        if (x < 0 || y < 0 || x >= w || y >= h)
            return false;
        // The icon is composed at draw time; before the first draw its art answers.
        const uint16_t pixel = GumpBlockPixels(icon)[static_cast<size_t>(y) * w + x];
        return pixel != 0 || GetGumpPixel(CountUnreadMessages() > 0 ? kIconUnread : kIconRead, x, y) != 0;
    }
    // Children answer first, so a part can be hit even where the frame under it is clear.
    if (HitsVisibleChild(x, y))
        return true;
    const uint16_t* block = ImageBlock(0);
    if (x < 0 || y < 0 || x >= GumpBlockWidth(block) || y >= GumpBlockHeight(block))
        return false;
    // Clear pixels of the frame do not count as the window. Rows are m_stride apart, not the
    // block's width.
    return GumpBlockPixels(block)[static_cast<size_t>(y) * m_stride + x] != 0;
}

void MessengerWindow::OnLeftButtonUp(int32_t, int32_t)
{
    // A double click only matters on the icon, where it restores the window; the capture is given
    // up in every case.
    if (press.Release() == PressEnd::DoubleClick && m_minimised != 0) {
        Restore();
        PlaySoundEffect(81, 0, 0, 0, 0, 0);
        uint16_t* icon = ImageBlock(1);
        const int32_t w = GumpBlockWidth(icon), h = GumpBlockHeight(icon);
        DrawGumpClipped(SpanCopyOpaque, kIconRead, ScreenRect{0, 0, w, h}, 0, 0, GumpBlockPixels(icon), w, h);
    }
    SetCaptureGump(nullptr);
}

void MessengerWindow::OnRightButtonUp(int32_t, int32_t) { delete this; }

void MessengerWindow::OnKeyDown(int32_t key)
{
    if (bodyField != nullptr)
        bodyField->OnKeyDown(key);
}

// --- Popups

MessengerPromptWindow::MessengerPromptWindow(Gump* parent, int32_t x, int32_t y, int32_t width, int32_t height,
                                             int32_t type, std::u16string_view text, int32_t frameStyle)
    : MessengerWindow(frameStyle), promptType(type), owner(parent)
{
    m_x = x;
    m_y = y;
    minimumWidth = 150;
    minimumHeight = 100;
    bodyText = std::u16string(text);
    if (style != 0) {
        bodyView = new HtmlGump(this, 0, 134, 0, true);
        bodyView->placeholder = 0;
    }
    // The buttons must exist before the height is worked out, which needs the OK button's height,
    // and before SetSize, which places them.
    AddFramePart(kPartOk, 1);
    AddFramePart(kPartCancel, 5);
    // A text of more lines than the frame holds pushes its bottom and the buttons down rather
    // than run under them.
    if (style == 0)
        minimumHeight =
            std::max(minimumHeight, PopupHeightForText(*this, std::max(width, minimumWidth), parts[kPartOk]));
    SetSize(width, height, 0);
    AttachMessengerPopup(this, parent);
}

void MessengerPromptWindow::OnButton(int32_t id)
{
    if (id == kPartOk) {
        // A yes callback takes over completely, closing the popup included. Next comes a living
        // owner, and only then the popup's own action.
        if (yes != nullptr) {
            yes(this);
            return;
        }
        if (owner != nullptr && IsValidObject(owner)) {
            auto* window = dynamic_cast<MessengerWindow*>(owner);
            bool done = window != nullptr ? window->PromptAnswered(promptType, u"", 0)
                                          : owner->CloseRequest(promptType, 0, 0);
            // The answer may already have destroyed this popup, for instance along with its owner,
            // so it is checked again before the delete. A false answer leaves it open.
            if (done && IsValidObject(this))
                delete this;
            return;
        }
        // Type 51 is the game master's invitation, which is shown without an owner and so gets
        // here.
        if (promptType == 51)
            OpenGMChatGump();
        delete this;
    } else if (id == kPartCancel) {
        if (no != nullptr) {
            no(this);
            return;
        }
        delete this;
    }
}

MessengerNoticeWindow::MessengerNoticeWindow(Gump* parent, int32_t x, int32_t y, int32_t width, int32_t height,
                                             int32_t type, std::u16string_view text)
    : MessengerWindow(0), promptType(type), owner(parent)
{
    m_x = x;
    m_y = y;
    minimumWidth = 150;
    minimumHeight = 100;
    bodyText = std::u16string(text);
    AddFramePart(kPartOk, 2);
    // A text of more lines than the frame holds pushes its bottom and the button down.
    minimumHeight =
        std::max(minimumHeight, PopupHeightForText(*this, std::max(width, minimumWidth), parts[kPartOk]));
    SetSize(width, height, 0);
    AttachMessengerPopup(this, parent);
}

void MessengerNoticeWindow::OnButton(int32_t id)
{
    if (id != kPartOk)
        return;
    // The owner is told as for a prompt's OK, with an empty text. A notice without one, such as
    // the end of a chat session, just closes.
    if (owner != nullptr && IsValidObject(owner)) {
        auto* window = dynamic_cast<MessengerWindow*>(owner);
        bool done = window != nullptr ? window->PromptAnswered(promptType, u"", 0) : owner->CloseRequest(promptType, 0, 0);
        if (done && IsValidObject(this))
            delete this;
        return;
    }
    delete this;
}

EditDescriptionWindow::EditDescriptionWindow(Gump* parent, int32_t x, int32_t y, int32_t width, int32_t height,
                                             int32_t type, std::u16string_view name, std::u16string_view currentText)
    : MessengerWindow(0), promptType(type), owner(parent)
{
    m_x = x;
    m_y = y;
    minimumWidth = 150;
    minimumHeight = 75;
    SetTitle(u"Edit Description");
    titleCentred = 1;
    bodyText = std::u16string(name.substr(0, kMessengerFieldUnits));
    // Has to be set before SetSize, so that LayoutParts puts the field under the name instead of
    // over it.
    bodyIsEditField = 1;
    bodyField = new HtmlGump(this, 0, 309, 0, true);
    bodyField->placeholder = 0;
    SetHtmlText(bodyField, currentText.substr(0, kMessengerFieldUnits), 1);
    AddFramePart(kPartOk, 1);
    AddFramePart(kPartCancel, 5);
    SetSize(width, height, 0);
    AttachMessengerPopup(this, parent);
}

void EditDescriptionWindow::OnButton(int32_t id)
{
    if (id == kPartOk) {
        if (owner != nullptr && IsValidObject(owner) && bodyField != nullptr) {
            // A copy, cut to the field limit, so the text outlives the popup if the answer
            // destroys it.
            const std::u16string text = bodyField->Text().substr(0, kMessengerFieldUnits);
            auto* window = dynamic_cast<MessengerWindow*>(owner);
            if (window != nullptr)
                window->PromptAnswered(promptType, text, 0);
            else
                owner->CloseRequest(promptType, 0, 0);
        }
        // Closes whatever the owner answered, unlike a prompt; the check covers a popup already
        // gone.
        if (IsValidObject(this))
            delete this;
    } else if (id == kPartCancel) {
        delete this;
    }
}
