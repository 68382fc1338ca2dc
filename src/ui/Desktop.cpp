#include "ui/Desktop.h"

#include "ui/Gump.h"
#include "ui/GumpManager.h"
#include "ui/Macros.h"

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
#include "gumps/character/CharacterGumps.h"
#include "core/Session.h"
#include "media/Music.h"
#include "media/Sound.h"
#include "net/GameConnection.h"
#include "net/PacketBuilders.h"
#include "platform/Platform.h"
#include "services/ServiceSocket.h"
#include "world/Items.h"
#include "world/Mobile.h"
#include "world/Multis.h"
#include "world/WorldLists.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

uint8_t ContainerRestoreDone = 1;
bool DefaultDesktopInUse = false;
PendingGumpLayoutTable PendingGumpLayouts;
RememberedLayout ChatWindowLayout;
RememberedLayout GMChatLayout;
RememberedLayout WebPageLayout;
RememberedLayout MessageListLayout;
int32_t PopupTextX = -1, PopupTextY = -1;

namespace {

constexpr int32_t kBackpackLayer = 21;
// A desktop is a few hundred bytes; anything past this is not one.
constexpr size_t kMaxDesktopFileSize = 1 << 20;
// Containers nest; deeper passes than this would only come from a loop.
constexpr int32_t kMaxContainerDepth = 64;

std::deque<uint32_t> g_openQueue;
int32_t g_lastQueueAction = 0;
Gump* g_restoredStatus = nullptr;
Gump* g_restoredRadar = nullptr;
Gump* g_restoredFightingStyle = nullptr;

// --- Little-endian record writing.
class DesktopWriter {
public:
    void U8(uint32_t v) { m_bytes.push_back(static_cast<uint8_t>(v)); }
    void U16(uint32_t v)
    {
        U8(v);
        U8(v >> 8);
    }
    void U32(uint32_t v)
    {
        U16(v);
        U16(v >> 16);
    }
    void I32(int32_t v) { U32(static_cast<uint32_t>(v)); }
    void Xy(int32_t x, int32_t y)
    {
        I32(x);
        I32(y);
    }
    std::vector<uint8_t>& Bytes() { return m_bytes; }

private:
    std::vector<uint8_t> m_bytes;
};

// --- Bounded reading: a short field fails the reader, and the record with it.
class DesktopReader {
public:
    explicit DesktopReader(std::span<const uint8_t> bytes) : m_bytes(bytes) {}
    bool AtEnd() const { return m_pos >= m_bytes.size(); }
    bool Ok() const { return m_ok; }
    bool Has(size_t count) const { return m_ok && m_bytes.size() - m_pos >= count; }
    uint32_t U8() { return Take(1); }
    uint32_t U16() { return Take(2); }
    uint32_t U32() { return Take(4); }
    int32_t I32() { return static_cast<int32_t>(Take(4)); }
    void Skip(size_t count)
    {
        if (!Has(count)) {
            m_ok = false;
            return;
        }
        m_pos += count;
    }

private:
    uint32_t Take(size_t count)
    {
        if (!Has(count)) {
            m_ok = false;
            return 0;
        }
        uint32_t v = 0;
        for (size_t i = 0; i < count; ++i)
            v |= static_cast<uint32_t>(m_bytes[m_pos + i]) << (8 * i);
        m_pos += count;
        return v;
    }

