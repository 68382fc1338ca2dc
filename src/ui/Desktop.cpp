/*
 * Saves the layout of the open windows as tagged records in a desktop file and lays the windows
 * out again from it. SaveDesktop writes what BuildDesktopBytes gathers from the top-level gumps;
 * RestoreDesktop picks a file and ApplyDesktopBytes hands each record to the handler for its tag.
 * Containers and spellbooks come back later: their layouts go into a pending table and their
 * serials into a queue. ProcessPendingContainerOpens asks for the front one with a double click,
 * and ApplySavedContainerLayout takes the serial out and places the gump. ResetDesktopState
 * returns this shared state to its start values.
 */
#include "ui/Desktop.h"

#include "ui/Gump.h"
#include "ui/GumpManager.h"
#include "ui/GumpRegistry.h"
#include "ui/WindowServices.h"

#include "core/CharacterData.h"
#include "core/Clock.h"
#include "core/Config.h"
#include "core/ConfigFiles.h"
#include "core/DataFiles.h"
#include "core/Memory.h"
#include "core/OptionWriters.h"
#include "core/Options.h"
#include "core/ProgramState.h"
#include "core/Report.h"
#include "core/ServerConfigFiles.h"
#include "graphics/BackBuffer.h"
#include "graphics/Screen.h"
#include "graphics/ScreenRect.h"
#include "core/Session.h"
#include "media/Music.h"
#include "media/Sound.h"
#include "net/GameConnection.h"
#include "net/PacketBuilders.h"
#include "platform/Platform.h"
#include "world/Items.h"
#include "world/Mobile.h"
#include "world/Multis.h"
#include "world/WorldLists.h"

#include <cerrno>
#include <algorithm>
#include <filesystem>
#include <system_error>
#include <vector>

