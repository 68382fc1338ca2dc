/*
 * Turns two server packets into question windows and sends the player's answer back. A menu
 * becomes a strip of pictures or a list of options, depending on its first entry; a text query
 * becomes a window with an optional entry field. Each constructor paints on one shared canvas,
 * copies the result into its own image and then attaches its controls, whose callbacks lead back
 * into the window. An answer deletes the window: the picture strip sends from its destructor, the
 * other two send just before they delete themselves.
 */
#include "gumps/interaction/ServerDialogs.h"

#include "core/DefTables.h"
#include "core/Memory.h"
#include "graphics/ArtImages.h"
#include "graphics/AsciiFonts.h"
#include "graphics/BackBuffer.h"
#include "graphics/ColorTables.h"
#include "graphics/GumpArt.h"
#include "graphics/GumpComposition.h"
#include "graphics/RleBlit.h"
#include "graphics/Spans.h"
#include "graphics/SurfacePrimitives.h"
#include "net/GameConnection.h"
#include "net/Packet.h"
#include "net/PacketBuilders.h"
#include "platform/Platform.h"
#include "ui/Controls.h"
#include "ui/Cursor.h"
#include "ui/GumpManager.h"
#include "ui/MouseInput.h"
#include "ui/TextEntry.h"
#include "world/Tiledata.h"

#include <algorithm>
#include <cstdio>

namespace {

constexpr int32_t kObjectPickerArt = 2320;
// Serves twice: added to an item's graphic it gives the art number, and on its own it is the
// placeholder's art.
constexpr int32_t kMissingArt = 0x4000;
// Paint, EntryAt and Update must agree on this width for entries without a picture; GlideLeft's
// start of 43 is this less one.
constexpr int32_t kNoPictureWidth = 44;
constexpr int32_t kTitleFont = 1;
constexpr int32_t kTextHue = 902;
constexpr int32_t kStringPickerWidth = 400;
constexpr int32_t kStringPickerFrame = 5100;
constexpr int32_t kRadioOff = 5002, kRadioOn = 5003;
constexpr int32_t kQueryArt = 1140;
constexpr int32_t kQueryX = 121, kQueryY = 102;
constexpr int32_t kQueryFont = 2;

// Not an owner. Only StringQueryGump's constructor sets it, so with two queries open it names the
// newer, and closing the older leaves it as it is.
Gump* g_currentQuery = nullptr;

void Forget(Gump* gump)
{
    if (g_currentQuery == gump)
        g_currentQuery = nullptr;
}

// The picture of an entry: the item art, remapped by "art.def" (whose hue an unhued entry takes),
// the placeholder art when missing; none past the item range.
ObjectPickerGump::Picture PictureOf(const MenuEntry& entry)
{
    ObjectPickerGump::Picture picture;
    int32_t art = kMissingArt + entry.graphic;
    picture.hue = entry.hue;
    // The table is asked under the entry's original art number, for the hue first and then for the
    // replacement; a hue sent by the server wins over the table's.
    if (const DefTable* table = GetDefTable(kDefArt); table != nullptr && table->IsRemapped(static_cast<uint16_t>(art))) {
        if (picture.hue == 0)
            picture.hue = static_cast<uint16_t>(table->GetValue(static_cast<uint16_t>(art)));
        art = TranslateId(table, static_cast<uint16_t>(art), 0);
    }
    if (art - kMissingArt > kMissingArt)
        return {};
    ArtRecord record = GetArtImage(art);
    int32_t w = 0, h = 0;
    if (record.bytes == nullptr || !GetArtRecordSize(record, w, h)) {
        art = kMissingArt;
        record = GetArtImage(art);
        if (record.bytes == nullptr || !GetArtRecordSize(record, w, h))
            return {};
    }
    picture.art = art;
    picture.width = w;
    picture.height = h;
    return picture;
}

// The canvas a question window composes its picture on before it is stored: one kept for all of
// them (main thread, used to the end of one composition at a time), as each server question opens
// a new window and a fresh canvas of its size was mapped, faulted in and cleared each time.
PixelBlock& DialogCanvas(int32_t width, int32_t height)
{
    static PixelBlock canvas;
    // The next call reuses the same picture, so a window must store its image before another one
    // starts composing.
    ResetPixelBlock(canvas, static_cast<uint16_t>(width), static_cast<uint16_t>(height));
    return canvas;
}

void StoreImage(Gump* gump, const PixelBlock& picture)
{
    // Rows as wide as the image's are all copied over right below: no clearing first.
    const bool covered = gump->m_stride == picture.width;
    uint16_t* block = gump->EnsureImageBlock(0, picture.width, picture.height,
                                             covered ? BlockPixels::DrawnOver : BlockPixels::Cleared);
    if (block != nullptr)
        CopyPixelRows(picture.height, picture.width, GumpBlockPixels(block), picture.pixels.data(), gump->m_stride,
                      picture.width);
}

int32_t AsciiBaseline(int32_t font)
{
    int32_t w = 0, h = 0, baseline = 0;
    GetAsciiTextExtent(font, "Aq", &w, &h, &baseline);
    return baseline;
}

int32_t WrappedHeight(int32_t font, const std::string& text, int32_t width)
{
    int32_t widest = 0, height = 0, baseline = 0;
    GetAsciiWrappedExtent(font, text.c_str(), width, &widest, &height, &baseline, 0);
    return height;
}

ButtonGump* AddButton(Gump* parent, int32_t x, int32_t y, ButtonCallback callback, int32_t normal, int32_t pressed,
                      int32_t over)
{
    auto* button = new ButtonGump(x, y, ButtonGump::kClick, 0, callback, normal, pressed, 0);
    button->overArt = over;
    AttachGump(button, parent);
    return button;
}

} // namespace