    std::span<const uint8_t> m_bytes;
    size_t m_pos = 0;
    bool m_ok = true;
};

// The fixed size of each tag's fields (tags above 24 and tag 18 end the file).
constexpr int32_t kTagSizes[25] = {9, 9, 13, 13, 13, 14, 9, 9, 9, 8, 32, 24, 24, 24, 24, 9, 25, 17, 0, 24, 9, 9, 10, 8, 12};

bool IsPlayerGump(const Gump* gump)
{
    return ThePlayer != nullptr && gump->m_owner == ThePlayer;
}

uint32_t Minimised(const Gump* gump) { return gump->m_minimised != 0 ? 1 : 0; }

int32_t NotNegative(int32_t v) { return v < 0 ? 0 : v; }

void RememberLayout(RememberedLayout& layout, Gump* gump)
{
    layout.x = gump->m_x;
    layout.y = gump->m_y;
    layout.width = gump->m_width;
    layout.height = gump->m_height;
    layout.minimised = Minimised(gump);
    layout.open = 1;
}

void WriteLayout(DesktopWriter& w, uint8_t tag, const RememberedLayout& layout)
{
    w.U8(tag);
    w.Xy(layout.x, layout.y);
    w.I32(layout.width);
    w.I32(layout.height);
    w.I32(layout.minimised);
    w.I32(1);
}

// Holders between a carried item and the player: 1 for the backpack, 2 for a pouch in it.
int32_t CarriedDepth(const WorldObject* object)
{
    if (ThePlayer == nullptr || object == nullptr || !object->IsItem())
        return 0;
    const ContainerItem* parent = static_cast<const Item*>(object)->m_parent;
    for (int32_t depth = 1; parent != nullptr && depth <= kMaxHolderDepth; ++depth) {
        if (parent == ThePlayer)
            return depth;
        parent = parent->m_parent;
    }
    return 0;
}

uint32_t SerialOf(const WorldObject* object)
{
    return object != nullptr && object->IsServerObject() ? static_cast<const Item*>(object)->Serial() : 0;
}

// The first record a top-level gump gives, if any.
void WriteGumpRecord(DesktopWriter& w, Gump* g)
{
    if (g->IsPaperdollGump() && IsPlayerGump(g)) {
        w.U8(kTagPaperdoll);
        w.Xy(g->m_x, g->m_y);
        w.U8(Minimised(g));
    } else if (g->IsStatusGump() && IsPlayerGump(g)) {
        w.U8(kTagStatus);
        w.Xy(g->m_x, g->m_y);
        w.U8(Minimised(g));
    } else if (g->IsTextGump()) {
        w.U8(kTagText);
        w.Xy(g->m_x, g->m_y);
        w.U8(Minimised(g));
        w.U16(static_cast<uint32_t>(g->m_width));
        w.U16(static_cast<uint32_t>(g->m_height));
    } else if (g->IsSpellIconGump()) {
        w.U8(kTagSpellIcon);
        w.Xy(g->m_x, g->m_y);
        w.U32(static_cast<uint32_t>(GetIconGumpId(g)));
    } else if (g->IsAbilityIconGump()) {
        w.U8(kTagAbilityIcon);
        w.Xy(g->m_x, g->m_y);
        w.U8(static_cast<uint32_t>(GetIconGumpId(g)));
    } else if (g->IsSkillIconGump()) {
        w.U8(kTagSkillIcon);
        w.Xy(g->m_x, g->m_y);
        w.U8(static_cast<uint32_t>(GetIconGumpId(g)));
    } else if (g->IsSkillGump()) {
        w.U8(kTagSkills);
        w.Xy(g->m_x, g->m_y);
        w.U8(Minimised(g));
        w.U16(static_cast<uint32_t>(g->m_width));
        w.U16(static_cast<uint32_t>(g->m_height));
    } else if (g->IsOptionsGump() || g->IsFightingStyleGump()) {
        w.U8(g->IsOptionsGump() ? kTagOptions : kTagFightingStyle);
        w.Xy(g->m_x, g->m_y);
        w.U8(Minimised(g));
    } else if (g->IsGMChatGump()) {
        RememberLayout(GMChatLayout, g);
        WriteLayout(w, kTagGMChat, GMChatLayout);
    } else if (g->IsMessengerWindow()) {
        RememberLayout(WebPageLayout, g);
        WriteLayout(w, kTagWebPage, WebPageLayout);
    } else if (g->IsMessengerListGump()) {
        RememberLayout(MessageListLayout, g);
        WriteLayout(w, kTagMessageList, MessageListLayout);
    } else if (g->IsChatWindowGump()) {
        // Its layout travels in tag 10 after the walk.
        int32_t a = ChatWindowLayout.panelA, b = ChatWindowLayout.panelB;
        RememberLayout(ChatWindowLayout, g);
        ChatWindowLayout.panelA = a;
        ChatWindowLayout.panelB = b;
    } else if (g->IsRadarGump()) {
        w.U8(kTagRadar);
        w.Xy(g->m_x, g->m_y);
        w.U8(static_cast<uint32_t>(GetRadarKindFlag(g)));
    }
}

void PlaceGump(Gump* gump, int32_t x, int32_t y)
{
    if (gump != nullptr && IsValidObject(gump))
        MoveGumpTo(gump, x, y, 1, nullptr, 0);
}

void MinimiseIf(Gump* gump, bool minimised)
{
    if (minimised && gump != nullptr && IsValidObject(gump))
        gump->Minimize();
}

bool AddPending(const PendingGumpLayout& entry)
{
    // Past the table's size further records are dropped: no desktop the client writes has that
    // many server-opened windows.
    if (PendingGumpLayouts.count >= kMaxPendingGumpLayouts)
        return false;
    PendingGumpLayouts.entries[PendingGumpLayouts.count++] = entry;
    return true;
}

void QueueContainer(uint32_t serial)
{
    if (IsPlayerDeadBody())
        return;
    g_openQueue.push_back(serial);
    ContainerRestoreDone = 0;
}

Gump* FindTopGump(bool (Gump::*kind)())
{
    for (Gump* g = GetTopGumpHead(); g != nullptr && IsValidObject(g); g = g->m_next)
        if ((g->*kind)())
            return g;
    return nullptr;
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
    GameAreaCorner.x = std::clamp(cornerX, 0, std::max(0, width - GetGameAreaWidth()));
    GameAreaCorner.y = std::clamp(cornerY, 0, std::max(0, height - GetGameAreaHeight()));
    platform::Backend& backend = platform::GetBackend();
    if (backend.HasMainWindow()) {
        platform::DesktopInfo desktop = backend.GetDesktopInfo();
        windowX = std::clamp(windowX, 0, std::max(0, desktop.width - width));
        windowY = std::clamp(windowY, 0, std::max(0, desktop.height - height));
        backend.SetClientSize(windowX, windowY, width, height);
    }
}

void ReadLayout(DesktopReader& r, RememberedLayout& layout)
{
    RememberedLayout read;
    read.x = r.I32();
    read.y = r.I32();
    read.width = std::clamp(r.I32(), 0, 4096);
    read.height = std::clamp(r.I32(), 0, 4096);
    read.minimised = r.I32() == 1 ? 1 : 0;
    read.open = r.I32() == 1 ? 1 : 0;
    if (r.Ok()) {
        read.panelA = layout.panelA;
        read.panelB = layout.panelB;
        layout = read;
    }
}

bool ServiceSocketUsable() { return GetServiceSocket() != nullptr && IsServiceSocketOpen(); }

// One record; false ends the reading (an ending tag, or a record cut short).
bool ApplyRecord(DesktopReader& r, uint8_t tag)
{
    if (tag > kTagSpellIcon || tag == kTagEnd)
        return false;
    if (!r.Has(static_cast<size_t>(kTagSizes[tag])))
        return false;
    uint32_t playerSerial = ThePlayer != nullptr ? ThePlayer->Serial() : 0;
    switch (tag) {
    case kTagPaperdoll: {
        PendingGumpLayout p;
        p.tag = tag;
        p.x = r.I32();
        p.y = r.I32();
        p.minimised = r.U8() == 1;
        AddPending(p);
        SendPacket(BuildDoubleClick(playerSerial | 0x80000000u));
        break;
    }
    case kTagStatus: {
        int32_t x = r.I32(), y = r.I32();
        bool minimised = r.U8() == 1;
        if (ThePlayer != nullptr) {
            g_restoredStatus = OpenStatusGump(ThePlayer, x, y, minimised);
            SendPacket(BuildStatusRequest(4, playerSerial));
        }
        break;
    }
    case kTagText: {
        int32_t x = r.I32(), y = r.I32();
        bool minimised = r.U8() == 1;
        int32_t width = std::clamp(static_cast<int32_t>(r.U16()), 0, 1600);
        int32_t height = std::clamp(static_cast<int32_t>(r.U16()), 0, 1200);
        if (Gump* g = OpenGump(nullptr, 7, nullptr, false, false)) {
            g->SetSize(width, height, 0);
            MinimiseIf(g, minimised);
            PlaceGump(g, x, y);
        }
        break;
    }
    case kTagContainer:
    case kTagSizedContainer: {
        PendingGumpLayout p;
        p.tag = tag;
        p.x = r.I32();
        p.y = r.I32();
        p.serial = r.U32();
        p.minimised = r.U8() == 1;
        if (tag == kTagSizedContainer) {
            p.width = static_cast<uint16_t>(r.U16());
            p.height = static_cast<uint16_t>(r.U16());
        }
        if (DefaultDesktopInUse) {
            Item* backpack = ThePlayer != nullptr ? ThePlayer->GetLayerItem(kBackpackLayer) : nullptr;
            if (backpack == nullptr)
                break;
            p.serial = backpack->Serial();
        }
        if (AddPending(p))
            QueueContainer(p.serial);
        break;
    }
    case kTagSkills: {
        PendingGumpLayout p;
        p.tag = tag;
        p.x = r.I32();
        p.y = r.I32();
        p.minimised = r.U8() == 1;
        p.width = static_cast<uint16_t>(r.U16());
        p.height = static_cast<uint16_t>(r.U16());
        AddPending(p);
        SendPacket(BuildStatusRequest(5, playerSerial));
        SetSkillsRequested(1);
        break;
    }
    case kTagSpellbook: {
        PendingGumpLayout p;
        p.tag = tag;
        p.x = static_cast<int16_t>(r.I32() & 0xFFFF);
        p.y = static_cast<int16_t>(r.I32() & 0xFFFF);
        p.minimised = r.U8() == 1;
        p.page = static_cast<uint8_t>(r.U8());
        p.serial = r.U32();
        if (AddPending(p))
            QueueContainer(p.serial);
        break;
    }
    case kTagOptions: {
        int32_t x = r.I32(), y = r.I32();
        bool minimised = r.U8() == 1;
        if (Gump* g = OpenGump(nullptr, 5000, nullptr, false, false)) {
            MinimiseIf(g, minimised);
            PlaceGump(g, x, y);
        }
        break;
    }
    case kTagFightingStyle: {
        int32_t x = r.I32(), y = r.I32();
        bool minimised = r.U8() == 1;
        if (minimised) {
            g_restoredFightingStyle = OpenFightingStyleGump(0, 0, true);
            PlaceGump(g_restoredFightingStyle, x, y);
        } else {
            g_restoredFightingStyle = OpenFightingStyleGump(x, y, false);
        }
        break;
    }
    case kTagOldSpellIcon:
    case kTagSpellIcon: {
        int32_t x = r.I32(), y = r.I32();
        int32_t spell = tag == kTagOldSpellIcon ? static_cast<int32_t>(r.U8()) + 1 : static_cast<int32_t>(r.U32());
        OpenIconGump(IconKind::Spell, spell, x, y);
        break;
    }
    case kTagPopupText:
        PopupTextX = r.I32();
        PopupTextY = r.I32();
        break;
    case kTagChat: {
        RememberedLayout read;
        read.x = r.I32();
        read.y = r.I32();
        read.width = std::clamp(r.I32(), 0, 4096);
        read.height = std::clamp(r.I32(), 0, 4096);
        read.panelA = std::clamp(r.I32(), 0, 4096);
        read.panelB = std::clamp(r.I32(), 0, 4096);
        read.minimised = r.I32() == 1 ? 1 : 0;
        read.open = r.I32() == 1 ? 1 : 0;
        ChatWindowLayout = read;
        if (read.open && FindTopGump(&Gump::IsChatWindowGump) == nullptr)
            SendChatOpen();
        break;
    }
    case kTagOldWindow:
    case kTagWindow: {
        int32_t cx = r.I32(), cy = r.I32(), wx = r.I32(), wy = r.I32(), w = r.I32(), h = r.I32();
        if (tag == kTagWindow)
            r.U8(); // maximised: the platform keeps no maximised state to restore
        ApplyWindowRecord(cx, cy, wx, wy, w, h);
        break;
    }
    case kTagGMChat:
        ReadLayout(r, GMChatLayout);
        break;
    case kTagWebPage:
        ReadLayout(r, WebPageLayout);
        if (WebPageLayout.open && FindTopGump(&Gump::IsMessengerWindow) == nullptr && ServiceSocketUsable())
            OpenWebPageWindow();
        break;
    case kTagMessageList:
        ReadLayout(r, MessageListLayout);
        if (MessageListLayout.open && FindTopGump(&Gump::IsMessengerListGump) == nullptr && ServiceSocketUsable())
            OpenMessageListWindow();
        break;
    case kTagRadar: {
        int32_t x = r.I32(), y = r.I32();
        uint32_t kind = r.U8();
        g_restoredRadar = OpenGump(nullptr, kind == 1 ? 5010 : 5011, nullptr, false, false);
        PlaceGump(g_restoredRadar, x, y);
        break;
    }
    case kTagSkip24:
        r.Skip(24);
        break;
    case kTagSkillIcon:
    case kTagAbilityIcon: {
        int32_t x = r.I32(), y = r.I32();
        int32_t id = static_cast<int32_t>(r.U8());
        OpenIconGump(tag == kTagSkillIcon ? IconKind::Skill : IconKind::Ability, id, x, y);
        break;
    }
    case kTagCombatBook: {
        int32_t x = static_cast<int16_t>(r.I32() & 0xFFFF), y = static_cast<int16_t>(r.I32() & 0xFFFF);
        bool minimised = r.U8() == 1;
        auto page = static_cast<uint8_t>(r.U8());
        if (Gump* g = OpenGump(nullptr, 11010, nullptr, false, false)) {
            g->m_page = page;
            MinimiseIf(g, minimised);
            PlaceGump(g, x, y);
            ClampGumpToScreen(g);
        }
        break;
    }
    case kTagItemProps: {
        int32_t x = static_cast<int16_t>(r.I32() & 0xFFFF), y = static_cast<int16_t>(r.I32() & 0xFFFF);
        if (Gump* g = FindTopGump(&Gump::IsNewItemPropGump))
            PlaceGump(g, x, y);
        else
            SetItemPropsSavedPosition(x, y);
        break;
    }
    default:
        return false;
    }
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
        return false;
    }
    return true;
}

} // namespace