namespace {

constexpr int32_t kBackpackLayer = 21;
// A desktop is a few hundred bytes; anything past this is not one.
constexpr size_t kMaxDesktopFileSize = 1 << 20;
// Containers nest; deeper passes than this would only come from a loop.
constexpr int32_t kMaxContainerDepth = 64;

std::deque<uint32_t> g_openQueue;
int32_t g_lastQueueAction = 0;
bool g_containerRestoreDone = true;
// While set, the serial check is skipped and container records go to the player's own backpack.
bool g_defaultDesktopInUse = false;
PendingGumpLayoutTable g_pending;
RememberedLayout g_layouts[4];
int32_t g_popupTextX = -1, g_popupTextY = -1;
int32_t g_itemPropsX = -1, g_itemPropsY = -1;

RememberedLayout& Layout(RememberedWindow window) { return g_layouts[static_cast<size_t>(window)]; }

// Holders between a carried item and the player: 1 for the backpack, 2 for a pouch in it.
int32_t CarriedDepth(const WorldObject* object)
{
    if (ThePlayer == nullptr || object == nullptr || !object->IsItem())
        return 0;
    const ContainerItem* parent = static_cast<const Item*>(object)->m_parent;
    // The bound ends the walk if the parents ever form a loop; an item not under the player gives
    // 0.
    for (int32_t depth = 1; parent != nullptr && depth <= kMaxHolderDepth; ++depth) {
        if (parent == ThePlayer)
            return depth;
        parent = parent->m_parent;
    }
    return 0;
}

// The entry registered for the gump's kind, or null.
const DesktopTagEntry* TagEntryOf(const Gump* g)
{
    int32_t tag = DesktopTagForGump(g);
    return tag >= 0 ? &FindDesktopTag(static_cast<uint8_t>(tag)) : nullptr;
}

// The record a top-level gump gives with the other windows, if any.
void WriteGumpRecord(DesktopWriter& w, Gump* g)
{
    if (const DesktopTagEntry* entry = TagEntryOf(g); entry != nullptr && entry->pass == DesktopPass::WithWindows)
        entry->save(g, w);
}

// The record a top-level gump gives in the carried pass of that depth, if any; true when it was
// a holder's record (the next depth is worth a pass).
bool WriteCarriedRecord(DesktopWriter& w, Gump* g, int32_t depth)
{
    const DesktopTagEntry* entry = TagEntryOf(g);
    if (entry == nullptr)
        return false;
    // A gump whose owner is gone has depth 0, which matches no pass because passes start at 1.
    WorldObject* owner = g->m_owner != nullptr && IsValidObject(g->m_owner) ? g->m_owner : nullptr;
    bool write = false;
    switch (entry->pass) {
    case DesktopPass::WithWindows: break;
    case DesktopPass::Carried:
    case DesktopPass::CarriedHolder: write = CarriedDepth(owner) == depth; break;
    case DesktopPass::FirstCarriedPass: write = depth == 1; break;
    }
    if (!write)
        return false;
    entry->save(g, w);
    return entry->pass == DesktopPass::CarriedHolder;
}

void QueueContainer(uint32_t serial)
{
    if (IsPlayerDeadBody())
        return;
    g_openQueue.push_back(serial);
    g_containerRestoreDone = false;
}

// A window size from a file: only the two sizes the client runs at.
bool IsKnownScreenSize(int32_t width, int32_t height)
{
    return (width == 640 && height == 480) || (width == 800 && height == 600);
}

void ApplyWindowRecord(int32_t cornerX, int32_t cornerY, int32_t windowX, int32_t windowY, int32_t width,
                       int32_t height)
{
    if (!IsKnownScreenSize(width, height))
        return;
    // The window shows the game 1:1 at the game's size: a record written while the game had
    // another size gives the window its place only.
    width = GetBackBufferWidth();
    height = GetBackBufferHeight();
    if (ScreenWidth != width || ScreenHeight != height) {
        ScreenWidth = width;
        ScreenHeight = height;
        ResetGdiDC();
    }
    if (IsDirectDrawActive()) {
        GameAreaCorner.x = 0;
        GameAreaCorner.y = 0;
        return;
    }
    // The corner may move only as far as the game area still fits: a width of 800 and an area of
    // 640 allow 0 to 160. The inner max keeps the upper limit from falling below 0, which
    // std::clamp does not allow.
    GameAreaCorner.x = std::clamp(cornerX, 0, std::max(0, width - GetGameAreaWidth()));
    GameAreaCorner.y = std::clamp(cornerY, 0, std::max(0, height - GetGameAreaHeight()));
    platform::Backend& backend = platform::GetBackend();
    if (backend.HasMainWindow()) {
        platform::DesktopInfo desktop = backend.GetDesktopInfo();
        windowX = std::clamp(windowX, 0, std::max(0, desktop.width - width));
        windowY = std::clamp(windowY, 0, std::max(0, desktop.height - height));
        SetWindowClientSize(windowX, windowY, width, height);
    }
}

// --- The records the desktop keeps itself.

void RestoreContainer(uint8_t tag, DesktopReader& r)
{
    PendingGumpLayout p;
    p.tag = tag;
    p.x = r.Position();
    p.y = r.Position();
    p.serial = r.U32();
    p.minimised = r.U8() == 1;
    if (tag == kTagSizedContainer) {
        p.width = static_cast<uint16_t>(r.U16());
        p.height = static_cast<uint16_t>(r.U16());
    }
    // The default desktop was not written for this character, so its serial gives way to that of
    // the player's own backpack. The fields have all been read by now, so dropping the record
    // leaves the reader at the next tag.
    if (g_defaultDesktopInUse) {
        Item* backpack = ThePlayer != nullptr ? ThePlayer->GetLayerItem(kBackpackLayer) : nullptr;
        if (backpack == nullptr)
            return;
        p.serial = backpack->Serial();
    }
    // Queued only when the table had room, so no container is asked for without a layout to give
    // it.
    if (AddPendingGumpLayout(p))
        QueueContainer(p.serial);
}

void RestoreSpellbook(uint8_t tag, DesktopReader& r)
{
    PendingGumpLayout p;
    p.tag = tag;
    // Only the low 16 bits count, read as signed: 0x0000FFF6 gives -10.
    p.x = static_cast<int16_t>(r.I32() & 0xFFFF);
    p.y = static_cast<int16_t>(r.I32() & 0xFFFF);
    p.minimised = r.U8() == 1;
    p.page = static_cast<uint8_t>(r.U8());
    p.serial = r.U32();
    if (AddPendingGumpLayout(p))
        QueueContainer(p.serial);
}

void RestorePopupText(uint8_t, DesktopReader& r)
{
    g_popupTextX = r.Position();
    g_popupTextY = r.Position();
}

void RestoreWindow(uint8_t tag, DesktopReader& r)
{
    // Each variable is read in turn, in file order; the same reads written as call arguments would
    // have no fixed order.
    int32_t cx = r.I32(), cy = r.I32(), wx = r.I32(), wy = r.I32(), w = r.I32(), h = r.I32();
    if (tag == kTagWindow)
        r.U8(); // maximised: the platform keeps no maximised state to restore
    ApplyWindowRecord(cx, cy, wx, wy, w, h);
}

void SkipRecord(uint8_t, DesktopReader& r) { r.Skip(24); }

// The desktop's own records, with each record's size after the tag; the windows' folders register
// the others.
struct OwnTag {
    uint8_t tag;
    // Bytes after the tag, tested before restore is called, so it must equal what restore reads. A
    // container is two 4-byte coordinates, a 4-byte serial and a flag byte, 13 in all; the sized
    // one adds two 2-byte fields for 17.
    int32_t size;
    void (*restore)(uint8_t tag, DesktopReader& in);
};
constexpr OwnTag kOwnTags[] = {
    {kTagContainer, 13, RestoreContainer}, {kTagSizedContainer, 17, RestoreContainer},
    {kTagSpellbook, 14, RestoreSpellbook}, {kTagPopupText, 8, RestorePopupText},
    {kTagOldWindow, 24, RestoreWindow},    {kTagWindow, 25, RestoreWindow},
    {kTagSkip24, 24, SkipRecord},
};

// One record; false ends the reading (the end tag, a tag nobody reads, or a record cut short).
bool ApplyRecord(DesktopReader& r, uint8_t tag)
{
    int32_t size = 0;
    void (*restore)(uint8_t, DesktopReader&) = nullptr;
    for (const OwnTag& own : kOwnTags)
        if (own.tag == tag)
            size = own.size, restore = own.restore;
    if (restore == nullptr) {
        const DesktopTagEntry& entry = FindDesktopTag(tag);
        size = entry.size;
        restore = entry.restore;
    }
    // A tag without a handler has no known length, so the next record cannot be found and reading
    // ends. The size is tested up front so that a record cut short is not half applied.
    if (restore == nullptr || !r.Has(static_cast<size_t>(size)))
        return false;
    restore(tag, r);
    return r.Ok();
}

bool CreateDesktopFolders(const std::filesystem::path& file)
{
    std::error_code error;
    std::filesystem::path folder = file.parent_path();
    if (folder.empty())
        return true;
    std::filesystem::create_directories(folder, error);
    if (error || !std::filesystem::is_directory(folder, error)) {
        ReportError("Could not create directory: %s", folder.string().c_str());
        // SaveDesktop reports the cause from errno. ENOTDIR covers the case where no call failed
        // but the path is not a folder.
        errno = error ? error.value() : ENOTDIR;
        return false;
    }
    return true;
}

} // namespace

