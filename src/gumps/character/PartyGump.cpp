/*
 * Draws and runs two party windows, a manifest of ten member rows with buttons and a chat window,
 * and applies the server's party messages to the member table they share. A message fills or
 * empties that table, and the manifest notices on its next draw, by comparing the table's bytes
 * with those it last painted from. Clicks go the other way: they send a request or prepare the
 * speech line, and the table is mostly changed by the server's answer. Each window enters itself
 * in a file-level pointer when built and takes itself out when destroyed, so the open functions
 * and the message handler can find it. The manifest keeps one composed picture, and its frame must
 * be laid before rows and labels are painted on it.
 */
#include "gumps/character/PartyGump.h"

#include "gumps/character/CharacterGumps.h"
#include "gumps/character/FieldReader.h"
#include "gumps/character/StatusGump.h"
#include "gumps/interaction/InteractionGumps.h"
#include "gumps/interaction/SystemMessages.h"

#include "core/Memory.h"
#include "core/Options.h"
#include "core/Session.h"
#include "graphics/AsciiFonts.h"
#include "graphics/BackBuffer.h"
#include "graphics/GumpArt.h"
#include "graphics/GumpComposition.h"
#include "graphics/Hues.h"
#include "graphics/KeptArt.h"
#include "graphics/Spans.h"
#include "graphics/SurfacePrimitives.h"
#include "net/Dispatcher.h"
#include "net/GameConnection.h"
#include "net/Packet.h"
#include "net/PacketBuilders.h"
#include "ui/Controls.h"
#include "ui/GumpBlit.h"
#include "ui/GumpManager.h"
#include "ui/MouseInput.h"
#include "ui/ResizeGump.h"
#include "ui/SpeechLine.h"
#include "world/Mobile.h"
#include "world/View.h"
#include "world/WorldLists.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The size of the frame, not of the whole picture, which is wider. Copies between the two
// therefore step by kWindowWidth in the frame and by m_stride in the picture.
constexpr int32_t kWindowWidth = 450;
constexpr int32_t kWindowHeight = 480;
constexpr int32_t kRowArt = 1141;
constexpr int32_t kFrameBase = 2600;
constexpr int32_t kTextHue = 902;
constexpr uint32_t kStatusRequestHeader = 0xEDEDEDED;

PartyGump* g_partyGump = nullptr;
PartyChatGump* g_chatGump = nullptr;
// The loot toggle's state as Draw last saw it. The constructor sets it from the table, so opening
// the window does not count as a change and sends nothing.
uint8_t g_lastLootState = 1;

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

uint32_t PlayerSerial() { return IsValidObject(ThePlayer) ? ThePlayer->Serial() : 0; }
// A missing player gives serial 0, which is also what an empty slot holds, so 0 is ruled out
// before the table is asked.
bool PlayerInParty() { return PlayerSerial() != 0 && GetPartyMemberTable().Contains(PlayerSerial()); }

void Say(const char* text) { ShowSystemMessage(0, 3, text); }

// The button is attached to the parent and found again by its id, which OnButton turns back into a
// row or an action; the id ranges must agree in both places.
ButtonGump* MakeButton(Gump* parent, int32_t x, int32_t y, int32_t normal, int32_t pressed, int32_t over, int32_t id)
{
    auto* button = new ButtonGump(x, y, ButtonGump::kClick, 0, NotifyParentOfClick, normal, pressed, 0);
    button->overArt = over;
    button->buttonId = id;
    button->hasButtonId = 1;
    button->m_tooltipTextId = -1;
    AttachGump(button, parent);
    return button;
}

// Returns the rectangle the text can have drawn on: its glyphs stand on the baseline at y, none
// higher than the line's ascent or lower than its descent.
ScreenRect DrawText(uint16_t* block, int32_t stride, int32_t x, int32_t y, int32_t font, const char* text)
{
    DrawAsciiText(x, y, font, kTextHue, text, GumpBlockPixels(block), stride,
                  ScreenRect{0, 0, GumpBlockWidth(block), GumpBlockHeight(block)});
    int32_t w = 0, h = 0, a = 0;
    // Without an extent the result is an empty rectangle, which AddDrawnBounds ignores.
    if (GetAsciiTextExtent(font, text, &w, &h, &a) == 0)
        return {};
    // Right and bottom are exclusive. With the baseline at 52, an ascent of 12 and a height of 16,
    // the text covers rows 40 to 55 and the rectangle runs from 40 to 56.
    return {x, y - a, x + w, y - a + h};
}

// Layout here is given by the top of a text while DrawText wants its baseline; adding the ascent
// to the top converts one to the other.
int32_t Ascent(int32_t font, const char* text)
{
    int32_t a = 0;
    GetAsciiTextExtent(font, text, nullptr, nullptr, &a);
    return a;
}

// The manifest's frame as last drawn (its ornaments fall at random), and the manifest it was
// drawn for.
PixelBlock& FramePicture()
{
    static PixelBlock frame;
    return frame;
}
// Only compared, not followed. The destructor clears it, as a later manifest could be made at the
// same address and take an old frame for its own.
const PartyGump* g_frameOf = nullptr;

