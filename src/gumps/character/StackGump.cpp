/*
 * Asks how many items of a pile to lift and sends the pick-up for that number. The amount lives in
 * three forms that are kept in step: the number m_amount, its digits m_amountText and the slider's
 * thumb. OnScroll goes from the thumb to the other two, OnKeyDown from the digits to the number
 * and the thumb. Enter and the OK button both end in AcceptStackAmount, which deletes the window
 * before it lifts anything. The builders at the end, for encoded commands and for the player's own
 * paperdoll and guild requests, use none of this state.
 */
#include "gumps/character/StackGump.h"

#include "graphics/SurfacePrimitives.h"
#include "gumps/character/CharacterGumps.h"

#include "core/Memory.h"
#include "graphics/AsciiFonts.h"
#include "graphics/GumpArt.h"
#include "graphics/Spans.h"
#include "net/GameConnection.h"
#include "net/Packet.h"
#include "net/PacketBuilders.h"
#include "ui/Controls.h"
#include "ui/Cursor.h"
#include "ui/GumpManager.h"
#include "ui/GumpRegistry.h"
#include "ui/MouseInput.h"
#include "world/Items.h"
#include "world/Mobile.h"
#include "world/ObjectUse.h"
#include "world/WorldLists.h"

#include <algorithm>
#include <charconv>

namespace {

constexpr int32_t kStackArt = 2140;
constexpr int32_t kTextHue = 902;
constexpr int32_t kFont = 1;
// Seven digits give at most 9999999, so the parsed text fits an int32_t.
constexpr size_t kMaxDigits = 7;
constexpr int32_t kEnter = 13;
constexpr int32_t kBackspace = 8;
// The constructor, the destructor and OpenAmountWindow must use the same slot of the item's
// m_gumps, or an open window is not found again.
constexpr int32_t kAmountGumpSlot = 1;

Item* ItemOf(WorldObject* object)
{
    return object != nullptr && IsValidObject(object) && object->IsItem() ? static_cast<Item*>(object) : nullptr;
}

} // namespace

StackGump::StackGump(int32_t x, int32_t y, WorldObject* item)
{
    // The restored position starts equal to the current one.
    m_x = m_restoredX = x;
    m_y = m_restoredY = y;
    m_debugName = "stack gump";
    SetOwner(item);
    Item* owner = ItemOf(item);
    if (owner != nullptr) {
        m_ownerSerial = owner->Serial();
        owner->m_gumps[kAmountGumpSlot] = this;
    }
    m_artId = kStackArt;
    int32_t w = 0, h = 0;
    GetGumpSize(kStackArt, &w, &h);
    // Rounded up to a multiple of 8: an art 101 pixels wide gives a width and stride of 104.
    m_width = m_stride = (w + 7) & ~7;
    m_height = h;
    EnsureImageBlock(0, m_width, m_height);
    m_imageCount = 1;
    if (owner != nullptr) {
        m_amount = m_maximum = owner->m_amount;
    } else {
        m_amount = 0;
        // A maximum of 1 rather than 0 keeps the slider's scale from being empty when there is no
        // item.
        m_maximum = 1;
    }
    m_amountText = std::to_string(m_amount);
    // Focus is taken before the first Redraw, because the caret is drawn only for the gump that
    // FocusGump names.
    SetFocusGump(this);
    Redraw();

    m_slider = new ThumbGump(28, 16, 0, 136, this, 2117);
    m_slider->overArt = 2118;
    AttachGump(m_slider, this);
    SetThumbPosition(m_slider, m_amount, m_maximum);
    m_okButton = new ButtonGump(102, 37, ButtonGump::kClick, 0, AcceptStackAmount, 2141, 2142, 0);
    m_okButton->overArt = 2076;
    AttachGump(m_okButton, this);
}

StackGump::~StackGump()
{
    // The slot is cleared only if it still names this window, so an entry that belongs to another
    // window is left alone.
    if (Item* owner = ItemOf(m_owner); owner != nullptr && owner->m_gumps[kAmountGumpSlot] == this)
        owner->m_gumps[kAmountGumpSlot] = nullptr;
}

void StackGump::Redraw()
{
    uint16_t* pixels = GumpBlockPixels(ImageBlock(0));
    if (pixels == nullptr)
        return;
    // Cleared first, so a shorter number leaves no digit of the longer one where the art is clear.
    FillPixels(pixels, static_cast<size_t>(m_stride) * m_height, uint16_t{0});
    DrawGump(SpanCopyOpaque, kStackArt, 0, 0, pixels, m_stride, m_height);
    int32_t w = 0, h = 0, a = 0;
    GetAsciiTextExtent(kFont, "Aq", &w, &h, &a);
    const ScreenRect clip{0, 0, m_width, m_height};
    // The sample text was measured only for its baseline; with w back at 0 an empty amount puts
    // the caret at x 30.
    w = 0;
    if (!m_amountText.empty()) {
        int32_t unusedHeight = 0, unusedBaseline = 0;
        GetAsciiTextExtent(kFont, m_amountText.c_str(), &w, &unusedHeight, &unusedBaseline);
        DrawAsciiText(29, a + 42, kFont, kTextHue, m_amountText.c_str(), pixels, m_stride, clip);
    }
    if (FocusGump == this)
        DrawAsciiText(w + 30, a + 42, kFont, kTextHue, "_", pixels, m_stride, clip);
}

