/*
 * Shows skills as a scrolling list under collapsible groups, for the player or in a separate
 * window for another character. HandleSkills puts what a packet brings into the shared tables and
 * the window, then calls ComposeLater; Update, Draw and HitTest each carry out a pending redraw
 * first. Refresh takes the flat list of headers and skills from Lines, paints it from topLine down
 * and has RebuildLineControls set the buttons over it. Mouse handlers go the other way: LineAt
 * turns a point into a line, and the press, tick, drag and release decide what it means. Group
 * changes go to the shared SkillGroups and then to SaveSkillGroups.
 */
#include "gumps/character/SkillGump.h"

#include "graphics/SurfacePrimitives.h"
#include "gumps/character/CharacterGumps.h"
#include "gumps/interaction/InteractionGumps.h"
#include "graphics/KeptArt.h"

#include "core/Config.h"
#include "core/ConfigFiles.h"
#include "core/Memory.h"
#include "core/Options.h"
#include "core/Report.h"
#include "core/Session.h"
#include "graphics/AsciiFonts.h"
#include "graphics/BackBuffer.h"
#include "graphics/GumpArt.h"
#include "graphics/Spans.h"
#include "net/GameConnection.h"
#include "net/Packet.h"
#include "net/PacketBuilders.h"
#include "platform/Platform.h"
#include "ui/Controls.h"
#include "ui/Desktop.h"
#include "ui/GumpBlit.h"
#include "ui/GumpManager.h"
#include "ui/Macros.h"
#include "ui/MouseInput.h"
#include "ui/ResizeGump.h"
#include "ui/TextEntry.h"

#include <algorithm>
#include <span>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

namespace {

// The drawing, the line buttons and LineAt all count lines in steps of this height, so a change
// here must suit all three.
constexpr int32_t kLineHeight = 17;
constexpr int32_t kStripBottomArt = 2094;
// Indexed by the lock state, which is held to 0..2 wherever it is stored.
constexpr int32_t kLockArts[3] = {2436, 2438, 2092};
// Three 8-bit channels cut to 5 bits each: 169, 152 and 99 become 21, 19 and 12, packed as 0x566C.
// It must not be 0, which Draw skips as see-through.
constexpr uint16_t kHighlight = (169 >> 3) << 10 | (152 >> 3) << 5 | (99 >> 3);

// The player's own window, set by its constructor and cleared by its destructor. A window for
// another character is not entered here, so packets about the player do not reach it through
// GetSkillGump.
SkillGump* g_skillGump = nullptr;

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

bool NewerFeatures() { return HasFeatureFlag(5) || GetConfigSettings().editServerAddress != 0; }

void Say(const char* text) { ShowSystemMessage(0, 3, text); }

// The lock button of one skill line: its art follows the lock state; a release advances the
// player's lock (the other character's stays) and sends it.
class SkillLockButton final : public Gump {
public:
    // The skill and the owner are set in the initialiser list because TakeState reads both.
    // Drawing is forced: lock starts at 0, so a first state of 0 would count as no change and
    // leave the button without a picture.
    SkillLockButton(int32_t x, int32_t y, int32_t skillNumber, int32_t state, SkillGump* window)
        : skill(skillNumber), owner(window)
    {
        m_debugName = "Simple button";
        m_x = x;
        m_y = y;
        TakeState(state, true);
    }
    // The lock state as the window shows it; the player's own goes to the tables.
    void TakeState(int32_t state, bool draw = false)
    {
        // In the player's window the table has the last word, since Draw copies it back into lock.
        // Setting lock alone would be undone at the next frame.
        if (!owner->otherCharacter)
            GetSkillTables().locks[skill] = static_cast<uint8_t>(std::clamp(state, 0, 2));
        draw = draw || lock != std::clamp(state, 0, 2);
        lock = std::clamp(state, 0, 2);
        if (draw)
            UpdateArt();
    }
    static constexpr GumpKind kKind = GumpKind::SkillLockButton;
    GumpKind Kind() const override { return kKind; }
    bool IsClosable() override { return false; }
    // The whole rectangle takes the press, including see-through parts of the art, but not its
    // first row and column.
    bool HitTest(int32_t x, int32_t y) override { return x > 0 && y > 0 && x < m_width && y < m_height; }
    void OnLeftButtonDown(int32_t, int32_t) override {}
    void OnLeftButtonUp(int32_t, int32_t) override
    {
        uint8_t state = static_cast<uint8_t>(lock);
        if (!owner->otherCharacter) {
            // The states go round: 0 to 1, 1 to 2, and 2 back to 0. The step is taken from the
            // table rather than from lock, so a state that a packet stored since the last frame is
            // the one advanced.
            state = static_cast<uint8_t>((GetSkillTables().locks[skill] + 1) % 3);
            GetSkillTables().locks[skill] = state;
            lock = state;
        }
        SendPacket(BuildSkillLock(static_cast<uint16_t>(skill), state));
        SetCaptureGump(nullptr);
        UpdateArt();
    }
    void Draw(const ScreenRect& clip) override
    {
        // A packet can change the table through StoreSkill while this button stands; comparing at
        // each draw brings the art up to date without a refresh of the window.
        if (!owner->otherCharacter && GetSkillTables().locks[skill] != lock) {
            lock = GetSkillTables().locks[skill];
            UpdateArt();
        }
        Gump::Draw(clip);
    }
    void UpdateArt()
    {
        const int32_t art = kLockArts[std::clamp(lock, 0, 2)];
        int32_t w = 0, h = 0;
        GetGumpSize(art, &w, &h);
        // A size of at least 1 by 1 keeps the image block from being empty when the art has no
        // size.
        m_width = m_stride = std::max(w, 1);
        m_height = std::max(h, 1);
        uint16_t* block = EnsureImageBlock(0, m_width, m_height);
        if (block != nullptr)
            DrawGump(SpanCopyOpaque, art, 0, 0, GumpBlockPixels(block), m_stride, m_height);
    }

    int32_t skill = 0;
    int32_t lock = 0;
    SkillGump* owner = nullptr;
};

// The button before a usable skill. ButtonGump handles the press and the art; the release over the
// button calls UseSkill with the skill's number.
class UseSkillButton final : public ButtonGump {
public:
    UseSkillButton(int32_t x, int32_t y, int32_t skillNumber)
        : ButtonGump(x, y, kClick, 0, [](Gump*) {}, 2103, 2103, 0), skill(skillNumber)
    {
        overArt = 2104;
        // The base is left with no callback to run; the click is carried out in OnLeftButtonUp.
        callback = nullptr;
    }
    void OnLeftButtonUp(int32_t x, int32_t y) override
    {
        // Worked out before the base handler runs, since that handler may reset pressed. A release
        // away from the button uses nothing.
        const bool inside = pressed != 0 && HitTest(x, y);
        ButtonGump::OnLeftButtonUp(x, y);
        if (inside)
            UseSkill(skill);
    }
    int32_t skill = 0;
};

// The callbacks here get a plain Gump and cast it, so a null or another kind of window is passed
// over. One press moves the list by one line; the button is of the repeating kind.
void ScrollUp(Gump* window)
{
    if (auto* skills = GumpCast<SkillGump>(window))
        skills->ScrollLines(-1);
}
void ScrollDown(Gump* window)
{
    if (auto* skills = GumpCast<SkillGump>(window))
        skills->ScrollLines(1);
}
void NewGroupButton(Gump* window)
{
    if (auto* skills = GumpCast<SkillGump>(window))
        skills->NewGroup();
}
void MinimiseSkills(Gump* window)
{
    if (window != nullptr)
        window->Minimize();
}
// Starts a resize by handing the window to a ResizeGump. The present width is passed for each
// width, so the height alone is open to change. SetSize raises any height under 300 to 300,
// whatever the frame allowed.
void ResizeSkillGump(Gump* window)
{
    if (window == nullptr)
        return;
    window->m_pressX = window->m_width;
    window->m_pressY = window->m_height;
    AttachGump(new ResizeGump(window->m_x, window->m_y, window->m_width, window->m_height, window->m_width, 220,
                              window->m_width, BackBuffer.height - window->m_y - 20, window, 1),
               nullptr);
}

} // namespace