void RequestMemberStatus(uint32_t serial)
{
    PacketWriter w(PacketId::StatusRequest);
    w.U32(kStatusRequestHeader).U8(4).U32(serial);
    SendPacket(w.Finish());
}

// The leader check after a member list: the flag follows entry 0, the window's leader controls
// follow the flag.
void CheckLeader()
{
    PartyMemberTable& party = GetPartyMemberTable();
    // The zero test keeps a missing player from counting as leader of an empty table, where entry
    // 0 can hold serial 0 too.
    const bool leads = PlayerSerial() != 0 && party.members[0].serial == PlayerSerial();
    party.leader = leads ? 1 : 0;
    if (g_partyGump == nullptr)
        return;
    // Adding skips buttons that exist and removing skips those that do not, so this can run after
    // each member list without doubling anything.
    if (leads) {
        g_partyGump->AddKickButtons();
        g_partyGump->AddLeaderButton();
    } else {
        g_partyGump->RemoveKickButtons();
        g_partyGump->RemoveLeaderButton();
    }
}

void DeleteHealthBars(uint32_t serial)
{
    while (StatusGump* status = FindStatusGump(serial)) {
        // Only minimised windows are closed. The loop has to end at one that is not: it stays
        // open, and the same search would be repeated with nothing changed.
        if (status->m_minimised == 0)
            break;
        delete status;
    }
}

void ResizePartyChat(Gump* window)
{
    if (window == nullptr || !IsValidObject(window))
        return;
    // The press fields take the window's present size here, not a mouse position.
    window->m_pressX = window->m_width;
    window->m_pressY = window->m_height;
    // The outline is a top-level gump of its own, tied to the window it resizes. The last two
    // sizes are the room from the window's corner to the screen's edges: at x 100 on a screen 800
    // wide, that is 700.
    auto* outline = new ResizeGump(window->m_x, window->m_y, window->m_width, window->m_height, 93, 98,
                                   BackBuffer.width - window->m_x, BackBuffer.height - window->m_y, window, 1);
    AttachGump(outline, nullptr);
}

} // namespace

// --- The manifest -----------------------------------------------------------------------------

PartyGump::PartyGump()
{
    m_debugName = "PartyGump";
    m_width = ArtWidth(203) + ArtWidth(202) + 455;
    m_height = kWindowHeight;
    // Pixels per row, rounded up to a multiple of 8: a width of 651 gives 656. Offsets into the
    // picture use this and not m_width.
    m_stride = (m_width + 7) & ~7;
    m_x = (BackBuffer.width - m_width) / 2;
    m_y = (BackBuffer.height - kWindowHeight) / 2;
    // Made uncleared: the first frame lays the whole picture.
    EnsureImageBlock(0, m_width, m_height, BlockPixels::DrawnOver);
    g_lastLootState = GetPartyMemberTable().canLoot;
    CreateControls();
    AttachGump(this, nullptr);
    // The member rows, header and labels follow on the first frame, as after every frame change.
    DrawFrame(true);
    g_partyGump = this;
}

PartyGump::~PartyGump()
{
    // The comparison keeps the end of one window from clearing a pointer that already names
    // another.
    if (g_partyGump == this)
        g_partyGump = nullptr;
    if (g_frameOf == this)
        g_frameOf = nullptr;
}

// Lays the frame and makes the next Draw paint rows, header and labels again. With onNewPicture
// the picture's memory holds nothing usable yet, so each pixel has to be written, clear ones
// included.
void PartyGump::DrawFrame(bool onNewPicture)
{
    // A snapshot made by Draw ends in two flag bytes and so is not empty: the empty string cannot
    // match one and forces the repaint. The -1 tells Draw that there are no labels to clear first.
    m_drawnFrom.clear();
    m_labelsDrawn = -1;
    uint16_t* block = ImageBlock(0);
    if (block == nullptr)
        return;
    uint16_t* pixels = GumpBlockPixels(block);
    const int32_t w = std::min(kWindowWidth, GumpBlockWidth(block)), h = std::min(kWindowHeight, GumpBlockHeight(block));
    // Without its first two pieces the frame draws nothing, its ornaments included (no random
    // place is drawn for them): the picture is clear but for the rows and labels, a small part of
    // it, and laying the frame again changes nothing.
    int32_t w0 = 0, h0 = 0, w1 = 0, h1 = 0;
    GetGumpSize(kFrameBase, &w0, &h0);
    GetGumpSize(kFrameBase + 1, &w1, &h1);
    m_frameClear = !((w0 > 0 && h0 > 0) || w1 != 0);
    if (m_frameClear) {
        if (onNewPicture) {
            // Counted by stride, so the padding at the end of each row is cleared as well.
            FillPixels(pixels, static_cast<size_t>(m_stride) * GumpBlockHeight(block), 0);
            m_drawnBounds = {};
        }
        return;
    }
    // One frame picture for every draw: a fresh one was a 420 KB block made, cleared and freed
    // each time the window opened or its leader buttons changed. It stays after the draw, for the
    // labels to be laid on clean frame again.
    PixelBlock& frame = FramePicture();
    // The ornaments land in new places each time, so the picture is reset first; otherwise those
    // of the last drawing would stay among the new ones.
    ResetPixelBlock(frame, kWindowWidth, kWindowHeight);
    DrawGumpFrameOrnamented(0, 0, kWindowWidth, kWindowHeight, kFrameBase, frame, false);
    // One frame picture serves whichever manifest drew last. ClearLabels checks this mark before
    // copying from it, as another window's ornaments would not fit this one.
    g_frameOf = this;
    // Over a picture not drawn on yet, the frame's rows are copied whole and the rest of the
    // picture cleared, as laying the frame's opaque pixels over a clear picture leaves it.
    if (onNewPicture)
        CopyOverNewPicture(pixels, m_stride, GumpBlockHeight(block), frame.pixels.data(), kWindowWidth, w, h);
    else
        BlitBitmap(SpanCopyOpaque, frame.pixels.data(), kWindowWidth, kWindowHeight, 0, 0, pixels, m_stride,
                   GumpBlockHeight(block));
    AddDrawnBounds({0, 0, w, h});
}