bool HasDesktopNames() { return !GetAccountName().empty() && HasCharacterFolder(); }

std::string DesktopFilePath() { return CharacterFilePath("desktop.qvs", true); }

// Slot 0 gives desktop.qv1. An index past the last slot gives an empty name, which the callers
// take to mean no file.
std::string DesktopSlotFileName()
{
    size_t slot = CurrentCharacterSlot();
    if (slot >= kCharacterSlots)
        return {};
    return "desktop.qv" + std::to_string(slot + 1);
}

// Writes the player's serial first, then the windows, the chat layout, the main window, the
// carried gumps and the popup text. There is no end mark: the reader stops at the end of the
// bytes.
std::vector<uint8_t> BuildDesktopBytes()
{
    DesktopWriter w;
    w.U32(ThePlayer != nullptr ? ThePlayer->Serial() : 0);
    // The chat window's layout is written whether or not it is open; an open one marks it.
    Layout(RememberedWindow::Chat).open = 0;
    for (Gump* g = GetTopGumpHead(); g != nullptr && IsValidObject(g); g = g->m_next)
        WriteGumpRecord(w, g);
    WriteRememberedLayout(w, kTagChat, RememberedWindow::Chat);

    int32_t windowX = 0, windowY = 0;
    platform::Backend& backend = platform::GetBackend();
    if (backend.HasMainWindow())
        backend.GetWindowPosition(windowX, windowY);
    w.U8(kTagWindow);
    w.Xy(GameAreaCorner.x, GameAreaCorner.y);
    w.Xy(windowX, windowY);
    w.I32(ScreenWidth);
    w.I32(ScreenHeight);
    w.U8(0);

    // Outer containers before the ones inside them, so the restore opens them in that order.
    bool wroteHolder = true;
    // A pass runs only if the one before wrote a holder. With the backpack and a pouch in it both
    // open as holders, pass 1 writes the backpack, pass 2 the pouch, and pass 3 finds no holder
    // and ends the loop.
    for (int32_t depth = 1; wroteHolder && depth <= kMaxContainerDepth; ++depth) {
        wroteHolder = false;
        // The |= below does not short-circuit, so the gumps after the first holder are still
        // written.
        for (Gump* g = GetTopGumpHead(); g != nullptr && IsValidObject(g); g = g->m_next)
            wroteHolder |= WriteCarriedRecord(w, g, depth);
    }

    w.U8(kTagPopupText);
    w.Xy(g_popupTextX, g_popupTextY);
    return std::move(w.Bytes());
}