// Lays a column from consecutive art numbers: the top piece, middleCount middle pieces repeated in
// turn, and the bottom piece. With top 2080 and two middles these are 2080, 2081 and 2082
// alternating, and 2083. bottomReserve rows stay free below.
void DrawGumpStrip(int32_t top, int32_t middleCount, uint16_t* pixels, int32_t pitch, int32_t height, int32_t topY,
                   int32_t bottomReserve)
{
    int32_t topW = 0, topH = 0;
    GetGumpSize(top, &topW, &topH);
    DrawGump(SpanCopyOpaque, top, 0, topY, pixels, pitch, height);
    const int32_t middleW = ArtWidth(top + 1);
    if (middleW <= 0 || middleCount <= 0)
        return;
    // Centres narrower middle pieces under the top: a top 345 wide and a middle 325 wide give x =
    // 10.
    const int32_t x = middleW < topW ? (topW - middleW) / 2 : 0;
    const int32_t bottom = top + middleCount + 1;
    // The row where the middle pieces must end. With height 300, a bottom piece 40 high and a
    // reserve of 20 it is 240; the bottom piece then covers rows 239 to 278, one row over the last
    // middle piece so that no seam shows.
    const int32_t limit = height - ArtHeight(bottom) - bottomReserve;
    int32_t y = topY + topH - 1;
    for (int32_t piece = 0; y < limit; piece = (piece + 1) % middleCount) {
        const int32_t art = top + 1 + piece;
        const int32_t h = ArtHeight(art);
        // A piece without height would leave y where it is and the loop would not end.
        if (h <= 0)
            break;
        // Clipped at limit, because the last middle piece seldom ends exactly there and would run
        // on under the bottom piece.
        DrawGumpClipped(SpanCopyOpaque, art, ScreenRect{0, 0, pitch, limit}, x, y, pixels, pitch, height);
        y += h;
    }
    DrawGump(SpanCopyOpaque, bottom, ArtWidth(bottom) == topW ? 0 : x, limit - 1, pixels, pitch, height);
}

// The same column as DrawGumpStrip lays, drawn once for a set of arguments and then handed out
// again. The key holds every argument the drawing uses; one left out would give a caller a strip
// laid for another size.
const std::vector<uint16_t>& KeptGumpStrip(int32_t top, int32_t middleCount, int32_t pitch, int32_t height,
                                           int32_t topY, int32_t bottomReserve)
{
    const int32_t key[] = {top, middleCount, pitch, height, topY, bottomReserve};
    std::vector<int32_t> arts;
    // Lists the top, the middles and the bottom: for top 2080 and two middles, 2080 to 2083. A
    // negative count is taken as 0, as DrawGumpStrip then draws no middle either.
    for (int32_t art = top; art <= top + std::max(middleCount, 0) + 1; ++art)
        arts.push_back(art);
    return KeptComposedArt(key, arts, pitch, height, [&](uint16_t* pixels) {
               DrawGumpStrip(top, middleCount, pixels, pitch, height, topY, bottomReserve);
           }).pixels;
}

namespace {

// The window's background: its strip with the group and value ornaments over it, the same for
// every skills window of a size; kept for the program and copied at each refresh, rather than
// the ornaments decoded from their art again for every refresh of every window.
const std::vector<uint16_t>& KeptSkillBackground(int32_t strip, int32_t pitch, int32_t height, int32_t windowHeight)
{
    // What the lay reads, taken by one reference: a capture of each value made the lay's wrapper
    // allocate at every refresh, though the picture is kept.
    struct Lay {
        int32_t strip, pitch, height, windowHeight, topY, bottomReserve;
    };
    // The strip begins one row above the foot of art 2093, the minimise button at the window's
    // top, and leaves the height of the grip art free at the bottom. Both attached buttons thus
    // sit partly outside the strip.
    const Lay lay{strip, pitch, height, windowHeight, ArtHeight(2093) - 1, ArtHeight(kStripBottomArt)};
    // Every figure the drawing reads is in the key, with the ornament arts in front. height is
    // that of the image block and windowHeight that of the window; the strip follows the first and
    // the lower ornaments the second, so both must be there.
    const int32_t key[] = {2100, 2102, 2091, strip, pitch, height, windowHeight, lay.topY, lay.bottomReserve};
    const int32_t arts[] = {strip, strip + 1, strip + 2, strip + 3, 2091, 2093, kStripBottomArt, 2100, 2102};
    return KeptComposedArt(key, arts, pitch, height, [&lay](uint16_t* pixels) {
               const auto [strip, pitch, height, windowHeight, topY, bottomReserve] = lay;
               DrawGumpStrip(strip, 2, pixels, pitch, height, topY, bottomReserve);
               DrawGump(SpanCopyOpaque, 2100, 150, 10 + ArtHeight(2093), pixels, pitch, height);
               DrawGump(SpanCopyOpaque, 2102, 30, windowHeight - bottomReserve - 56, pixels, pitch, height);
               DrawGump(SpanCopyOpaque, 2091, 65, 36 + ArtHeight(2093), pixels, pitch, height);
               DrawGump(SpanCopyOpaque, 2091, 65, windowHeight - bottomReserve - 70, pixels, pitch, height);
           }).pixels;
}

// The leader dots of a group's row: one row of the dot art repeated across the given width,
// kept, so a row's dots are one copy instead of each dot's art decoded again.
const KeptArt& KeptLeaderDots(int32_t width)
{
    constexpr int32_t kDots = 2101;
    struct Lay {
        int32_t width, dotWidth, dotHeight;
    };
    // A dot size of at least 1 keeps the loop below moving when the art has no width.
    const Lay lay{width, std::max(ArtWidth(kDots), 1), std::max(ArtHeight(kDots), 1)};
    const int32_t key[] = {kDots, kDots, width};
    const int32_t arts[] = {kDots};
    return KeptComposedArt(key, arts, width, lay.dotHeight, [&lay](uint16_t* pixels) {
        for (int32_t x = 0; x + lay.dotWidth <= lay.width; x += lay.dotWidth)
            DrawGump(SpanCopyOpaque, kDots, x, 0, pixels, lay.width, lay.dotHeight);
    });
}

} // namespace