// Grows m_drawnBounds to take in an area just painted, cut to the picture. Draw copies and
// SaveBackground saves by these bounds, so whatever paints on the picture must report its area
// here or it may not be shown.
void PartyGump::AddDrawnBounds(const ScreenRect& area)
{
    const uint16_t* block = ImageBlock(0);
    if (block == nullptr)
        return;
    const ScreenRect r{std::max(area.left, 0), std::max(area.top, 0), std::min(area.right, GumpBlockWidth(block)),
                       std::min(area.bottom, GumpBlockHeight(block))};
    if (r.left >= r.right || r.top >= r.bottom)
        return;
    ScreenRect& b = m_drawnBounds;
    // Empty bounds are replaced, not joined: joining {0,0,0,0} with {80,30,110,42} would give
    // {0,0,110,42} and take in the corner for nothing.
    if (b.left >= b.right || b.top >= b.bottom)
        b = r;
    else
        b = {std::min(b.left, r.left), std::min(b.top, r.top), std::max(b.right, r.right),
             std::max(b.bottom, r.bottom)};
}

void PartyGump::CreateControls()
{
    const bool leads = GetPartyMemberTable().leader != 0;
    // Rows stand 25 pixels apart from y 50, so row 3 is at y 125. The same step is used for the
    // kick buttons and in DrawMemberRow, and the three must stay alike.
    for (int32_t k = 0; k < 10; ++k) {
        if (leads)
            AddKickButton(k);
        MakeButton(this, 35, 50 + 25 * k, 4029, 4031, 4030, 10 + k);
    }
    MakeButton(this, 70, 310, 4029, 4031, 4030, 60);
    // The toggle starts from the table's loot flag and is given no callback; Draw polls isOn to
    // learn of a click.
    lootToggle = new ToggleControlGump(70, 335, 4002, 4009, 2, kTextHue, nullptr, GetPartyMemberTable().canLoot, 0, 0);
    AttachGump(lootToggle, this);
    MakeButton(this, 70, 360, 4014, 4016, 4015, 70);
    if (leads)
        AddLeaderButton();
    // Centred on x 225, the middle of the 450 wide frame: art 60 wide is put at x 195.
    MakeButton(this, 225 - ArtWidth(249) / 2, 430, 249, 248, 247, 99);
}

void PartyGump::AddKickButton(int32_t row)
{
    // A row that has its button keeps it, so the function can be called again at will. The array
    // must hold null for a button that is gone.
    if (row < 0 || row >= 10 || kickButtons[row] != nullptr)
        return;
    kickButtons[row] = MakeButton(this, 80, 50 + 25 * row, 4017, 4019, 4018, 20 + row);
}

void PartyGump::AddKickButtons()
{
    for (int32_t k = 0; k < 10; ++k)
        AddKickButton(k);
}

void PartyGump::RemoveKickButtons()
{
    // Taken by reference so that the null goes into the array itself; AddKickButton relies on it
    // to make the button again.
    for (ButtonGump*& button : kickButtons) {
        if (button != nullptr && IsValidObject(button))
            delete button;
        button = nullptr;
    }
}

void PartyGump::AddLeaderButton()
{
    if (leaderButton == nullptr)
        leaderButton = MakeButton(this, 70, 385, 4008, 4010, 4009, 50);
}

void PartyGump::RemoveLeaderButton()
{
    if (leaderButton != nullptr && IsValidObject(leaderButton))
        delete leaderButton;
    leaderButton = nullptr;
}