Gump* CurrentServerQueryGump() { return g_currentQuery; }

// --- PickerGump ----------------------------------------------------------------------------

bool PickerGump::HitTest(int32_t x, int32_t y)
{
    const uint16_t* block = ImageBlock(0);
    if (block == nullptr || x < 0 || y < 0 || x >= GumpBlockWidth(block) || y >= GumpBlockHeight(block))
        return false;
    // Pixels of value 0 are not part of the window, so a click there misses it.
    return GumpBlockPixels(block)[static_cast<size_t>(y) * m_stride + x] != 0;
}

void PickerGump::OnLeftButtonDown(int32_t x, int32_t y)
{
    BringToFront(0);
    // The press point is kept in window coordinates: OnDrag measures from it and the object picker
    // looks up the double-clicked entry at it.
    m_pressX = x;
    m_pressY = y;
    press.held = 1;
    press.CountWithinTime();
}

void PickerGump::OnMouseTick()
{
    press.Tick();
}

void PickerGump::OnDrag(int32_t x, int32_t y)
{
    // Coordinates are relative to the window, which follows the mouse: pressed at 10,10 and now at
    // 15,12, it moves by 5,2 and the mouse is over 10,10 again. A mouse that has not moved does
    // not count as a drag.
    if (press.held == 0 || (x == m_pressX && y == m_pressY))
        return;
    press.dragging = 1;
    MoveGumpBy(this, x - m_pressX, y - m_pressY, 1, nullptr, 1);
}

// --- ObjectPickerGump ----------------------------------------------------------------------

ObjectPickerGump::ObjectPickerGump(int32_t x, int32_t y, const std::string& menuTitle, uint32_t menuSerial,
                                   uint16_t id, std::vector<MenuEntry> menuEntries)
    : serial(menuSerial), menuId(id), title(menuTitle), entries(std::move(menuEntries))
{
    m_debugName = "objpicker gump";
    m_x = m_restoredX = x;
    m_y = m_restoredY = y;
    int32_t w = 0, h = 0;
    GetGumpSize(kObjectPickerArt, &w, &h);
    // At least large enough for the strip, which Paint fills without checking against the image's
    // size, even if the background art is missing or small.
    m_width = std::max(w, kStripRight + 20);
    m_height = std::max(h, kStripBottom + 30);
    m_stride = m_width;
    // pictures gets one element per entry, with or without art, so an index found in the strip
    // also fits entries.
    for (MenuEntry& entry : entries) {
        if (entry.name.empty())
            entry.name = GetTileNameWithArticle(entry.graphic, false);
        pictures.push_back(PictureOf(entry));
    }

    PixelBlock& picture = DialogCanvas(m_width, m_height);
    DrawGump(SpanCopyOpaque, kObjectPickerArt, 0, 0, picture.pixels.data(), picture.width, picture.height);
    const ScreenRect whole{0, 0, m_width, m_height};
    DrawAsciiText(39, 18 + AsciiBaseline(kTitleFont), kTitleFont, kTextHue, title.c_str(), picture.pixels.data(),
                  picture.width, whole);
    // Stored before Paint runs, which draws straight into the stored image and not on the canvas.
    StoreImage(this, picture);

    nameField = new InputControlGump(39, 103, uint16_t{218}, uint16_t{16}, 0, InputControlGump::kMaxText, kTitleFont, kTextHue, 0, 0, 0);
    AttachGump(nameField, this);
    nameField->Redraw();
    Paint();
    AttachGump(new ButtonGump(22, 61, 35, 79, ButtonGump::kRepeat, 0, ObjectPickerScrollLeft, 0), this);
    AttachGump(new ButtonGump(261, 61, 274, 79, ButtonGump::kRepeat, 0, ObjectPickerScrollRight, 0), this);
}