// --- The window -----------------------------------------------------------------------------

SkillGump* GetSkillGump() { return g_skillGump != nullptr && IsValidObject(g_skillGump) ? g_skillGump : nullptr; }

// Builds the window at height 300 with all its fixed controls, then applies a saved layout. The
// list and its line buttons come with the first Refresh, as does the picture's content.
SkillGump::SkillGump(int32_t x, int32_t y, bool other) : otherCharacter(other)
{
    LoadSkillNames();
    m_debugName = "skill gump";
    m_x = x;
    m_y = y;
    PendingGumpLayout pending;
    // The order of the tests matters: a saved layout is taken only while layouts are being
    // restored and only by the player's own window, so another character's window cannot use it
    // up.
    const bool restored = !other && GetPendingGumpLayouts().restoring && TakePendingGumpLayout(kTagSkills, pending);
    if (restored) {
        m_x = pending.x;
        m_y = pending.y;
    }
    const int32_t background = GetGumpSize(8000, nullptr, nullptr) != 0 ? 8000 : 2080;
    m_artId = background;
    m_width = background == 8000 ? ArtWidth(8000) : 345;
    // Rounds the width up to a multiple of 8, and not below 8: 345 becomes 352. Controls placed
    // from the right edge use the rounded width.
    m_width = std::max((m_width + 7) & ~7, 8);
    m_stride = m_width;
    m_height = 300;
    m_minWidth = m_maxWidth = m_width;
    m_minHeight = 300;
    // Leaves room below the list for the total, the New Group button, the toggles and the grip.
    // SetSize repeats this formula, and the thumb below is given the same figure; the three must
    // agree.
    listBottom = m_height - ArtHeight(kStripBottomArt) - 70;
    // Not cleared: nothing reads the picture before its first refresh lays the strip over all of it.
    EnsureImageBlock(0, m_width, m_height, BlockPixels::DrawnOver);
    int32_t mw = 0, mh = 0;
    GetGumpSize(2105, &mw, &mh);
    m_minimisedWidth = mw;
    m_minimisedHeight = mh;
    // The minimised picture is the art as decoded once for the program, copied over the cleared
    // block instead of decoded again for every window.
    if (uint16_t* small = EnsureImageBlock(1, std::max(mw, 1), std::max(mh, 1))) {
        const KeptArt& art = KeptDecodedArt(2105);
        BlitBitmap(SpanCopyOpaque, art.pixels.data(), art.width, art.height, 0, 0, GumpBlockPixels(small), m_stride,
                   std::max(mh, 1));
    }

    auto* minimise = new ButtonGump(170, 0, ButtonGump::kClick, 0, MinimiseSkills, 2093, 2093, 0);
    AttachGump(minimise, this);
    AttachGump(new ButtonGump(290, 56, ButtonGump::kRepeat, 0, ScrollUp, 2084, 2084, 0), this);
    AttachGump(new ButtonGump(290, m_height - ArtHeight(kStripBottomArt) - 66, ButtonGump::kRepeat, 0, ScrollDown,
                              2085, 2085, 0),
               this);
    auto* newGroup = new TextButtonGump(56, m_height - 59, ButtonGump::kClick, 0, NewGroupButton, 2445, 2445, 0);
    newGroup->SetText(u"New Group");
    newGroup->SetTextColor(7);
    AttachGump(newGroup, this);
    auto* grip = new ButtonGump(170, m_height - ArtHeight(kStripBottomArt) - 3, ButtonGump::kClick, 0, ResizeSkillGump,
                                kStripBottomArt, kStripBottomArt, 0);
    grip->overArt = 2095;
    AttachGump(grip, this);
    realToggle = new ToggleControlGump(m_width - 150, m_height - 60, 2360, 2361, 1, 902, "- Show Real", 0, 0, 0);
    capsToggle = new ToggleControlGump(m_width - 150, m_height - 48, 2360, 2361, 1, 902, "- Show Caps", 0, 0, 0);
    AttachGump(realToggle, this);
    AttachGump(capsToggle, this);
    thumb = new ThumbGump(m_width - 50, 72, 1, m_height - ArtHeight(kStripBottomArt) - 70, this, 2088);
    AttachGump(thumb, this);
    if (!other)
        g_skillGump = this;
    // Drawn by the first update or frame: the skills packet that opens the window fills it and
    // marks it at once, and drawing it here as well drew the whole list twice.
    ComposeLater();
    if (restored) {
        // Saved at a larger screen size, the place may lie past this screen's edge.
        ClampGumpToScreen(this);
        // Taken after the clamp, so the remembered place is the one the window really has on this
        // screen.
        m_restoredX = m_x;
        m_restoredY = m_y;
        if (pending.minimised != 0)
            Minimize();
        if (pending.height != 0)
            SetSize(m_width, pending.height, 0);
    }
}

namespace {

// A group name keeps its first 16 characters: the entry field allows more than the record holds.
void SetGroupName(int32_t group, const char* text)
{
    char(&name)[17] = GetSkillGroups().names[group];
    const size_t length = strnlen(text, sizeof name - 1);
    // Clearing all 17 bytes and copying at most 16 leaves a terminating zero in each case, and no
    // rest of a longer earlier name behind it.
    std::memset(name, 0, sizeof name);
    std::memcpy(name, text, length);
}

} // namespace

// Closing the window during a rename keeps the typed name, unless it is empty. EndGroupRename is
// not called for this, since it would refresh the window and attach new buttons to it while it is
// being destroyed. During a teardown the entry is not touched.
SkillGump::~SkillGump()
{
    if (renameEntry != nullptr && TeardownInProgress == 0) {
        if (renameEntry->text[0] != 0 && renamingGroup >= 0 && renamingGroup < kMaxSkillGroups)
            SetGroupName(renamingGroup, renameEntry->text);
        SaveSkillGroups();
    }
    if (g_skillGump == this)
        g_skillGump = nullptr;
}

// Says whether this client shows a skill at all. Skills 49 and 51 need feature 0x10 with flag 5,
// and 52 and 53 need feature 0x40 with flag 7; skill 50 needs flag 5 alone. A non-zero
// editServerAddress stands in for the flag but not for the feature.
bool SkillGump::IsListed(int32_t skill) const
{
    switch (skill) {
    case 49:
    case 51: return HasFeature(0x10) && (HasFeatureFlag(5) || GetConfigSettings().editServerAddress != 0);
    case 52:
    case 53: return HasFeature(0x40) && (HasFeatureFlag(7) || GetConfigSettings().editServerAddress != 0);
    case 50: return NewerFeatures();
    default: return skill >= 0 && skill < kSkillCount;
    }
}