// The art is laid before the text and its opaque pixels cover the text that stood on them, so a
// changed row is repainted without laying the frame again.
void PartyGump::DrawMemberRow(int32_t row, const KeptArt& art)
{
    uint16_t* block = ImageBlock(0);
    if (block == nullptr || row < 0 || row >= 10)
        return;
    const int32_t rowW = art.width, rowH = art.height;
    // Centred in the frame, then moved 45 to the right, which leaves room for the buttons: art 250
    // wide starts at 100 + 45 = 145.
    const int32_t left = (kWindowWidth - rowW) / 2 + 45, top = 50 + 25 * row;
    BlitBitmap(SpanCopyOpaque, art.pixels.data(), art.width, art.height, left, top, GumpBlockPixels(block), m_stride,
               GumpBlockHeight(block));
    const PartyMember& member = GetPartyMemberTable().members[row];
    // One byte longer than the part copied and zeroed beforehand, so a name that fills all 30
    // bytes still ends in a zero.
    char name[31] = {};
    std::memcpy(name, member.name, 30);
    char text[48];
    std::snprintf(text, sizeof text, "[%d] %s", row + 1, member.serial != 0 ? name : "");
    int32_t w = 0, h = 0, a = 0;
    GetAsciiTextExtent(2, text, &w, &h, &a);
    AddDrawnBounds({left, top, left + rowW, top + rowH});
    // Centred on the art both ways. With art 20 high and text 14 high with an ascent of 11, the
    // baseline is 3 + 11 = 14 below the row's top.
    AddDrawnBounds(DrawText(block, m_stride, (rowW - w) / 2 + left, top + (rowH - h) / 2 + a, 2, text));
}

// These texts do not change, so painting them again over themselves needs no clearing.
void PartyGump::DrawHeader()
{
    uint16_t* block = ImageBlock(0);
    if (block == nullptr)
        return;
    int32_t w = 0;
    GetAsciiTextExtent(2, "Party Manifest", &w, nullptr, nullptr);
    AddDrawnBounds(
        DrawText(block, m_stride, (kWindowWidth - w) / 2, Ascent(2, "Party Manifest") + 20, 2, "Party Manifest"));
    AddDrawnBounds(DrawText(block, m_stride, 40, Ascent(1, "Tell") + 30, 1, "Tell"));
    AddDrawnBounds(DrawText(block, m_stride, ArtWidth(4008) + 80, Ascent(2, "Send the party a message") + 307, 2,
                            "Send the party a message"));
}

// Takes the old labels off by copying the clean frame back over their places. It runs before Draw
// paints the new ones and leaves the rows alone, unless the whole frame has to be laid again.
void PartyGump::ClearLabels()
{
    uint16_t* block = ImageBlock(0);
    if (block == nullptr)
        return;
    // A clear frame laid under the labels leaves them as they are.
    if (m_frameClear)
        return;
    const PixelBlock& frame = FramePicture();
    // The kept frame is not this window's, or not of the right size. A new one is laid whole,
    // which also resets what Draw remembers; Draw therefore sets its own marks after this call.
    if (g_frameOf != this || frame.width != kWindowWidth || frame.height != kWindowHeight) {
        DrawFrame();
        return;
    }
    // Only the frame under each place a label can take: the rows and the header around them
    // stay. A pixel or two of margin, as a glyph's box is measured from its ascent.
    const int32_t x = ArtWidth(4008) + 80;
    struct Place {
        int32_t font, x, top;
        const char* text;
    };
    // Both wordings of a line are listed, so it need not be known which one was painted. Fonts,
    // positions and texts must match DrawLabels: a label added or moved there has to be changed
    // here too, or its old pixels stay.
    const Place places[] = {{2, x, 334, "Party can loot me"}, {2, x, 334, "Party CANNOT loot me"},
                            {2, x, 360, "Disband the party"}, {2, x, 360, "Leave the party"},
                            {1, 80, 30, "Kick"},              {2, x, 385, "Add New Member"}};
    uint16_t* pixels = GumpBlockPixels(block);
    const int32_t right = std::min(kWindowWidth, GumpBlockWidth(block));
    const int32_t bottom = std::min(kWindowHeight, GumpBlockHeight(block));
    for (const Place& place : places) {
        int32_t w = 0, h = 0;
        GetAsciiTextExtent(place.font, place.text, &w, &h, nullptr);
        const int32_t left = std::max(place.x - 2, 0), top = std::max(place.top - 2, 0);
        // For a label at x 110 and 100 wide, left is 108 and the width min(212, right) - 108 =
        // 104. It can fall to zero or below when the picture is narrow, which the loop's condition
        // catches.
        const int32_t width = std::min(place.x + w + 2, right) - left;
        for (int32_t y = top; y < std::min(place.top + h + 2, bottom) && width > 0; ++y)
            SpanCopyOpaque(pixels + static_cast<size_t>(y) * m_stride + left,
                           frame.pixels.data() + static_cast<size_t>(y) * kWindowWidth + left, width);
    }
}

void PartyGump::DrawLabels()
{
    uint16_t* block = ImageBlock(0);
    if (block == nullptr)
        return;
    const int32_t x = ArtWidth(4008) + 80;
    // Read from the toggle, whose state Draw has just carried into the table. Without a toggle the
    // text says the party cannot loot.
    const char* loot = lootToggle != nullptr && lootToggle->isOn != 0 ? "Party can loot me" : "Party CANNOT loot me";
    AddDrawnBounds(DrawText(block, m_stride, x, Ascent(2, loot) + 334, 2, loot));
    if (GetPartyMemberTable().leader != 0) {
        AddDrawnBounds(DrawText(block, m_stride, x, Ascent(2, "Disband the party") + 360, 2, "Disband the party"));
        AddDrawnBounds(DrawText(block, m_stride, 80, Ascent(1, "Kick") + 30, 1, "Kick"));
        AddDrawnBounds(DrawText(block, m_stride, x, Ascent(2, "Add New Member") + 385, 2, "Add New Member"));
    } else {
        AddDrawnBounds(DrawText(block, m_stride, x, Ascent(2, "Leave the party") + 360, 2, "Leave the party"));
    }
}