// Sending here means that any way of closing the window while connected answers the server. chosen
// counts from 1: 3 means entries[2]. A value outside the list sends graphic and hue 0.
ObjectPickerGump::~ObjectPickerGump()
{
    Forget(this);
    if (!IsConnected())
        return;
    uint16_t graphic = 0, hue = 0;
    if (chosen > 0 && chosen <= static_cast<int32_t>(entries.size())) {
        graphic = entries[static_cast<size_t>(chosen - 1)].graphic;
        hue = entries[static_cast<size_t>(chosen - 1)].hue;
    }
    SendPacket(BuildMenuChoice(serial, menuId, static_cast<uint16_t>(chosen), graphic, hue));
}

void ObjectPickerGump::Draw(const ScreenRect& clip)
{
    if (m_visible != 0)
        Gump::Draw(clip);
}

void ObjectPickerGump::Paint()
{
    uint16_t* block = ImageBlock(0);
    if (block == nullptr || TeardownInProgress != 0)
        return;
    uint16_t* pixels = GumpBlockPixels(block);
    // The fill is written in the screen's format; the art blitters convert what they write.
    uint16_t fill = RgbTo16(8, 8, 8);
    if (IsUse565())
        fill = Convert555To565(fill);
    for (int32_t y = kStripTop; y <= kStripBottom; ++y)
        FillPixels(pixels + static_cast<size_t>(y) * m_stride + kStripLeft, kStripRight + 1 - kStripLeft, fill);
    SetBlitTarget(pixels, m_stride, m_width, m_height);
    const ScreenRect strip{kStripLeft, kStripTop, kStripRight + 1, kStripBottom + 1};
    // In mid-glide the first picture starts left of the strip and the clip cuts it: at an offset
    // of 10 its first 10 columns are hidden.
    int32_t x = kStripLeft - (scrolling != 0 ? scrollOffset : 0);
    for (int32_t i = std::max(firstShown, 0); i < static_cast<int32_t>(pictures.size()) && x <= kStripRight; ++i) {
        const Picture& p = pictures[static_cast<size_t>(i)];
        if (p.art < 0) {
            x += kNoPictureWidth;
            continue;
        }
        // Centred on a 44-pixel band: a picture 20 high starts 12 below the strip's top. One too
        // tall for the strip starts at the top and loses its lower part.
        int32_t y = kStripTop + p.height < kStripBottom ? kStripTop + (44 - p.height) / 2 : kStripTop;
        ArtRecord art = GetArtImage(p.art);
        if (p.hue != 0) {
            // Hue 0 means unhued, so the numbers from 1 up are shifted down by one for the
            // blitter.
            CurrentHue = p.hue - 1;
            DrawArtImageClipped(SpanHueOpaque, art, strip, x, y);
        } else {
            DrawArtImageClipped(SpanCopy, art, strip, x, y);
        }
        x += p.width;
    }
}