void StackGump::OnLeftButtonDown(int32_t x, int32_t y)
{
    m_pressX = x;
    m_pressY = y;
    m_dragging = 1;
    BringToFront(0);
    SetFocusGump(this);
    Redraw();
}

void StackGump::OnRightButtonUp(int32_t, int32_t)
{
    SetCaptureGump(nullptr);
    delete this;
}

void StackGump::OnScroll(int32_t position, int32_t range, Gump*)
{
    // A slider without travel (its art as wide as the track) gives nothing rather than a division
    // by zero.
    m_amount = range > 0 ? static_cast<int32_t>(int64_t{m_maximum} * position / range) : 0;
    // With a maximum of 60, position 50 of a range of 100 gives 30. The product is taken in 64
    // bits, so a large pile cannot overflow it.
    m_amountText = std::to_string(m_amount);
    Redraw();
}

void StackGump::SetAmountFromText()
{
    int32_t value = 0;
    if (!m_amountText.empty())
        std::from_chars(m_amountText.data(), m_amountText.data() + m_amountText.size(), value);
    m_amount = value;
}

void StackGump::OnKeyDown(int32_t key)
{
    if (key == kEnter) {
        AcceptStackAmount(this); // deletes this window
        return;
    }
    const bool digit = key >= '0' && key <= '9';
    if (!digit && key != kBackspace)
        return;
    // The first digit or backspace drops the number shown at opening, so typing replaces it
    // instead of adding to it.
    if (m_typing == 0) {
        m_typing = 1;
        m_amountText.clear();
    }
    if (key == kBackspace) {
        if (!m_amountText.empty())
            m_amountText.pop_back();
    } else if (!(key == '0' && m_amountText.empty()) && m_amountText.size() < kMaxDigits) {
        m_amountText.push_back(static_cast<char>(key));
        // The digit is tried first and taken back if the amount passes the maximum: with 60 in the
        // pile, 7 then 5 makes 75, and the text returns to 7.
        SetAmountFromText();
        if (m_amount > m_maximum)
            m_amountText.pop_back();
    }
    // Parsed again because a digit may have been removed since; an empty text counts as 0, which
    // AcceptStackAmount lifts as nothing.
    SetAmountFromText();
    Redraw();
    SetThumbPosition(m_slider, m_amount, m_maximum);
}

// --- The services beside the window -------------------------------------------------------

void AcceptStackAmount(Gump* window)
{
    auto* stack = GumpCast<StackGump>(window);
    if (stack == nullptr)
        return;
    // Everything is read before the window goes; the owner is found again by its serial.
    const uint32_t serial = ItemOf(stack->m_owner) != nullptr ? stack->m_ownerSerial : 0;
    const int32_t amount = stack->m_amount;
    // Deletes the window, so stack must not be used after this call.
    stack->OnRightButtonUp(0, 0);
    if (serial == 0 || amount == 0)
        return;
    Item* owner = FindObjectBySerial(serial);
    if (owner != nullptr && owner->IsServerObject())
        PickUpObject(owner, amount);
}

Gump* OpenAmountWindow(const GumpOpenRequest& request)
{
    // The factory asks how many of a pile; without one there is nothing to ask (the mahjong
    // amount window builds its own).
    Item* item = ItemOf(request.owner);
    if (item == nullptr)
        return nullptr;
    // One window per pile: a second request brings the open one to the front and returns it.
    Gump* open = item->m_gumps[kAmountGumpSlot];
    if (open != nullptr && IsValidObject(open) && open->IsKind(GumpKind::Stack)) {
        open->BringToFront(0);
        return open;
    }
    int32_t x = 0, y = 0;
    GetCursorPoint(x, y);
    auto* window = new StackGump(x - 50, y - 37, request.owner);
    // It follows the pointer until the button that lifted the pile comes up.
    window->m_dragging = 1;
    AttachGump(window, request.parent);
    return window;
}

Packet BuildEncodedCommand(uint32_t serial, uint16_t command, std::span<const EncodedArgument> arguments)
{
    PacketWriter w(PacketId::EncodedCommand);
    w.U32(serial).U16(command);
    for (const EncodedArgument& argument : arguments) {
        // Kind -1 ends the list early, so arguments behind it are not written; the closing 0x0A
        // byte still follows.
        if (argument.kind == -1)
            break;
        switch (argument.kind) {
        case 0: w.U8(0).U32(argument.value); break;
        case 2:
            w.U8(2).U16(static_cast<uint16_t>(argument.text.size())).Utf16BigEndian(argument.text);
            break;
        case 3: w.U8(3).U16(argument.x).U16(argument.y).U8(argument.z); break;
        default: break; // other kinds carry nothing
        }
    }
    w.U8(0x0A);
    return w.Finish();
}

void SendEncodedCommand(uint32_t serial, uint16_t command, std::span<const EncodedArgument> arguments)
{
    SendPacket(BuildEncodedCommand(serial, command, arguments));
}

void RequestOwnPaperdoll()
{
    // The top bit marks the request apart from a plain double click on the player: serial 0x1234
    // goes out as 0x80001234.
    if (IsValidObject(ThePlayer))
        SendPacket(BuildDoubleClick(ThePlayer->Serial() | 0x80000000u));
}

void RequestGuildGump()
{
    if (IsValidObject(ThePlayer))
        SendEncodedCommand(ThePlayer->Serial(), 0x28, {});
}