// The picture goes to the screen first and is brought up to date afterwards, so a change of party
// or loot state found here is seen with the next Draw.
void PartyGump::Draw(const ScreenRect& clip)
{
    if (m_visible == 0)
        return;
    int32_t sx = 0, sy = 0;
    GumpToScreen(this, sx, sy);
    // Only the part drawn on: the rest of the picture is clear, and clear pixels are skipped.
    const ScreenRect& b = m_drawnBounds;
    if (const uint16_t* block = ImageBlock(0); block != nullptr && b.left < b.right && b.top < b.bottom)
        BlitGumpPixels(GumpBlockPixels(block) + static_cast<size_t>(b.top) * m_stride + b.left, m_stride,
                       b.right - b.left, b.bottom - b.top, sx + b.left, sy + b.top, clip, GumpBlit::SkipZero);
    // From the last child to the first, so that the first ends up on top.
    for (Gump* child = m_lastChild; child != nullptr && IsValidObject(child); child = child->m_prev)
        child->Draw(clip);
    PartyMemberTable& party = GetPartyMemberTable();
    // Two comparisons: the first notices that the toggle moved, the second that the table does not
    // yet agree. Outside a party the choice is only kept in the table and nothing is sent.
    if (lootToggle != nullptr && IsValidObject(lootToggle) && lootToggle->isOn != g_lastLootState) {
        g_lastLootState = lootToggle->isOn;
        if (g_lastLootState != party.canLoot) {
            party.canLoot = g_lastLootState;
            if (PlayerInParty())
                SendPartyLootPermission(party.canLoot != 0);
        }
    }
    // The rows and labels change only with the party, the loot toggle and the frame under them:
    // drawn again when one of those changed, not on every frame.
    const bool leads = party.leader != 0, canLoot = lootToggle != nullptr && lootToggle->isOn != 0;
    // A snapshot of all that the rows and labels depend on: the raw bytes of the member entries,
    // then the two flags. A std::string compares by length, so zero bytes inside names and serials
    // do no harm.
    std::string from(reinterpret_cast<const char*>(party.members), sizeof party.members);
    from += static_cast<char>(leads ? 1 : 0);
    from += static_cast<char>(canLoot ? 1 : 0);
    if (from == m_drawnFrom)
        return;
    // The labels are drawn on the frame itself (a picture of their own was as large as the window
    // and copied to the screen on every frame for four lines): other labels need the clean frame
    // back under the old ones first.
    const int32_t labels = (leads ? 2 : 0) + (canLoot ? 1 : 0);
    if (m_labelsDrawn >= 0 && m_labelsDrawn != labels)
        ClearLabels();
    m_labelsDrawn = labels;
    m_drawnFrom = std::move(from);
    // The rows' art decoded once for the program and laid over the frame as drawing it there
    // would: the ten rows decoded it ten times for every manifest opened.
    const KeptArt& rowArt = KeptDecodedArt(kRowArt);
    for (int32_t k = 0; k < 10; ++k)
        DrawMemberRow(k, rowArt);
    DrawHeader();
    DrawLabels();
}

// Records the screen area this window is about to cover. It joins the painted part of the picture
// with the children's rectangles, since a child may reach beyond what is painted.
void PartyGump::SaveBackground(const ScreenRect& clip)
{
    if (m_visible == 0)
        return;
    // What the window draws covers the part of its picture drawn on and its shown children:
    // saving and restoring the whole window's rectangle copied the clear rest of it twice a frame.
    int32_t sx = 0, sy = 0;
    GumpToScreen(this, sx, sy);
    const ScreenRect& b = m_drawnBounds;
    ScreenRect own{sx + b.left, sy + b.top, sx + b.right, sy + b.bottom};
    bool any = b.left < b.right && b.top < b.bottom;
    // The lambda receives itself as an argument because it cannot name itself. A hidden child is
    // skipped with all its own children, and the depth limit bounds the recursion.
    auto addChildren = [&](auto& self, const Gump* parent, int32_t depth) -> void {
        if (depth > 16)
            return;
        for (const Gump* child = parent->m_firstChild; child != nullptr && IsValidObject(child);
             child = child->m_next) {
            if (child->m_visible == 0)
                continue;
            const ScreenRect r = child->ScreenBounds();
            if (r.right > r.left && r.bottom > r.top) {
                own = any ? ScreenRect{std::min(own.left, r.left), std::min(own.top, r.top),
                                       std::max(own.right, r.right), std::max(own.bottom, r.bottom)}
                          : r;
                any = true;
            }
            self(self, child, depth + 1);
        }
    };
    addChildren(addChildren, this, 0);
    // The presenter's target is the back buffer unrolled from the screen's top-left.
    ScreenRect screen{0, 0, BackBuffer.width, BackBuffer.height};
    ScreenRect onScreen, area;
    // With nothing on the screen or inside the clip, no save is recorded and m_backgroundSaved is
    // left as it was.
    if (!any || !ClipRect(own, screen, onScreen) || !ClipRect(onScreen, clip, area))
        return;
    m_backgroundSaved = 1;
    RecordBackgroundSave(area);
}