int32_t ObjectPickerGump::EntryAt(int32_t x, int32_t y, bool forChoice) const
{
    // No entry is found in mid-glide, when the pictures are not where the widths alone would put
    // them.
    if (scrolling != 0 || x < kStripLeft || x > kStripRight || y < kStripTop || y > kStripBottom)
        return -1;
    // Counts down through the widths: 50 pixels into pictures 44 and 30 wide leaves 6 after the
    // first and goes negative in the second, which is the one hit.
    int32_t rest = x - kStripLeft;
    for (int32_t i = std::max(firstShown, 0); i < static_cast<int32_t>(pictures.size()); ++i) {
        const Picture& p = pictures[static_cast<size_t>(i)];
        if (p.art < 0 && forChoice)
            continue;
        rest -= p.art < 0 ? kNoPictureWidth : p.width;
        if (rest < 0)
            return i;
    }
    return -1;
}

// The picture coming in becomes the first at once, with an offset that hides all but its last
// column; Update then brings the offset to 0. A width of 46 gives an offset of 45 and a speed of
// -10. Calls in mid-glide are refused.
bool ObjectPickerGump::GlideLeft()
{
    if (scrolling != 0 || firstShown <= 0)
        return false;
    --firstShown;
    const Picture& p = pictures[static_cast<size_t>(firstShown)];
    if (p.art >= 0) {
        scrollOffset = p.width - 1;
        scrollSpeed = (p.width - 6) / -4;
    } else {
        scrollOffset = 43;
        scrollSpeed = -9;
    }
    scrollDirection = -1;
    scrolling = 1;
    Paint();
    return true;
}

// The opposite order to GlideLeft: the leaving picture stays first until Update has moved it out.
// The last entry cannot be scrolled away, so the strip does not run empty.
bool ObjectPickerGump::GlideRight()
{
    if (scrolling != 0 || firstShown + 1 >= static_cast<int32_t>(pictures.size()))
        return false;
    const Picture& p = pictures[static_cast<size_t>(firstShown)];
    scrollOffset = 1;
    scrollSpeed = p.art >= 0 ? (p.width - 6) / 4 : 9;
    scrollDirection = 1;
    scrolling = 1;
    Paint();
    return true;
}

void ObjectPickerGump::Update()
{
    if (scrolling == 0 || firstShown < 0 || firstShown >= static_cast<int32_t>(pictures.size()))
        return;
    const Picture& p = pictures[static_cast<size_t>(firstShown)];
    int32_t w = p.art >= 0 ? p.width : kNoPictureWidth;
    // A picture narrower than 10 pixels has a speed of 0: it glides one pixel a frame instead of
    // standing still.
    int32_t step = 0;
    // Fast at first, then 3 pixels a call near the end. Width 46 going left: 45, 35, 25, 15, 5, 2,
    // then below 0, which ends it. Going right: 1, 11, 21, 31, 41, 44, then 47, past the end at
    // 45.
    if (scrollDirection < 0)
        step = scrollOffset > 6 ? std::min(scrollSpeed, -1) : -3;
    else
        step = scrollOffset < w - 6 ? std::max(scrollSpeed, 1) : 3;
    scrollOffset += step;
    if (scrollDirection < 0) {
        if (scrollOffset <= 0) {
            scrolling = 0;
            scrollOffset = 0;
        }
    } else if (scrollOffset >= w - 1) {
        // The next picture takes over in the same step that resets the offset, so the strip shows
        // no jump.
        scrolling = 0;
        scrollOffset = 0;
        ++firstShown;
    }
    Paint();
}

void ObjectPickerGump::OnLeftButtonUp(int32_t, int32_t)
{
    SetCaptureGump(nullptr);
    if (press.Release() != PressEnd::DoubleClick)
        return;
    int32_t entry = EntryAt(m_pressX, m_pressY, true);
    if (entry < 0)
        return;
    // The destructor sends chosen, so it is set before the delete, and nothing of the window may
    // be touched after.
    chosen = entry + 1;
    delete this;
}

void ObjectPickerGump::OnRightButtonUp(int32_t, int32_t)
{
    SetCaptureGump(nullptr);
    delete this;
}

void ObjectPickerGump::OnMouseOver(int32_t x, int32_t y)
{
    SetStandardCursor(0);
    int32_t entry = EntryAt(x, y, false);
    if (entry == hovered)
        return;
    hovered = entry;
    if (nameField != nullptr && IsValidObject(nameField)) {
        nameField->SetText(entry >= 0 ? entries[static_cast<size_t>(entry)].name.c_str() : "");
        nameField->Redraw();
    }
}