namespace {
std::vector<DesktopCompanionFile*>& CompanionFiles()
{
    static std::vector<DesktopCompanionFile*> files;
    return files;
}
} // namespace

// Keeps the pointer without owning it, so the object must outlive the saves and restores. Adding
// it twice has no effect.
void AddDesktopCompanionFile(DesktopCompanionFile* file)
{
    std::vector<DesktopCompanionFile*>& files = CompanionFiles();
    if (std::find(files.begin(), files.end(), file) == files.end())
        files.push_back(file);
}

void SaveDesktop()
{
    if (!IsLoginConfirmed() || !IsInWorld())
        return;
    std::string path;
    if (HasDesktopNames())
        path = DesktopFilePath();
    else
        path = DesktopSlotFileName();
    if (path.empty())
        return;

    // These are saved before the desktop itself, so a failure to write the desktop does not keep
    // them from being saved.
    for (DesktopCompanionFile* file : CompanionFiles())
        file->Save();
    SaveCharacterConfig();
    MultiCache::Save();

    std::vector<uint8_t> bytes = BuildDesktopBytes();
    if (!CreateDesktopFolders(path)) {
        ReportSaveFailure(path, errno);
        return;
    }
    if (!WriteFileAtomically(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())))
        ReportSaveFailure(path, errno);
}

void ApplyDesktopBytes(std::span<const uint8_t> bytes)
{
    // The first container request goes out 3 seconds after the restore began.
    g_lastQueueAction = GetClockSeconds();
    DesktopReader r(bytes);
    uint32_t serial = r.U32();
    if (!r.Ok())
        return;
    uint32_t playerSerial = ThePlayer != nullptr ? ThePlayer->Serial() : 0;
    // The first four bytes name the character. Another character's file is ignored, except when it
    // is laid out as the default desktop.
    if (serial != playerSerial && !g_defaultDesktopInUse)
        return;
    // Set before the records are read, since their handlers add entries to this table. Once
    // entries exist, the flag stays up until TakePendingGumpLayout removes the last one or the
    // state is reset.
    g_pending.restoring = true;
    g_pending.count = 0;
    while (!r.AtEnd()) {
        auto tag = static_cast<uint8_t>(r.U8());
        if (!ApplyRecord(r, tag))
            break;
    }
    if (g_pending.count == 0)
        g_pending.restoring = false;
}

void RestoreDesktop()
{
    for (DesktopCompanionFile* file : CompanionFiles())
        file->Load();
    MultiCache::Load();

    SetMusicEnabled(GetOption(BoolOpt::Music));
    SetSoundEnabled(GetOption(BoolOpt::Sound));
    if (GetOption(BoolOpt::Sound))
        SetSoundVolume(GetOption(IntOpt::SoundVol));

    std::optional<std::vector<uint8_t>> file;
    if (HasDesktopNames())
        file = ReadWholeFile(DesktopFilePath(), kMaxDesktopFileSize);
    // The slot file is tried only when the character's folder gave no file.
    if (!file && !DesktopSlotFileName().empty())
        file = ReadWholeFile(DesktopSlotFileName(), kMaxDesktopFileSize);
    // The shared desktop of settings kept on the server belongs to no one character: while the
    // server is to get the downloads back (a character just made), it is laid out as the default
    // desktop is, on this character's own pack.
    const bool sharedForNewCharacter = ServerConfigFiles::IsEnabled() && ServerConfigFiles::ResendFlag();
    // The flag is settled before ApplyDesktopBytes runs, because the serial check and the
    // container records both read it.
    if (file && !sharedForNewCharacter) {
        g_defaultDesktopInUse = false;
    } else {
        g_defaultDesktopInUse = true;
        SetOption(BoolOpt::NewbieDesktop, true);
        if (GetOption(BoolOpt::FullScreen))
            GetDisplayModes().LeaveFullScreen();
        if (!file)
            file = ReadDataFile("desktop.nwb", kMaxDesktopFileSize);
    }
    if (file)
        ApplyDesktopBytes(*file);
}