// Tests the picture alone, by pixel: a zero pixel is clear and does not count as the window.
bool PartyGump::HitTest(int32_t x, int32_t y)
{
    const uint16_t* block = ImageBlock(0);
    if (block == nullptr || x < 0 || y < 0 || x >= GumpBlockWidth(block) || y >= GumpBlockHeight(block))
        return false;
    return GumpBlockPixels(block)[static_cast<size_t>(y) * m_stride + x] != 0;
}

void PartyGump::OnLeftButtonDown(int32_t x, int32_t y)
{
    BringToFront(0);
    m_pressX = x;
    m_pressY = y;
    buttonDown = 1;
}

void PartyGump::OnLeftButtonUp(int32_t, int32_t)
{
    buttonDown = 0;
    SetCaptureGump(nullptr);
}

void PartyGump::OnMouseDrag(int32_t x, int32_t y)
{
    // Moves by the distance from the press point: pressed at 10,10 and dragged to 15,12, the
    // window goes 5 right and 2 down.
    if (buttonDown != 0)
        MoveGumpBy(this, x - m_pressX, y - m_pressY, 1, nullptr, 1);
}

void PartyGump::OnRightButtonUp(int32_t, int32_t)
{
    // The capture is released before the deletion, so that it does not go on naming a window that
    // is gone. Nothing may touch the members after the delete.
    SetCaptureGump(nullptr);
    delete this;
}

void PartyGump::OnButton(int32_t id)
{
    PartyMemberTable& party = GetPartyMemberTable();
    if (id >= 10 && id <= 19) {
        if (party.members[id - 10].serial == 0) {
            Say("There is no one in that party slot.");
            return;
        }
        // Builds the start of a message to one member, with slots counted from 1 as the rows show
        // them: id 12 is entry 2 and gives "t3", id 19 gives "t10". It is only put in the speech
        // line; nothing is sent here.
        std::u16string line = u"t";
        for (char c : std::to_string(id - 9))
            line.push_back(static_cast<char16_t>(c));
        if (SpeechLine* speech = GetSpeechLine())
            speech->SetPartyLine(line);
    } else if (id >= 20 && id <= 29) {
        // A copy, not a reference: the loop below blanks the entry it came from and still compares
        // the others with it.
        const uint32_t serial = party.members[id - 20].serial;
        if (serial == 0) {
            Say("There is no one in that party slot.");
        } else if (party.leader != 0) {
            SendPartyRemoveMember(serial);
            // The member is blanked at once, without waiting for the server's new list.
            for (PartyMember& member : party.members)
                if (member.serial == serial)
                    member = PartyMember{};
            DrawFrame();
        } else {
            Say("You are not the party leader. You shouldn't have this button.");
        }
    } else if (id == 50) {
        // No new request is made while a target cursor is already up.
        if (!IsTargetCursorUp())
            SendPartyAddMember(0);
    } else if (id == 60) {
        if (!PlayerInParty()) {
            Say("You are not in a party.");
        } else if (SpeechLine* speech = GetSpeechLine()) {
            speech->SetPartyLine(u" ");
        }
    } else if (id == 70) {
        if (PlayerInParty()) {
            // Leaving is a request to remove oneself. A leader's button is labelled "Disband the
            // party" but sends the same request, and the table stays as it is until the server
            // answers.
            SendPartyRemoveMember(PlayerSerial());
            DrawFrame();
        } else {
            Say("You are not in a party.");
        }
    } else if (id == 99) {
        delete this;
    }
}

PartyGump* GetPartyGump() { return g_partyGump; }

// Keeps to one manifest: an open one is raised and brought back within the screen instead of
// making a second.
void OpenPartyGump()
{
    if (g_partyGump != nullptr && IsValidObject(g_partyGump)) {
        g_partyGump->BringToFront(0);
        ClampGumpToScreen(g_partyGump);
        return;
    }
    // The result is not kept: the constructor attaches the window and stores the pointer, and the
    // window deletes itself when closed.
    new PartyGump();
}

// --- The chat window --------------------------------------------------------------------------

namespace {

// The option holds a hue number (368 at start-up), not a colour: read as a colour it drew the
// lines dark blue on the window's black. They take the hue's colour as texts over the world do.
int32_t PartyLineColour()
{
    const int32_t hue = GetOption(ColorOpt::PartyMessageColor);
    // The option counts hues from 1 and the table from 0, so 368 is looked up as 367. Zero,
    // negative or unknown numbers fall back to white.
    if (hue <= 0 || !IsValidHueNumber(hue - 1))
        return 0x7FFF;
    const uint16_t colour = HueColor(hue - 1, 30);
    // A zero pixel stands for clear, so a hue that yields 0 is given the nearest colour to black
    // instead.
    return colour != 0 ? colour : 1;
}

} // namespace