void ObjectPickerScrollLeft(Gump* picker)
{
    if (auto* g = GumpCast<ObjectPickerGump>(picker))
        g->GlideLeft();
}

void ObjectPickerScrollRight(Gump* picker)
{
    if (auto* g = GumpCast<ObjectPickerGump>(picker))
        g->GlideRight();
}

// --- StringPickerGump ----------------------------------------------------------------------

StringPickerGump::StringPickerGump(const std::string& title, uint32_t menuSerial, uint16_t id,
                                   std::vector<MenuEntry> entries)
    : serial(menuSerial), menuId(id)
{
    m_debugName = "stringpicker gump";
    // All texts are measured first because the canvas needs its final height. With a title 20 high
    // and two entries 18 high: 126 + 2 * 24 = 174; the options stand at 56 and 80 and the buttons
    // at 130.
    int32_t titleHeight = WrappedHeight(kTitleFont, title, 360);
    int32_t height = titleHeight + 106;
    for (const MenuEntry& entry : entries)
        height += WrappedHeight(kTitleFont, entry.name, kStringPickerWidth - 70) + 6;
    m_width = m_stride = kStringPickerWidth;
    m_height = height;
    m_x = m_restoredX = (BackBuffer.width - kStringPickerWidth) / 2;
    m_y = m_restoredY = (BackBuffer.height - height) / 2;

    PixelBlock& picture = DialogCanvas(m_width, m_height);
    DrawGumpFrame(kStringPickerFrame, picture, false);
    const ScreenRect whole{0, 0, m_width, m_height};
    DrawAsciiTextWrapped(20, 16, kTitleFont, kTextHue, title.c_str(), 360, picture.pixels.data(), picture.width, whole,
                         0, 0, false);
    int32_t y = titleHeight + 36;
    // The toggles carry an empty caption; the entry's text is drawn on the window's picture beside
    // them. options and values grow together, so the same index gives a toggle and its graphic.
    for (const MenuEntry& entry : entries) {
        auto* option = new ToggleControlGump(20, y, kRadioOff, kRadioOn, kTitleFont, kTextHue, "", 0, 0, 0);
        AttachGump(option, this);
        options.push_back(option);
        values.push_back(entry.graphic);
        int32_t textHeight = DrawAsciiTextWrapped(50, y + 2, kTitleFont, kTextHue, entry.name.c_str(),
                                                  kStringPickerWidth - 70, picture.pixels.data(), picture.width,
                                                  whole, 0, 0, false);
        y += std::max(textHeight, WrappedHeight(kTitleFont, entry.name, kStringPickerWidth - 70)) + 6;
    }
    StoreImage(this, picture);
    AddButton(this, 40, m_height - 44, StringPickerCancel, 5200, 5201, 0);
    AddButton(this, 160, m_height - 44, StringPickerContinue, 5042, 5043, 0);
}

// Sends nothing, unlike the object picker: the answer has to go out in Cancel or Continue before
// the delete.
StringPickerGump::~StringPickerGump() { Forget(this); }

void StringPickerGump::OnLeftButtonUp(int32_t, int32_t)
{
    press.Release();
    SetCaptureGump(nullptr);
}

void StringPickerGump::OnRightButtonUp(int32_t, int32_t)
{
    SetCaptureGump(nullptr);
    Cancel();
}

void StringPickerGump::OnChildChanged(Gump* child)
{
    auto* toggle = GumpCast<ToggleControlGump>(child);
    if (toggle == nullptr)
        return;
    // The toggle has already flipped when this is called, so a click on the chosen option arrives
    // as off and is turned back on.
    if (toggle->isOn == 0) {
        toggle->isOn = 1; // an option cannot be unselected
        RedrawToggle(toggle);
        return;
    }
    // Keeps at most one option on, which lets Continue stop at the first it finds.
    for (ToggleControlGump* other : options)
        if (other != toggle && IsValidObject(other) && other->isOn != 0) {
            other->isOn = 0;
            RedrawToggle(other);
        }
}