// Flattens groups and skills into the order shown. For a header the index is a group, for other
// lines a skill. If group 0 is open with skills 3 and 7 and group 1 is closed, the result is
// header 0, skill 3, skill 7, header 1. topLine counts in this list, so whatever shortens the list
// must bring topLine back into range.
std::vector<SkillGump::Line> SkillGump::Lines() const
{
    const SkillNameTableRecord& names = SkillNameTable;
    const bool sorted = names.loaded && names.count > 0;
    const int32_t count = sorted ? names.count : GetSkillTables().count;
    const SkillGroups& groups = GetSkillGroups();
    // Sized once for every group and skill: each refresh and hit test asks for the list, and
    // growing it a line at a time made a dozen allocations of it.
    std::vector<Line> lines;
    lines.reserve(static_cast<size_t>(std::max(groups.count, 0)) + static_cast<size_t>(std::max(count, 0)));
    for (int32_t g = 0; g < groups.count; ++g) {
        lines.push_back({true, g});
        if (expanded[g] == 0)
            continue;
        for (int32_t i = 0; i < count; ++i) {
            // With the name table loaded, skills come in its sorted order; without it they come by
            // number, as far as the names packet filled the table.
            const int32_t skill = sorted ? names.sortIndex[i] : i;
            if (groups.groupOfSkill[skill] == g && IsListed(skill))
                lines.push_back({false, skill});
        }
    }
    return lines;
}

// The value in tenths, so 755 stands for 75.5. Real values go before caps if both are set.
// ownValues chooses between this window's arrays and the player's shared tables.
int32_t SkillGump::ShownValue(int32_t skill) const
{
    const SkillTables& t = GetSkillTables();
    if (showReal != 0)
        return ownValues != 0 ? ownBase[skill] : t.baseValues[skill];
    if (showCaps != 0)
        return ownValues != 0 ? ownCaps[skill] : t.caps[skill];
    return ownValues != 0 ? ownValuesTable[skill] : t.values[skill];
}

int32_t SkillGump::ShownLock(int32_t skill) const
{
    return ownValues != 0 ? ownLocks[skill] : GetSkillTables().locks[skill];
}

// Adds up every skill, including those in closed groups and those IsListed hides. Showing caps
// does not change it: it then remains the sum of the plain values.
int32_t SkillGump::Total() const
{
    const SkillTables& t = GetSkillTables();
    int32_t total = 0;
    for (int32_t s = 0; s < kSkillCount; ++s)
        total += ownValues != 0 ? (showReal != 0 ? ownBase[s] : ownValuesTable[s])
                                : (showReal != 0 ? t.baseValues[s] : t.values[s]);
    return total;
}

// Stores the figures without drawing, so that a long packet causes one redraw; the caller asks for
// it with ComposeLater. Numbers outside the table are ignored.
void SkillGump::SetSkill(int32_t skill, int32_t value, int32_t base, int32_t lock, int32_t cap)
{
    if (skill < 0 || skill >= kSkillCount)
        return;
    ownValuesTable[skill] = static_cast<uint16_t>(value);
    ownBase[skill] = static_cast<uint16_t>(base);
    ownLocks[skill] = static_cast<uint16_t>(lock);
    ownCaps[skill] = static_cast<uint16_t>(cap);
}

void SkillGump::Update() { ComposeIfPending(); }

// Redraws the whole picture and then fits the line buttons to it. The argument is not used. The
// pending mark is cleared first, so a direct call also settles a redraw that was asked for
// earlier.
void SkillGump::Refresh(int32_t)
{
    ClearComposePending();
    uint16_t* block = ImageBlock(0);
    if (block == nullptr)
        return;
    uint16_t* pixels = GumpBlockPixels(block);
    const int32_t height = GumpBlockHeight(block);
    // The background strip is the same for every skills window of a size: kept for the program
    // and copied, rather than cleared and laid piece by piece from the art at every refresh of
    // every window.
    const std::vector<uint16_t>& strip = KeptSkillBackground(m_artId, m_stride, height, m_height);
    // The strip covers the whole picture, which is taken uncleared; a strip that could not be
    // built leaves the rest clear.
    const size_t whole = static_cast<size_t>(m_stride) * height;
    const size_t laid = std::min(strip.size(), whole);
    std::copy(strip.begin(), strip.begin() + static_cast<std::ptrdiff_t>(laid), pixels);
    std::fill(pixels + laid, pixels + whole, uint16_t{0});

    const ScreenRect list{listLeft, listTop, listRight + 1, listBottom};
    const std::vector<Line> lines = Lines();
    const SkillGroups& groups = GetSkillGroups();
    const SkillTables& t = GetSkillTables();
    int32_t visible = 0;
    // Starts at topLine and stops at the first line whose foot would pass the list's bottom, so no
    // part of a line is drawn there.
    for (size_t i = static_cast<size_t>(std::max(topLine, 0)); i < lines.size(); ++i, ++visible) {
        const int32_t y = LineBottom(visible);
        if (y > listBottom - 2)
            break;
        const Line& line = lines[i];
        if (line.header) {
            const int32_t g = line.index;
            bool any = false;
            // Looks through the skills themselves rather than the lines, because a closed group
            // has no skill lines. A group with nothing to show gets no arrow.
            for (int32_t s = 0; s < kSkillCount && !any; ++s)
                any = groups.groupOfSkill[s] == g && IsListed(s);
            // Marks the selected group and the one a dragged skill would fall into. While a group
            // is being renamed, its mark and its name are left out, since the entry field lies in
            // that place.
            if ((g == selectedGroup || g == targetGroup) && renamingGroup != g) {
                int32_t w = 0;
                GetAsciiTextExtent(6, groups.names[g], &w, nullptr, nullptr);
                for (int32_t yy = y - 15; yy < y; ++yy)
                    for (int32_t xx = listLeft + 16; xx < std::min(listLeft + 16 + w, m_width); ++xx)
                        pixels[static_cast<size_t>(yy) * m_stride + xx] = kHighlight;
            }
            if (any)
                DrawGumpClipped(SpanCopyOpaque, expanded[g] != 0 ? 2086 : 2087, list, listLeft, y - 17, pixels,
                                m_stride, height);
            if (renamingGroup != g) {
                const int32_t w = GetAsciiTextWidth(6, static_cast<int32_t>(std::strlen(groups.names[g])),
                                                    groups.names[g]);
                DrawAsciiTextEllipsis(listLeft + 16, y - 4, 6, 0, groups.names[g], pixels, m_stride,
                                      ScreenRect{0, 0, listRight, height});
                // The leader dots: one small piece of art repeated across the row, as many whole
                // dots as fit before the row's end.
                GumpArtRecord dots;
                if (FindGumpArt(2101, dots) && dots.width > 0) {
                    const int32_t x = listLeft + 2 + w + 18;
                    // Counts the whole dots that fit, testing first that one does, so a long name
                    // gives 0 rather than a negative count. With x = 100, listRight = 280 and dots
                    // 4 wide, (270 - 100) / 4 gives 42 dots, ending at 268.
                    const int32_t count = x + dots.width <= listRight - 10 ? (listRight - 10 - x) / dots.width : 0;
                    if (count > 0) {
                        // One kept row as wide as listRight serves all headers: count dots
                        // starting at x end before listRight - 10, so they need less than the row
                        // holds. The clip rectangle cuts off the rest.
                        const KeptArt& row = KeptLeaderDots(std::max(listRight, 1));
                        BlitBitmapClipped(SpanCopyOpaque, row.pixels.data(),
                                          ScreenRect{x, 0, x + count * dots.width, height}, row.width, row.height, x,
                                          y - 12, pixels, m_stride, height);
                    }
                }
            }
        } else {
            const int32_t s = line.index;
            if (s == draggingSkill) {
                int32_t right = m_width - 50;
                if (right % 2 == 0)
                    --right;
                for (int32_t yy = y - 15; yy < y; ++yy)
                    for (int32_t xx = listLeft + 22; xx < right; ++xx)
                        pixels[static_cast<size_t>(yy) * m_stride + xx] = kHighlight;
            }
            DrawAsciiTextEllipsis(listLeft + 22, y - 4, 9, 648, t.names[s], pixels, m_stride,
                                  ScreenRect{0, 0, m_width - 90, height});
            char value[16];
            const int32_t v = ShownValue(s);
            std::snprintf(value, sizeof value, "%d.%d", v / 10, v % 10);
            int32_t w = 0;
            GetAsciiTextExtent(9, value, &w, nullptr, nullptr);
            // The value is set to end at m_width - 74, so the decimals line up: in a window 352
            // wide a text 24 wide starts at 254.
            DrawAsciiText(m_width - 74 - w, y - 4, 9, 648, value, pixels, m_stride, ScreenRect{0, 0, m_width, height});
        }
    }
    char total[16];
    const int32_t sum = Total();
    std::snprintf(total, sizeof total, "%d.%d", sum / 10, sum % 10);
    DrawAsciiText(m_width - 100, m_height - 72, 3, 101, total, pixels, m_stride, ScreenRect{0, 0, m_width, height});
    // Gets the same list that was just painted, so that the buttons stand beside the lines they
    // belong to.
    RebuildLineControls(lines);
}