bool HasDesktopNames() { return !GetAccountName().empty() && HasCharacterFolder(); }

std::string DesktopFilePath() { return CharacterFilePath("desktop.qvs", true); }

std::string DesktopSlotFileName()
{
    size_t slot = CurrentCharacterSlot();
    if (slot >= kCharacterSlots)
        return {};
    return "desktop.qv" + std::to_string(slot + 1);
}

std::vector<uint8_t> BuildDesktopBytes()
{
    DesktopWriter w;
    w.U32(ThePlayer != nullptr ? ThePlayer->Serial() : 0);
    ChatWindowLayout.open = 0;
    for (Gump* g = GetTopGumpHead(); g != nullptr && IsValidObject(g); g = g->m_next)
        WriteGumpRecord(w, g);

    w.U8(kTagChat);
    w.Xy(ChatWindowLayout.x, ChatWindowLayout.y);
    w.I32(ChatWindowLayout.width);
    w.I32(ChatWindowLayout.height);
    w.I32(ChatWindowLayout.panelA);
    w.I32(ChatWindowLayout.panelB);
    w.I32(ChatWindowLayout.minimised);
    w.I32(ChatWindowLayout.open);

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
    bool wroteContainer = true;
    for (int32_t depth = 1; wroteContainer && depth <= kMaxContainerDepth; ++depth) {
        wroteContainer = false;
        for (Gump* g = GetTopGumpHead(); g != nullptr && IsValidObject(g); g = g->m_next) {
            WorldObject* owner = g->m_owner != nullptr && IsValidObject(g->m_owner) ? g->m_owner : nullptr;
            if (g->IsContainerGump() && CarriedDepth(owner) == depth) {
                w.U8(kTagContainer);
                w.Xy(g->m_x, g->m_y);
                w.U32(SerialOf(owner));
                w.U8(Minimised(g));
                wroteContainer = true;
            } else if (g->IsSpellbookGump() && CarriedDepth(owner) == depth) {
                w.U8(kTagSpellbook);
                w.Xy(NotNegative(g->m_x), NotNegative(g->m_y));
                w.U8(Minimised(g));
                w.U8(g->m_page);
                w.U32(SerialOf(owner));
            } else if (depth == 1 && g->IsCombatAbilityBookGump()) {
                w.U8(kTagCombatBook);
                w.Xy(NotNegative(g->m_x), NotNegative(g->m_y));
                w.U8(Minimised(g));
                w.U8(g->m_page);
            } else if (depth == 1 && g->IsNewItemPropGump()) {
                w.U8(kTagItemProps);
                w.Xy(NotNegative(g->m_x), NotNegative(g->m_y));
            }
        }
    }

    w.U8(kTagPopupText);
    w.Xy(PopupTextX, PopupTextY);
    return std::move(w.Bytes());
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

    SaveMacros();
    SaveCharacterConfig();
    MultiCache::Save();

    std::vector<uint8_t> bytes = BuildDesktopBytes();
    if (!CreateDesktopFolders(path))
        return;
    if (!WriteFileAtomically(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())))
        ReportError("Could not open file for writing: %s", path.c_str());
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
    if (serial != playerSerial && !DefaultDesktopInUse)
        return;
    PendingGumpLayouts.restoring = true;
    PendingGumpLayouts.count = 0;
    while (!r.AtEnd()) {
        auto tag = static_cast<uint8_t>(r.U8());
        if (!ApplyRecord(r, tag))
            break;
    }
    if (PendingGumpLayouts.count == 0)
        PendingGumpLayouts.restoring = false;
}