void StringPickerGump::Cancel()
{
    SendPacket(BuildMenuChoice(serial, menuId, 0, 0, 0));
    delete this;
}

void StringPickerGump::Continue()
{
    // Choices count from 1, as Cancel sends 0: the second option sends 2 with values[1]. The
    // return is needed, since the loop reads members of the window just deleted. With no option
    // on, the window stays open and a message is shown.
    for (size_t i = 0; i < options.size(); ++i) {
        if (IsValidObject(options[i]) && options[i]->isOn != 0) {
            SendPacket(BuildMenuChoice(serial, menuId, static_cast<uint16_t>(i + 1), values[i], 0));
            delete this;
            return;
        }
    }
    ShowMessage("Must choose one to continue.", nullptr, 0, 0, 0, 0);
}

void StringPickerCancel(Gump* picker)
{
    if (auto* g = GumpCast<StringPickerGump>(picker))
        g->Cancel();
}

void StringPickerContinue(Gump* picker)
{
    if (auto* g = GumpCast<StringPickerGump>(picker))
        g->Continue();
}

// --- StringQueryGump -----------------------------------------------------------------------

StringQueryGump::StringQueryGump(uint32_t querySerial, uint16_t id, const std::string& title, uint8_t queryFlags,
                                 uint8_t queryStyle, uint32_t limit, const std::string& description)
    : serial(querySerial), queryId(id), style(queryStyle), flags(queryFlags)
{
    m_debugName = "Stringquery gump";
    m_x = m_restoredX = kQueryX;
    m_y = m_restoredY = kQueryY;
    int32_t w = 0, h = 0;
    GetGumpSize(kQueryArt, &w, &h);
    m_width = m_stride = std::max(w, 1);
    m_height = std::max(h, 1);
    PixelBlock& picture = DialogCanvas(m_width, m_height);
    DrawGump(SpanCopyOpaque, kQueryArt, 0, 0, picture.pixels.data(), picture.width, picture.height);
    const ScreenRect whole{0, 0, m_width, m_height};
    DrawAsciiTextWrapped(60, 50, kQueryFont, kTextHue, title.c_str(), std::max(m_width - 120, 1),
                         picture.pixels.data(), picture.width, whole, 0, 0, false);
    // The description's baseline row is 125, so it stands just above the entry field at 130.
    DrawAsciiText(60, 125, kQueryFont, kTextHue, description.c_str(),
                  picture.pixels.data(), picture.width, whole);
    StoreImage(this, picture);
    g_currentQuery = this;

    // With any other style no field is made, and Answer then sends an empty text. Style 2 puts the
    // field in mode 1, whose number Answer writes out.
    if (style == 1 || style == 2) {
        // A limit above the signed range is cut to it; 0xFFFFFFFF would otherwise turn into -1.
        int32_t maximum = static_cast<int32_t>(std::min<uint32_t>(limit, 0x7FFFFFFF));
        field = new InputControlGump(60, 130, 1141, 0, style == 2 ? 1 : 0, maximum, kTitleFont, kTextHue, 1, 0, 0);
        field->overArt = 1142;
        field->highlightArt = 1143;
        AttachGump(field, this);
        field->Redraw();
        SetFocusGump(field);
    }
    // Takes screen positions and makes them relative to the window: 238,292 becomes 117,190.
    auto place = [](int32_t screenX, int32_t screenY, ButtonCallback callback, int32_t normal, int32_t pressed,
                    int32_t over, Gump* parent) {
        AddButton(parent, screenX - kQueryX, screenY - kQueryY, callback, normal, pressed, over);
    };
    // Without permission to cancel there is just the one button, midway between the other two
    // places, and Escape does nothing.
    if (CancelAllowed()) {
        place(238, 292, StringQueryOk, 1147, 1148, 1149, this);
        place(325, 292, StringQueryCancel, 1144, 1145, 1146, this);
    } else {
        place(282, 292, StringQueryOk, 1147, 1148, 1149, this);
    }
}

StringQueryGump::~StringQueryGump() { Forget(this); }

void StringQueryGump::OnLeftButtonDown(int32_t x, int32_t y)
{
    BringToFront(0);
    m_pressX = x;
    m_pressY = y;
    dragging = 1;
}