// Brings the lock and use buttons into step with the painted lines: it keeps the present ones if
// they all fit, and otherwise deletes them all and makes new ones. There is no partial repair.
void SkillGump::RebuildLineControls(const std::vector<Line>& lines)
{
    // The controls the visible lines ask for, in order: a lock button for every skill line and a
    // use button after it for a usable skill.
    const auto wanted = [&](auto&& each) {
        int32_t visible = 0;
        for (size_t i = static_cast<size_t>(std::max(topLine, 0)); i < lines.size(); ++i, ++visible) {
            const int32_t lockY = listTop + 2 + kLineHeight * visible;
            const int32_t useY = listTop + 3 + kLineHeight * visible;
            // useY + 14 equals listTop + 17 * (visible + 1), the foot of the line, held against
            // the same limit as in Refresh. A line that is not painted must get no button.
            if (useY + 14 > listBottom - 2)
                break;
            if (lines[i].header)
                continue;
            const int32_t s = lines[i].index;
            // A callback that returns false ends the walk at once, which is how the check below
            // stops at the first control that does not fit.
            if (!each(false, s, listRight + 24, lockY))
                return false;
            if ((GetSkillTables().flags[s] & 1) != 0 && !each(true, s, listLeft + 8, useY))
                return false;
        }
        return true;
    };
    // Controls that stand as new ones would (same skills and places, still the window's children
    // laid last and in order, not pressed, hovered, focused or captured) are kept, their lock state
    // taken again as a new one takes it: every refresh made and attached a button or two per line,
    // and most refreshes change only values.
    bool inOrder = true;
    Gump* child = m_firstChild;
    // Walks the list from its end while going forward through the children: for controls A, B, C
    // the children must begin C, B, A. Another child attached in front since then, such as the
    // rename entry, breaks the match and has the buttons made again.
    for (size_t k = lineControls.size(); k-- > 0 && inOrder;) {
        inOrder = child != nullptr && child == lineControls[k] && IsValidObject(child);
        if (inOrder)
            child = child->m_next;
    }
    size_t next = 0;
    const bool keep = inOrder &&
                wanted([&](bool use, int32_t s, int32_t x, int32_t y) {
                    if (next >= lineControls.size())
                        return false;
                    Gump* control = lineControls[next++];
                    // A button under the pointer, capturing or focused is in use and does not
                    // count as fresh; one at another place belongs to an earlier scroll position
                    // or size.
                    if (control == HoverGump || control == CaptureGump || control == FocusGump ||
                        control->m_visible != 1 || control->m_x != x || control->m_y != y)
                        return false;
                    if (use) {
                        // The list holds only the buttons made below: a button among them is a use button.
                        if (control->Kind() != GumpKind::Button)
                            return false;
                        const auto* button = static_cast<const UseSkillButton*>(control);
                        return button->skill == s && button->pressed == 0 &&
                               button->hovering == 0 && button->m_currentImage == 0;
                    }
                    const auto* lock = GumpCast<SkillLockButton>(control);
                    return lock != nullptr && lock->skill == s && lock->owner == this;
                }) &&
                next == lineControls.size();
    if (keep) {
        for (Gump* control : lineControls)
            if (auto* lock = GumpCast<SkillLockButton>(control))
                lock->TakeState(ShownLock(lock->skill));
        return;
    }
    // A button may already be gone by other ways, so each pointer is tested before the delete.
    for (Gump* control : lineControls)
        if (IsValidObject(control))
            delete control;
    lineControls.clear();
    wanted([&](bool use, int32_t s, int32_t x, int32_t y) {
        if (use)
            lineControls.push_back(new UseSkillButton(x, y, s));
        else
            lineControls.push_back(new SkillLockButton(x, y, s, ShownLock(s), this));
        AttachGump(lineControls.back(), this);
        return true;
    });
}

// Finds the line under a point of the window and whether the point is near enough to its text.
// header and index are written only on success, so callers must look at the result before using
// them.
bool SkillGump::LineAt(int32_t x, int32_t y, bool& header, int32_t& index) const
{
    if (x < listLeft + 2 || x >= listRight - 2 || y < listTop + 2 || y >= listBottom - 2)
        return false;
    const int32_t visible = (y - listTop - 1) / kLineHeight;
    const std::vector<Line> lines = Lines();
    const size_t i = static_cast<size_t>(std::max(topLine, 0) + visible);
    if (i >= lines.size())
        return false;
    const Line& line = lines[i];
    if (line.header) {
        const char* name = GetSkillGroups().names[line.index];
        const int32_t w = GetAsciiTextWidth(6, static_cast<int32_t>(std::strlen(name)), name);
        if (x > listLeft + 2 + 50 + w)
            return false;
    } else {
        char text[120];
        // This text is measured, not shown: its width decides how far right of the indent a skill
        // line answers. Flag 2 adds 30 pixels.
        std::snprintf(text, sizeof text, "%s - %d%%", GetSkillTables().names[line.index], ShownValue(line.index));
        int32_t w = GetAsciiTextWidth(9, static_cast<int32_t>(std::strlen(text)), text);
        if (GetSkillTables().flags[line.index] & 2)
            w += 30;
        if (x < listLeft + 22 || x > listLeft + 22 + w)
            return false;
    }
    header = line.header;
    index = line.index;
    return true;
}