void RestoreDesktop()
{
    LoadMacros();
    MultiCache::Load();

    SetMusicEnabled(GetOption(BoolOpt::Music));
    SetSoundEnabled(GetOption(BoolOpt::Sound));
    if (GetOption(BoolOpt::Sound))
        SetSoundVolume(GetOption(IntOpt::SoundVol));

    std::optional<std::vector<uint8_t>> file;
    if (HasDesktopNames())
        file = ReadWholeFile(DesktopFilePath(), kMaxDesktopFileSize);
    if (!file && !DesktopSlotFileName().empty())
        file = ReadWholeFile(DesktopSlotFileName(), kMaxDesktopFileSize);
    if (file) {
        DefaultDesktopInUse = false;
        g_restoredStatus = nullptr;
        g_restoredRadar = nullptr;
    } else {
        DefaultDesktopInUse = true;
        SetOption(BoolOpt::NewbieDesktop, true);
        file = ReadDataFile("desktop.nwb", kMaxDesktopFileSize);
    }
    if (file)
        ApplyDesktopBytes(*file);
}

bool TakePendingGumpLayout(uint8_t tag, PendingGumpLayout& out)
{
    PendingGumpLayoutTable& t = PendingGumpLayouts;
    for (int32_t i = 0; i < t.count; ++i) {
        if (t.entries[i].tag != tag)
            continue;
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
    ContainerRestoreDone = 1;
}

void ProcessPendingContainerOpens()
{
    int32_t now = GetClockSeconds();
    if (now - g_lastQueueAction <= 2)
        return;
    g_lastQueueAction = now;
    if (!IsInWorld()) {
        ClearContainerOpenQueue();
        return;
    }
    if (g_openQueue.empty()) {
        ContainerRestoreDone = 1;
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
    auto it = std::find(g_openQueue.begin(), g_openQueue.end(), serial);
    bool queued = it != g_openQueue.end();
    if (queued)
        g_openQueue.erase(it);
    if (g_openQueue.empty())
        ContainerRestoreDone = 1;
    if (!queued)
        return;
    Gump* gump = spellbookGump != nullptr ? spellbookGump : containerGump;
    if (gump == nullptr || !IsValidObject(gump))
        return;
    for (int32_t i = 0; i < PendingGumpLayouts.count; ++i) {
        const PendingGumpLayout& p = PendingGumpLayouts.entries[i];
        if (p.serial != serial)
            continue;
        if (spellbookGump != nullptr)
            gump->m_page = p.page;
        // A minimised gump was saved where its minimised form stood: it comes back there.
        MinimiseIf(gump, p.minimised != 0 && gump->m_minimised == 0);
        PlaceGump(gump, p.x, p.y);
    }
    if (spellbookGump != nullptr)
        ClampGumpToScreen(gump);
    else if (DefaultDesktopInUse)
        PlaceGumpBesideGameArea(gump);
}

namespace {
// A service window at its remembered rectangle and state, or at its default rectangle.
void CreateAtRememberedLayout(ServiceWindow kind, const RememberedLayout& l, int32_t x, int32_t y, int32_t width,
                              int32_t height)
{
    bool remembered = l.x != -1;
    CreateServiceWindow(kind, remembered ? l.x : x, remembered ? l.y : y, remembered ? l.width : width,
                        remembered ? l.height : height, remembered && l.minimised);
}
} // namespace

void OpenGMChatGump()
{
    if (Gump* open = FindTopGump(&Gump::IsGMChatGump)) {
        open->BringToFront(0);
        return;
    }
    if (!ServiceSocketUsable())
        return;
    CreateAtRememberedLayout(ServiceWindow::GMChat, GMChatLayout, 0, 0, 640, 480);
}

void OpenWebPageWindow()
{
    if (Gump* open = FindTopGump(&Gump::IsMessengerWindow)) {
        open->BringToFront(0);
        return;
    }
    CreateAtRememberedLayout(ServiceWindow::WebPage, WebPageLayout, 0, 0, 640, 480);
    SendServiceCommand(1, u"");
}

void OpenMessageListWindow()
{
    SendServiceCommand(9, u"");
    if (Gump* open = FindTopGump(&Gump::IsMessengerListGump)) {
        if (open->m_minimised != 0)
            open->Restore();
        open->BringToFront(0);
        return;
    }
    CreateAtRememberedLayout(ServiceWindow::MessageList, MessageListLayout, 120, 90, 400, 400);
}

void ResetDesktopState()
{
    ClearContainerOpenQueue();
    PendingGumpLayouts = PendingGumpLayoutTable{};
    ChatWindowLayout = GMChatLayout = WebPageLayout = MessageListLayout = RememberedLayout{};
    PopupTextX = PopupTextY = -1;
    DefaultDesktopInUse = false;
    g_restoredStatus = g_restoredRadar = g_restoredFightingStyle = nullptr;
    g_lastQueueAction = 0;
    ClearMinimizeSpots();
}