// The controls are made first without a useful place, as Relayout positions them all and needs
// them to exist. The title is simply the first line of the text.
PartyChatGump::PartyChatGump(int32_t x, int32_t y, int32_t width, int32_t height, const char16_t* title)
{
    m_debugName = "party chat gump";
    m_x = x;
    m_y = y;
    area = new TextAreaControl(this, 1, 0, 128, 0, 0);
    bar = new ScrollBarControl(this);
    for (PanelControl*& edge : edges)
        edge = new PanelControl(this);
    resizeButton = new ButtonGump(0, 0, ButtonGump::kClick, 0, ResizePartyChat, 2703, 2703, 0);
    AttachGump(resizeButton, this);
    if (title != nullptr)
        AddLine(title);
    Relayout(width, height);
    ScrollTextTo(area, 0);
    AttachGump(this, nullptr);
    g_chatGump = this;
}

PartyChatGump::~PartyChatGump()
{
    if (g_chatGump == this)
        g_chatGump = nullptr;
}

void PartyChatGump::AddLine(std::u16string_view text)
{
    if (area == nullptr || !IsValidObject(area))
        return;
    // A view need not end in a zero, which c_str() must supply, hence the copy.
    const std::u16string line(text);
    AddTextLine(area, line.c_str(), PartyLineColour(), 0, -1, -1, nullptr);
}

// Places everything from the outer size and the art's sizes. At 200 by 100, with edges 10 thick
// and a bar 15 wide, the sides are 80 high and the text starts at 25,10 and measures 165 by 80.
void PartyChatGump::Relayout(int32_t w, int32_t h)
{
    const int32_t t = ArtHeight(2700), s = ArtWidth(2701), b = ArtWidth(252);
    m_width = m_stride = std::max(w, 1);
    m_height = std::max(h, 1);
    SetTiledGump(edges[0], 0, 2700, 0, 0, w);
    SetTiledGump(edges[1], 0, 2700, 0, h - t, w);
    SetTiledGump(edges[2], 1, 2701, 0, t, h - 2 * t);
    SetTiledGump(edges[3], 1, 2701, w - s, t, h - 2 * t);
    ResizeScrollBar(bar, s, t, h - 2 * t);
    SetTextAreaRect(area, s + b, t, w - 2 * s - b, h - 2 * t);
    if (resizeButton != nullptr) {
        resizeButton->m_x = w - ArtWidth(2703) - s;
        resizeButton->m_y = h - ArtHeight(2703) - t;
    }
}

void PartyChatGump::Draw(const ScreenRect& clip)
{
    if (m_visible == 0)
        return;
    for (Gump* child = m_lastChild; child != nullptr && IsValidObject(child); child = child->m_prev)
        child->Draw(clip);
}

// The window has no picture of its own, so it is hit only where a child is. The point is shifted
// into each child's own coordinates.
bool PartyChatGump::HitTest(int32_t x, int32_t y)
{
    for (Gump* child = m_firstChild; child != nullptr && IsValidObject(child); child = child->m_next)
        if (child->HitTest(x - child->m_x, y - child->m_y))
            return true;
    return false;
}

void PartyChatGump::OnLeftButtonDown(int32_t x, int32_t y)
{
    dragging = 1;
    m_pressX = x;
    m_pressY = y;
}

void PartyChatGump::OnLeftButtonUp(int32_t, int32_t)
{
    dragging = 0;
    SetCaptureGump(nullptr);
}

void PartyChatGump::OnMouseDrag(int32_t x, int32_t y)
{
    if (dragging != 0)
        MoveGumpBy(this, x - m_pressX, y - m_pressY, 1, nullptr, 1);
}

void PartyChatGump::OnRightButtonUp(int32_t, int32_t)
{
    SetCaptureGump(nullptr);
    delete this;
}

void PartyChatGump::SetSize(int32_t width, int32_t height, int32_t) { Relayout(width, height); }
// The window stands between the text and the bar: the text's position and length are passed to the
// bar here, and the two functions below pass the bar's movements back to the text.
void PartyChatGump::OnScrollInfo(int32_t position, int32_t total, int32_t) { SetScrollRange(bar, position, total); }
void PartyChatGump::OnScrollTo(int32_t position, int32_t range, Gump*) { ScrollTextByRatio(area, position, range); }
void PartyChatGump::OnScrollStep(int32_t down, Gump*) { ScrollTextByLine(area, down); }

PartyChatGump* GetPartyChatGump() { return g_chatGump; }

// Gives the open window, raised, or a new one. Null comes back only when none is open and the
// player is in no party; a window already open is returned even after the party has ended.
Gump* OpenPartyChatGump()
{
    if (g_chatGump != nullptr && IsValidObject(g_chatGump)) {
        g_chatGump->BringToFront(0);
        return g_chatGump;
    }
    if (!PlayerInParty())
        return nullptr;
    return new PartyChatGump(1, 1, 200, 100, u"Party Chat");
}