void StringQueryGump::OnLeftButtonUp(int32_t, int32_t)
{
    dragging = 0;
    SetCaptureGump(nullptr);
}

// A right click does not close the query, unlike the pickers.
void StringQueryGump::OnRightButtonUp(int32_t, int32_t) { SetCaptureGump(nullptr); }

void StringQueryGump::OnEnterKey() { Answer(1); }

void StringQueryGump::OnEscapeKey()
{
    if (CancelAllowed())
        Answer(0);
}

void StringQueryGump::Answer(uint8_t button)
{
    std::string text;
    if (field != nullptr && IsValidObject(field)) {
        // A field in mode 1 is sent from its value, not from what stands in it: 250 becomes "250".
        // The longest int32_t takes 11 characters and a NUL, so 16 are enough.
        if (field->mode == 1) {
            char digits[16];
            std::snprintf(digits, sizeof digits, "%d", field->value);
            field->SetText(digits);
        }
        text = field->text;
    }
    SendPacket(BuildTextEntryReply(serial, queryId, button, text));
    delete this;
}

void StringQueryOk(Gump* query)
{
    if (auto* g = GumpCast<StringQueryGump>(query))
        g->Answer(1);
}

void StringQueryCancel(Gump* query)
{
    if (auto* g = GumpCast<StringQueryGump>(query))
        g->Answer(0);
}

// --- Packets -------------------------------------------------------------------------------

void HandleMenu(std::span<const uint8_t> packet)
{
    PacketReader reader(packet);
    uint32_t serial = reader.U32();
    uint16_t menuId = reader.U16();
    uint8_t titleLength = reader.U8();
    std::span<const uint8_t> titleBytes = reader.Bytes(titleLength);
    uint8_t count = reader.U8();
    // Title and count must be complete, or no window opens; a cut in the entries below still shows
    // those read before it.
    if (!reader.ok())
        return;
    std::string title(reinterpret_cast<const char*>(titleBytes.data()), titleBytes.size());
    // Cuts at the first NUL if there is one; without it find gives npos and the text stays whole.
    title = title.substr(0, title.find('\0'));
    std::vector<MenuEntry> entries;
    for (uint8_t i = 0; i < count; ++i) {
        MenuEntry entry;
        entry.graphic = reader.U16();
        entry.hue = reader.U16();
        uint8_t length = reader.U8();
        std::span<const uint8_t> name = reader.Bytes(length);
        if (!reader.ok())
            break; // an entry cut short by the packet's end is dropped with the rest
        entry.name.assign(reinterpret_cast<const char*>(name.data()), name.size());
        entry.name = entry.name.substr(0, entry.name.find('\0'));
        entries.push_back(std::move(entry));
    }
    Gump* picker = nullptr;
    // The first entry alone decides: a graphic of 0 there, or no entry at all, gives the list of
    // options, which is made modal while the picture strip is not. Either branch moves entries
    // away, so it may not be read afterwards.
    if (!entries.empty() && entries.front().graphic != 0) {
        picker = new ObjectPickerGump(0, 0, title, serial, menuId, std::move(entries));
        AttachGump(picker, nullptr);
    } else {
        picker = new StringPickerGump(title, serial, menuId, std::move(entries));
        AttachGump(picker, nullptr);
        SetModalGump(picker);
    }
}

void HandleTextQuery(std::span<const uint8_t> packet)
{
    PacketReader reader(packet);
    uint32_t serial = reader.U32();
    uint16_t queryId = reader.U16();
    uint16_t titleLength = reader.U16();
    std::span<const uint8_t> titleBytes = reader.Bytes(titleLength);
    uint8_t flags = reader.U8();
    uint8_t style = reader.U8();
    uint32_t limit = reader.U32();
    uint16_t descriptionLength = reader.U16();
    std::span<const uint8_t> descriptionBytes = reader.Bytes(descriptionLength);
    // Here a packet cut short anywhere opens nothing, since every field is needed to build the
    // window.
    if (!reader.ok())
        return;
    auto text = [](std::span<const uint8_t> bytes) {
        std::string s(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        return s.substr(0, s.find('\0'));
    };
    auto* query = new StringQueryGump(serial, queryId, text(titleBytes), flags, style, limit, text(descriptionBytes));
    AttachGump(query, nullptr);
}