bool TakePendingGumpLayout(uint8_t tag, PendingGumpLayout& out)
{
    PendingGumpLayoutTable& t = g_pending;
    for (int32_t i = 0; i < t.count; ++i) {
        if (t.entries[i].tag != tag)
            continue;
        // The first entry with the tag is taken, so repeated calls give them in file order. The
        // entries behind it close the gap: with 3 entries and a match at 1, entry 2 moves to 1 and
        // the count becomes 2.
        out = t.entries[i];
        std::copy(t.entries + i + 1, t.entries + t.count, t.entries + i);
        if (--t.count == 0)
            t.restoring = false;
        return true;
    }
    return false;
}

const std::deque<uint32_t>& ContainerOpenQueue() { return g_openQueue; }

void ClearContainerOpenQueue()
{
    g_openQueue.clear();
    g_containerRestoreDone = true;
}

void ProcessPendingContainerOpens()
{
    int32_t now = GetClockSeconds();
    // Whole seconds are compared, so a step runs once the clock shows at least 3 more than at the
    // last one. Each step deals with the front serial only.
    if (now - g_lastQueueAction <= 2)
        return;
    g_lastQueueAction = now;
    if (!IsInWorld()) {
        ClearContainerOpenQueue();
        return;
    }
    if (g_openQueue.empty()) {
        g_containerRestoreDone = true;
        return;
    }
    uint32_t serial = g_openQueue.front();
    Item* object = FindObjectBySerial(serial);
    if (object == nullptr) {
        g_openQueue.pop_front();
        return;
    }
    // The request repeats every 3 seconds until the gump opens and takes the serial out.
    if (ThePlayer != nullptr && IsInsideContainer(object, ThePlayer))
        SendPacket(BuildDoubleClick(serial));
    else
        g_openQueue.pop_front();
}

void ApplySavedContainerLayout(uint32_t serial, Gump* containerGump, Gump* spellbookGump)
{
    // Taking the serial out of the queue stops the repeated requests, even when no valid gump is
    // given. A container that is not in the queue is not part of the restore and is left where it
    // is.
    auto it = std::find(g_openQueue.begin(), g_openQueue.end(), serial);
    bool queued = it != g_openQueue.end();
    if (queued)
        g_openQueue.erase(it);
    if (g_openQueue.empty())
        g_containerRestoreDone = true;
    if (!queued)
        return;
    Gump* gump = spellbookGump != nullptr ? spellbookGump : containerGump;
    if (gump == nullptr || !IsValidObject(gump))
        return;
    for (int32_t i = 0; i < g_pending.count; ++i) {
        const PendingGumpLayout& p = g_pending.entries[i];
        if (p.serial != serial)
            continue;
        if (spellbookGump != nullptr)
            gump->m_page = p.page;
        // A minimised gump was saved where its minimised form stood: it comes back there.
        MinimiseRestoredGump(gump, p.minimised != 0 && gump->m_minimised == 0);
        // Placed after minimising, because PlaceRestoredGump picks the size to clamp by from the
        // gump's minimised state.
        PlaceRestoredGump(gump, p.x, p.y);
    }
    // On the default desktop a container goes beside the game area, whatever place its record
    // gave.
    if (spellbookGump != nullptr)
        ClampGumpToScreen(gump);
    else if (g_defaultDesktopInUse)
        PlaceGumpBesideGameArea(gump);
}

bool IsContainerRestoreDone() { return g_containerRestoreDone; }

bool IsDefaultDesktopInUse() { return g_defaultDesktopInUse; }
void SetDefaultDesktopInUse(bool inUse) { g_defaultDesktopInUse = inUse; }

const PendingGumpLayoutTable& GetPendingGumpLayouts() { return g_pending; }

bool AddPendingGumpLayout(const PendingGumpLayout& entry)
{
    if (g_pending.count >= kMaxPendingGumpLayouts)
        return false;
    g_pending.entries[g_pending.count++] = entry;
    return true;
}

void MinimiseRestoredGump(Gump* gump, bool minimised)
{
    if (minimised && gump != nullptr && IsValidObject(gump))
        gump->Minimize();
}