// --- The party packet -------------------------------------------------------------------------

namespace {

// Up to count serials, at most ten kept; the rest are read to the packet's end.
std::vector<uint32_t> ReadSerials(FieldReader& r, uint32_t count)
{
    std::vector<uint32_t> serials;
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t serial = r.U32();
        // A list shorter than its count ends here, and the serials read so far are still used.
        if (!r.ok())
            break;
        if (serials.size() < static_cast<size_t>(kPartyMemberCount))
            serials.push_back(serial);
    }
    return serials;
}

// Replaces the whole table in the order of the list, which matters because entry 0 is taken as the
// leader. A status request goes out for each member, whether or not it is known in the world.
void StoreMembers(const std::vector<uint32_t>& serials, bool moveBars)
{
    PartyMemberTable& party = GetPartyMemberTable();
    party.Reset();
    for (size_t i = 0; i < serials.size(); ++i) {
        const uint32_t serial = serials[i];
        // The index stays in range because ReadSerials keeps no more than kPartyMemberCount
        // serials.
        PartyMember& member = party.members[i];
        member.serial = serial;
        Item* object = FindObjectBySerial(serial);
        if (object == nullptr) {
            std::strncpy(member.name, "<Not Online>", sizeof member.name - 1);
        } else if (moveBars) {
            // Only an object whose window is a status window gets the party's arrangement; for
            // others the cast gives null. The clamp comes last, after the move has set the
            // position.
            if (auto* bar = GumpCast<StatusGump>(FindGumpForObject(object, false, false, GetTopGumpHead(), true))) {
                bar->MoveToPartySlot();
                bar->AddPartyButtons();
                bar->m_visible = 1;
                bar->Refresh();
                ClampGumpToScreen(bar);
            }
        }
        RequestMemberStatus(serial);
    }
}

void ShowPartyText(uint32_t sender, std::u16string text)
{
    PartyMemberTable& party = GetPartyMemberTable();
    std::u16string line = text;
    // Serial 0 marks an empty slot, so a sender of 0 is not taken for a member. Without a matching
    // member the text is shown with no name before it.
    if (const PartyMember* member = party.Find(sender); member != nullptr && sender != 0) {
        char name[31] = {};
        std::memcpy(name, member->name, 30);
        std::u16string wide;
        for (const char* c = name; *c != 0; ++c)
            wide.push_back(static_cast<unsigned char>(*c));
        line = u"[" + wide + u"]: " + text;
    }
    if (g_chatGump != nullptr && IsValidObject(g_chatGump))
        g_chatGump->AddLine(line);
    ShowSystemBark(GetOption(ColorOpt::PartyMessageColor), 3, line, "ENU");
}

} // namespace

// The first byte chooses the action and the reader then takes the fields in packet order. Each
// case checks its fixed fields before changing anything, so a message cut short within them leaves
// the table as it was.
void HandlePartyCommand(std::span<const uint8_t> body)
{
    FieldReader r(body);
    const uint8_t kind = r.U8();
    if (!r.ok())
        return;
    PartyMemberTable& party = GetPartyMemberTable();
    switch (kind) {
    case 1: {
        const uint8_t count = r.U8();
        if (!r.ok())
            return;
        StoreMembers(ReadSerials(r, count), true);
        CheckLeader();
        break;
    }
    case 2: {
        const uint8_t count = r.U8();
        const uint32_t removed = r.U32();
        if (!r.ok())
            return;
        const std::vector<uint32_t> serials = ReadSerials(r, count);
        // Tested before the reset, while entry 0 still names the old leader. If someone else was
        // removed, the party goes on with the remaining list; if it was the leader or the player,
        // the party is over for this player.
        if (removed != party.members[0].serial && removed != PlayerSerial()) {
            party.Reset();
            DeleteHealthBars(removed);
            StoreMembers(serials, false);
            party.leader = PlayerSerial() != 0 && party.members[0].serial == PlayerSerial() ? 1 : 0;
        } else {
            party.Reset();
            // The party has ended, so the minimised status windows of the members listed in the
            // message are closed, and CheckLeader then works from the table just reset.
            for (uint32_t serial : serials)
                DeleteHealthBars(serial);
            CheckLeader();
        }
        break;
    }
    case 3:
    case 4:
    case 5: {
        const uint32_t sender = r.U32();
        if (!r.ok())
            return;
        // Read from a copy, bounded by the packet and 2048 units.
        std::u16string text = r.Utf16UpToNul(2048);
        ShowPartyText(sender, std::move(text));
        break;
    }
    case 7: {
        const uint32_t leader = r.U32();
        if (!r.ok())
            return;
        // The invitation is only noted in the table; nothing is answered or shown from here.
        party.inviterSerial = leader;
        party.invitationPending = 1;
        break;
    }
    default: break;
    }
}

// Party messages arrive as a subcommand of the general information packet, and this must have run
// before they can reach HandlePartyCommand.
void RegisterPartyPacketHandlers() { SetGeneralInfoHandler(GeneralInfoCommand::Party, HandlePartyCommand); }