// Paints the normal or the minimised picture, leaving out pixels of 0, then the children from last
// to first, so the first child ends on top. Minimised, the window draws just the buttons marked to
// be shown then.
void SkillGump::Draw(const ScreenRect& clip)
{
    if (m_visible == 0)
        return;
    ComposeIfPending();
    m_currentImage = m_minimised != 0 ? 1 : 0;
    int32_t sx = 0, sy = 0;
    GumpToScreen(this, sx, sy);
    if (const uint16_t* block = ImageBlock(m_currentImage)) {
        // The smaller of the window's and the block's size is used, so that the copy stays inside
        // the block if the two differ.
        const int32_t w = std::min(m_minimised != 0 ? m_minimisedWidth : m_width, GumpBlockWidth(block));
        const int32_t h = std::min(m_minimised != 0 ? m_minimisedHeight : m_height, GumpBlockHeight(block));
        BlitGumpPixels(GumpBlockPixels(block), m_stride, w, h, sx, sy, clip, GumpBlit::SkipZero);
    }
    for (Gump* child = m_lastChild; child != nullptr && IsValidObject(child); child = child->m_prev)
        if (m_minimised == 0 || (child->IsKind(GumpKind::Button) && child->m_shownWhenMinimised != 0))
            child->Draw(clip);
}

// The picture is brought up to date first, because its pixels decide the answer and a new block is
// not cleared. Any pixel other than 0 is a hit. In the open window a child can also be hit where
// the picture itself is see-through.
bool SkillGump::HitTest(int32_t x, int32_t y)
{
    ComposeIfPending();
    const uint16_t* block = ImageBlock(m_minimised != 0 ? 1 : 0);
    if (block != nullptr && x >= 0 && y >= 0 && x < GumpBlockWidth(block) && y < GumpBlockHeight(block) &&
        GumpBlockPixels(block)[static_cast<size_t>(y) * m_stride + x] != 0)
        return true;
    if (m_minimised != 0)
        return false;
    for (Gump* child = m_firstChild; child != nullptr && IsValidObject(child); child = child->m_next)
        if (child->m_visible != 0 && child->HitTest(x - child->m_x, y - child->m_y))
            return true;
    return false;
}

// --- Input --------------------------------------------------------------------------------

void SkillGump::OnLeftButtonDown(int32_t x, int32_t y)
{
    BringToFront(renameEntry != nullptr && FocusGump == renameEntry ? 1 : 0);
    pressed = 1;
    m_pressX = x;
    m_pressY = y;
    if (clickCount == 1) {
        clickCount = 2;
    } else {
        clickCount = 1;
        firstPressTick = platform::GetTickCount();
    }
    pressOnLine = LineAt(x, y, pressHeader, pressIndex);
    // A header does not wait for a possible second click: with the count at 0, OnLeftButtonUp acts
    // on it at once.
    if (pressOnLine && pressHeader)
        clickCount = 0;
}

// Ends a press. The order matters: a drag of a skill or the window is finished first and returns,
// so that its release is not also taken as a click. Then comes the double click, which reopens a
// minimised window, and last the click on a header.
void SkillGump::OnLeftButtonUp(int32_t, int32_t)
{
    pressed = 0;
    SetCaptureGump(nullptr);
    if (draggingSkill >= 0) {
        DropSkill();
        return;
    }
    if (draggingWindow != 0) {
        draggingWindow = 0;
        clickCount = 0;
        return;
    }
    if (clickCount == 2) {
        clickCount = 0;
        if (m_minimised != 0)
            Restore();
        return;
    }
    if (clickCount == 0 && pressOnLine && pressHeader)
        OnClick();
}

// Carries out a click on a skill line once the double-click time has passed without a second
// press. If the button is still down by then the count is cleared and nothing happens, so a long
// press is no click.
void SkillGump::OnMouseTick()
{
    if (clickCount != 1 || platform::GetTickCount() - firstPressTick <= platform::GetDoubleClickTime())
        return;
    clickCount = 0;
    if (pressed == 0 && pressOnLine && !pressHeader)
        OnClick();
}

// Acts on the line found at the press. A skill line clears the selection. On a header, the part
// left of listLeft + 20 opens or closes the group; elsewhere the first click selects it and a
// second one starts the rename.
void SkillGump::OnClick()
{
    if (!pressOnLine)
        return;
    if (!pressHeader) {
        EndGroupRename();
        selectedGroup = -1;
        Refresh(-1);
        return;
    }
    const int32_t group = pressIndex;
    // Read before EndGroupRename, which clears renameEntry. The click that closes a rename
    // therefore does not open a new one on the same group.
    const bool wasRenaming = renameEntry != nullptr;
    EndGroupRename();
    if (m_pressX < listLeft + 20) {
        ToggleGroup(group);
        return;
    }
    if (selectedGroup == group && !wasRenaming) {
        const int32_t visible = (m_pressY - listTop - 1) / kLineHeight;
        BeginGroupRename(group, LineBottom(visible) - kLineHeight);
        return;
    }
    selectedGroup = group;
    // Brings the keys to the window, so that OnKeyDown can delete the group just selected.
    SetFocusGump(this);
    Refresh(-1);
}

// topLine needs no correction after a click: the header clicked is visible, so it stands at or
// after topLine, and closing it removes only lines behind it.
void SkillGump::ToggleGroup(int32_t group)
{
    if (group < 0 || group >= kMaxSkillGroups)
        return;
    expanded[group] = expanded[group] != 0 ? 0 : 1;
    Refresh(-1);
}

// Puts an entry field holding the present name over the header's line. lineTop is the top of that
// line in window coordinates. EndGroupRename takes the field away again and stores the name.
void SkillGump::BeginGroupRename(int32_t group, int32_t lineTop)
{
    int32_t h = 0;
    GetAsciiTextExtent(6, "Aq", nullptr, &h, nullptr);
    renameEntry = new InputControlGump(listLeft + 13, lineTop - 8 + kLineHeight, static_cast<uint16_t>(listRight - listLeft + 1),
                                       static_cast<uint16_t>(h + 4), uint8_t{0}, 16, uint16_t{6}, uint16_t{0}, 1, 0, 0);
    renameEntry->SetText(GetSkillGroups().names[group]);
    renameEntry->Redraw();
    AttachGump(renameEntry, this);
    // Must be set before the Refresh below, which leaves out the name of the group being renamed.
    renamingGroup = group;
    SetFocusGump(renameEntry);
    renameEntry->OnKeyDown(0xE000 + 35);
    Refresh(-1);
}

// Stores the typed name, removes the field, clears the selection, redraws and saves. An empty text
// keeps the old name. Without a rename open it does nothing, so handlers call it freely before
// they change the list; a caller that still needs selectedGroup must copy it first.
void SkillGump::EndGroupRename()
{
    if (renameEntry == nullptr)
        return;
    InputControlGump* entry = renameEntry;
    // Cleared before the focus change and the delete, so that a call coming back here meanwhile
    // finds no rename open.
    renameEntry = nullptr;
    if (IsValidObject(entry)) {
        if (entry->text[0] != 0 && renamingGroup >= 0 && renamingGroup < kMaxSkillGroups)
            SetGroupName(renamingGroup, entry->text);
        if (FocusGump == entry)
            SetFocusGump(nullptr);
        delete entry;
    }
    renamingGroup = -1;
    selectedGroup = -1;
    Refresh(-1);
    SaveSkillGroups();
}