void PlaceRestoredGump(Gump* gump, int32_t x, int32_t y)
{
    if (gump == nullptr || !IsValidObject(gump))
        return;
    MoveGumpTo(gump, x, y, 1, nullptr, 0);
    // A place saved at a larger screen size may lie past this screen's edge: the window comes
    // back inside the screen, by the size it shows (its minimised form's while minimised).
    if (gump->m_minimised == 0) {
        ClampGumpToScreen(gump);
        return;
    }
    const int32_t sw = GetBackBufferWidth(), sh = GetBackBufferHeight();
    // On a screen 800 wide, a minimised width of 60 turns an x of 1000 into 740. The outer max
    // wins when the form is wider than the screen, giving 0.
    gump->m_x = std::max(0, std::min(gump->m_x, sw - gump->m_minimisedWidth));
    gump->m_y = std::max(0, std::min(gump->m_y, sh - gump->m_minimisedHeight));
}

const RememberedLayout& GetRememberedLayout(RememberedWindow window) { return Layout(window); }
void SetRememberedLayout(RememberedWindow window, const RememberedLayout& layout) { Layout(window) = layout; }

// The panel values are left as they are, since they are not taken from the gump here. The gump
// must not be null.
void RememberGumpLayout(RememberedWindow window, Gump* gump)
{
    RememberedLayout& layout = Layout(window);
    layout.x = gump->m_x;
    layout.y = gump->m_y;
    layout.width = gump->m_width;
    layout.height = gump->m_height;
    layout.minimised = gump->m_minimised != 0 ? 1 : 0;
    layout.open = 1;
}

// ReadRememberedLayout must read the same fields in the same order. After the tag a record has 24
// bytes, or 32 for the chat window with its two panel values.
void WriteRememberedLayout(DesktopWriter& out, uint8_t tag, RememberedWindow window)
{
    const RememberedLayout& layout = Layout(window);
    out.U8(tag);
    out.Xy(layout.x, layout.y);
    out.I32(layout.width);
    out.I32(layout.height);
    if (window == RememberedWindow::Chat) {
        out.I32(layout.panelA);
        out.I32(layout.panelB);
    }
    out.I32(layout.minimised);
    out.I32(layout.open);
}

void ReadRememberedLayout(DesktopReader& in, RememberedWindow window)
{
    RememberedLayout& layout = Layout(window);
    // Filled as a copy and stored only if the reader is still good, so a record cut short leaves
    // the old layout whole.
    RememberedLayout read;
    read.x = in.Position();
    read.y = in.Position();
    read.width = std::clamp(in.I32(), 0, 4096);
    read.height = std::clamp(in.I32(), 0, 4096);
    if (window == RememberedWindow::Chat) {
        read.panelA = std::clamp(in.I32(), 0, 4096);
        read.panelB = std::clamp(in.I32(), 0, 4096);
    } else {
        // These records hold no panel values, so the present ones are carried over the assignment
        // below.
        read.panelA = layout.panelA;
        read.panelB = layout.panelB;
    }
    read.minimised = in.I32() == 1 ? 1 : 0;
    read.open = in.I32() == 1 ? 1 : 0;
    if (in.Ok())
        layout = read;
}

void GetPopupTextPosition(int32_t& x, int32_t& y)
{
    x = g_popupTextX;
    y = g_popupTextY;
}

void SetPopupTextPosition(int32_t x, int32_t y)
{
    g_popupTextX = x;
    g_popupTextY = y;
}

// BuildDesktopBytes writes the popup text's place itself, but not this one.
void GetItemPropsPosition(int32_t& x, int32_t& y)
{
    x = g_itemPropsX;
    y = g_itemPropsY;
}

void SetItemPropsPosition(int32_t x, int32_t y)
{
    g_itemPropsX = x;
    g_itemPropsY = y;
}

// Drops the queue, the pending layouts and the remembered places, so none of them carry over into
// a later restore. Companion files stay registered.
void ResetDesktopState()
{
    ClearContainerOpenQueue();
    g_pending = PendingGumpLayoutTable{};
    for (RememberedLayout& layout : g_layouts)
        layout = RememberedLayout{};
    g_popupTextX = g_popupTextY = -1;
    g_itemPropsX = g_itemPropsY = -1;
    g_defaultDesktopInUse = false;
    g_lastQueueAction = 0;
    ClearMinimizeSpots();
}