void SkillGump::NewGroup()
{
    EndGroupRename();
    SkillGroups& groups = GetSkillGroups();
    if (groups.count >= kMaxSkillGroups) {
        ShowMessage("Too many skill groups.", nullptr, 0, 0, 0, 0);
        return;
    }
    std::memset(groups.names[groups.count], 0, 17);
    std::strcpy(groups.names[groups.count], "New Group");
    // The slot may have been used by a window's earlier group, so a new group is set closed
    // explicitly.
    expanded[groups.count] = 0;
    // The count must be raised before Lines is asked, or the new header would not be in the list.
    // The loop then makes that header the top line, so the user sees the new group.
    ++groups.count;
    const std::vector<Line> lines = Lines();
    for (size_t i = 0; i < lines.size(); ++i)
        if (lines[i].header && lines[i].index == groups.count - 1)
            topLine = static_cast<int32_t>(i);
    Refresh(-1);
    SaveSkillGroups();
}

// Removes the selected group and closes the gap. Group 0 cannot go, because it takes in the skills
// of deleted groups.
void SkillGump::DeleteSelectedGroup()
{
    const int32_t group = selectedGroup;
    if (group < 0)
        return;
    if (group == 0) {
        ShowMessage("Cannot delete this group.", nullptr, 0, 0, 0, 0);
        return;
    }
    SkillGroups& groups = GetSkillGroups();
    if (group >= groups.count)
        return;
    bool moved = false;
    // Deleting group 2 of 5 sends its skills to 0 and renumbers 3 to 2 and 4 to 3. The names and
    // open states below move down in the same way, or skills would appear under the wrong headers.
    for (int32_t& g : groups.groupOfSkill) {
        if (g == group) {
            g = 0;
            moved = true;
        } else if (g > group) {
            --g;
        }
    }
    for (int32_t g = group; g + 1 < groups.count; ++g) {
        std::memcpy(groups.names[g], groups.names[g + 1], 17);
        expanded[g] = expanded[g + 1];
    }
    --groups.count;
    std::memset(groups.names[groups.count], 0, 17);
    expanded[groups.count] = 0;
    EndGroupRename();
    selectedGroup = -1;
    // The list has become shorter, and a topLine past its end would show nothing.
    topLine = std::min(topLine, std::max(static_cast<int32_t>(Lines().size()) - 1, 0));
    Refresh(-1);
    SaveSkillGroups();
    if (moved)
        Say("Skills moved to Miscellaneous.");
}

// Any line may become the top one, the last included, so the list can be scrolled until a single
// line is left. An empty list gives 0.
void SkillGump::ScrollLines(int32_t delta)
{
    EndGroupRename();
    const int32_t count = static_cast<int32_t>(Lines().size());
    topLine = std::clamp(topLine + delta, 0, std::max(count - 1, 0));
    Refresh(-1);
}

void SkillGump::OnScroll(int32_t position, int32_t range, Gump*)
{
    // A range of 0 keeps the top line.
    if (range <= 0)
        return;
    EndGroupRename();
    const int32_t count = static_cast<int32_t>(Lines().size());
    // Scales the thumb's place to a line: position 50 of 200 with 60 lines gives 15. At position
    // 200 the result is 60, one past the end, and is clamped to 59.
    topLine = std::clamp(position * count / range, 0, std::max(count - 1, 0));
    Refresh(-1);
}

// Decides what a held press drags and carries it on. Up to 4 pixels in both directions still count
// as a click; beyond that a skill line drags the skill, and anything else moves the window.
void SkillGump::OnMouseDrag(int32_t x, int32_t y)
{
    if (pressed == 0)
        return;
    if (draggingSkill < 0 && draggingWindow == 0) {
        if (std::abs(x - m_pressX) <= 4 && std::abs(y - m_pressY) <= 4)
            return;
        EndGroupRename();
        selectedGroup = -1;
        // Ends the click count, so that neither OnMouseTick nor the release treats this press as a
        // click.
        clickCount = 0;
        if (pressOnLine && !pressHeader) {
            draggingSkill = pressIndex;
            targetGroup = GetSkillGroups().groupOfSkill[pressIndex];
        } else {
            draggingWindow = 1;
        }
    }
    if (draggingWindow != 0) {
        MoveGumpBy(this, x - m_pressX, y - m_pressY, 1, nullptr, 1);
        return;
    }
    // A usable skill pulled more than 20 pixels past the left or right side becomes an icon on the
    // desktop. Leaving by the top or bottom does not do this.
    if ((x < -20 || x > m_width + 20) && (GetSkillTables().flags[draggingSkill] & 1) != 0) {
        int32_t sx = x, sy = y;
        GumpToScreen(this, sx, sy);
        const int32_t skill = draggingSkill;
        // The drag in this window is ended before the icon opens, because the icon takes over the
        // capture and the release will go to it. The group of the skill stays as it was.
        draggingSkill = -1;
        targetGroup = -2;
        pressed = 0;
        Refresh(-1);
        if (Gump* icon = OpenIconGump(IconKind::Skill, skill, sx, sy)) {
            MoveGumpTo(icon, sx - icon->m_width / 2, sy - icon->m_height / 2, 1, nullptr, 1);
            icon->BringToFront(0);
            // The icon is centred on the pointer and told it was pressed in its middle, so the
            // same held button goes on dragging it.
            icon->m_pressX = icon->m_width / 2;
            icon->m_pressY = icon->m_height / 2;
            SetCaptureGump(icon);
        }
        return;
    }
    bool header = false;
    int32_t index = -1;
    // Over no line the target falls back to the skill's present group, so a drop there changes
    // nothing. Over a skill line it is that skill's group.
    int32_t target = GetSkillGroups().groupOfSkill[draggingSkill];
    if (LineAt(x, y, header, index))
        target = header ? index : GetSkillGroups().groupOfSkill[index];
    // Redraws only when the target changes, not at every mouse move.
    if (target != targetGroup) {
        targetGroup = target;
        Refresh(-1);
    }
}

// Moves the dragged skill to the marked group and saves. draggingSkill and targetGroup are reset
// before the Refresh, which would otherwise still paint both marks; -2 matches no group.
void SkillGump::DropSkill()
{
    const int32_t skill = draggingSkill;
    draggingSkill = -1;
    if (skill >= 0 && targetGroup >= 0 && targetGroup < GetSkillGroups().count)
        GetSkillGroups().groupOfSkill[skill] = targetGroup;
    targetGroup = -2;
    clickCount = 0;
    // A skill dropped into a closed group loses its line, so the list may now end before topLine.
    topLine = std::min(topLine, std::max(static_cast<int32_t>(Lines().size()) - 1, 0));
    SaveSkillGroups();
    Refresh(-1);
}

// Closes the window. It deletes itself, so it must have been made with new and nothing may touch
// it afterwards. A rename still open is saved by the destructor.
void SkillGump::OnRightButtonUp(int32_t, int32_t)
{
    SetCaptureGump(nullptr);
    delete this;
}

void SkillGump::OnKeyDown(int32_t key)
{
    if (key == 0xE000 + 46)
        DeleteSelectedGroup();
}

// Keeps the two toggles from being on together: the one just switched on switches the other off.
// Both may be off, and then the plain values are shown. The flags are copied before the redraw
// because ShownValue and Total read them.
void SkillGump::OnChildChanged(Gump* child)
{
    if (child == realToggle && realToggle->isOn != 0 && capsToggle->isOn != 0) {
        capsToggle->isOn = 0;
        RedrawToggle(capsToggle);
    } else if (child == capsToggle && capsToggle->isOn != 0 && realToggle->isOn != 0) {
        realToggle->isOn = 0;
        RedrawToggle(realToggle);
    }
    showReal = realToggle->isOn;
    showCaps = capsToggle->isOn;
    Refresh(-1);
}

// Changes the height alone; both other arguments are ignored. Controls in the lower half keep
// their distance from the bottom. From 300 to 400, the New Group button moves from 241 to 341
// while the scroll button at 56 stays.
void SkillGump::SetSize(int32_t, int32_t height, int32_t)
{
    height = std::max(height, 300);
    const int32_t dy = height - m_height;
    if (dy == 0)
        return;
    // Runs before m_height is set, since the halfway mark is that of the old height. The thumb can
    // stand anywhere on its track, so its lower end moves instead of itself. Line buttons moved
    // along here no longer match their lines, and Refresh makes them again.
    for (Gump* child = m_firstChild; child != nullptr; child = child->m_next) {
        if (child == thumb)
            thumb->maxY += dy;
        else if (child->m_y > m_height / 2)
            child->m_y += dy;
    }
    m_height = height;
    // The block comes uncleared, so the Refresh below must follow before anything reads the
    // picture.
    EnsureImageBlock(0, m_width, m_height, BlockPixels::DrawnOver);
    listBottom = m_height - ArtHeight(kStripBottomArt) - 70;
    Refresh(-1);
}

// --- The skills packet ----------------------------------------------------------------------

namespace {

// Brings the player's window forward, restored and on screen, or makes one if there is none, so a
// repeated request does not open a second.
SkillGump* OpenSkillWindow()
{
    if (SkillGump* open = GetSkillGump()) {
        if (open->m_minimised != 0)
            open->Restore();
        ClampGumpToScreen(open);
        open->BringToFront(0);
        return open;
    }
    auto* window = new SkillGump(100, 100);
    AttachGump(window, nullptr);
    return window;
}

// Writes one entry of the player's tables. It does not check skill, so the caller must have held
// it below kSkillCount. A lock above 2 becomes 2, which keeps it a valid index for the lock art.
void StoreSkill(int32_t skill, uint16_t value, uint16_t base, uint8_t lock, uint16_t cap)
{
    SkillTables& t = GetSkillTables();
    t.values[skill] = value;
    t.baseValues[skill] = base;
    t.locks[skill] = static_cast<uint8_t>(std::min<int32_t>(lock, 2));
    t.caps[skill] = cap;
}

} // namespace

// Type 0xFE brings the skill names and flags, 0xFF and 0xDF one changed skill, and the others a
// list. In lists, 0 and 2 are the player's and 1 and 3 another character's, with caps in 2 and 3.
// Any other type is read through as a list but stored nowhere.
void HandleSkills(std::span<const uint8_t> packet)
{
    PacketReader r(packet);
    const uint8_t type = r.U8();
    if (!r.ok())
        return;
    SkillTables& t = GetSkillTables();
    if (type == 0xFE) {
        const uint16_t count = r.U16();
        int32_t stored = 0;
        for (uint32_t i = 0; i < count && r.ok(); ++i) {
            const uint8_t flags = r.U8();
            const uint8_t length = r.U8();
            const std::span<const uint8_t> text = r.Bytes(length);
            if (!r.ok())
                break;
            // Names past the table's room are read and dropped.
            if (stored >= kSkillCount)
                continue;
            t.flags[stored] = flags;
            // At most 79 bytes are copied and a zero is put behind them, as the text in the packet
            // carries its length instead of an end mark.
            const size_t n = std::min<size_t>(text.size(), 79);
            std::memcpy(t.names[stored], text.data(), n);
            t.names[stored][n] = 0;
            ++stored;
        }
        // Counts the names really stored. If the packet ends early, those read before the break
        // are kept.
        t.count = stored;
        return;
    }
    if (type == 0xFF || type == 0xDF) {
        const uint16_t index = r.U16();
        const uint16_t value = r.U16();
        const uint16_t base = r.U16();
        const uint8_t lock = r.U8();
        // Without a cap in the packet 1000 is taken, that is 100.0 in tenths.
        const uint16_t cap = type == 0xDF ? r.U16() : 1000;
        // Tested after the last field and before any store, so a packet cut short changes nothing.
        // The index counts from 0 here, unlike the numbers in a list.
        if (!r.ok() || index >= kSkillCount)
            return;
        // Called before StoreSkill, while the tables still hold the former value.
        ShowSkillChangeMessage(index, value);
        StoreSkill(index, value, base, lock, cap);
        if (SkillGump* window = GetSkillGump()) {
            window->SetChangedFlag(0);
            window->SetSkill(index, value, base, lock, cap);
            window->ComposeLater();
        }
        return;
    }
    if (SkillsRequested())
        OpenSkillWindow();
    SetSkillsRequested(0);
    const bool separate = type == 1 || type == 3;
    const bool own = type == 0 || type == 2;
    const bool withCaps = type == 2 || type == 3;
    SkillGump* other = nullptr;
    if (separate) {
        other = new SkillGump(100, 100, true);
        AttachGump(other, nullptr);
        // Starts all skills at 0, so those the list leaves out show 0. The player's tables are
        // cleared in the same way below, as a list replaces what was there.
        for (int32_t i = 0; i < kSkillCount; ++i)
            other->SetSkill(i, 0, 0, 0, 0);
        other->SetChangedFlag(1);
    } else if (own) {
        for (int32_t i = 0; i < kSkillCount; ++i)
            StoreSkill(i, 0, 0, 0, 0);
    }
    for (int32_t read = 0; read < kSkillCount; ++read) {
        // Numbers in a list count from 1, and 0 ends it; number 1 is stored as skill 0. A list
        // without the closing 0 ends when the reader runs out of bytes.
        const uint16_t number = r.U16();
        if (!r.ok() || number == 0)
            break;
        const uint16_t value = r.U16();
        const uint16_t base = r.U16();
        const uint8_t lock = r.U8();
        const uint16_t cap = withCaps ? r.U16() : 1000;
        if (!r.ok())
            break;
        // A number past the table is read and dropped.
        if (number > kSkillCount)
            continue;
        if (own) {
            if (SkillGump* window = GetSkillGump()) {
                window->SetChangedFlag(0);
                window->SetSkill(number - 1, value, base, lock, cap);
            }
            StoreSkill(number - 1, value, base, lock, cap);
        } else if (other != nullptr) {
            other->SetChangedFlag(1);
            other->SetSkill(number - 1, value, base, lock, cap);
        }
    }
    // Another character's list leaves the player's own window as it was.
    if (SkillGump* window = GetSkillGump(); window != nullptr && own)
        window->ComposeLater();
    if (other != nullptr)
        other->ComposeLater();
}
