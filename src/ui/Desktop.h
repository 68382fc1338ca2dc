// The desktop of the current character: which windows were open, where, at what size and whether
// minimised, with the window and game-area placement. It is written when the player leaves the
// world or the program closes and read when the player enters the world: local windows come back
// at once, the ones whose content the server owns are asked for (paperdoll, status, skills), and
// carried containers and spellbooks are queued and reopened one request every 3 seconds, each
// taking its saved place when the server's open packet creates its gump.
//
// File: "Desktop/<account>/<shard>/<character>/desktop.qvs" (each name one safe path component),
// "Desktop/common/desktop.qvs" while settings are stored on the server, "desktop.qv1" to
// "desktop.qv6" by character slot when a name is missing, and the read-only default
// "desktop.nwb" of the data folder. A u32 player serial, then records of a u8 tag and the tag's
// little-endian fields. Writing goes through a temporary file and a rename; a folder or file that
// cannot be made is reported and that save skipped. Reading checks every field and stops at the
// first short record: a desktop can come from a server.
//
// The desktop writes and reads itself the window placement, the chat window's layout and the popup
// text, and reads the carried containers' and spellbooks' records into its container-open queue;
// every other record, and the writing of those two, belongs to the window that writes it and is
// registered by that window's folder (ui/GumpRegistry.h), written and read through DesktopWriter
// and DesktopReader. A window's record is written with the other windows or, for the windows of
// carried things, after the placement by how deep they are carried (DesktopPass).
//
// Also here: the spots where minimised gumps are arranged, with Gump::Minimize and Gump::Restore.
// Main thread only.
#pragma once

#include <algorithm>
#include <cstdint>
#include <deque>
#include <span>
#include <string>
#include <vector>

class Gump;

void SaveDesktop();
void RestoreDesktop();

// A file kept with the desktop (the macros): SaveDesktop writes it before the desktop's own file,
// RestoreDesktop reads it first. Registered once at start-up; registering again changes nothing.
class DesktopCompanionFile {
public:
    virtual ~DesktopCompanionFile() = default;
    virtual void Save() = 0;
    virtual void Load() = 0;
};
void AddDesktopCompanionFile(DesktopCompanionFile* file);

// The container-open queue: serials in order, and its done flag (set while nothing waits; the
// game tick runs ProcessPendingContainerOpens while it is clear).
bool IsContainerRestoreDone();
// tests only: tests reach this step alone; the program reaches it inside a larger one or through a sibling.
const std::deque<uint32_t>& ContainerOpenQueue();
// Once per game tick; acts when more than 2 seconds passed since its last action.
void ProcessPendingContainerOpens();
// The container-open handler (0x24) gives the gump it made (one of the two is null).
void ApplySavedContainerLayout(uint32_t serial, Gump* containerGump, Gump* spellbookGump);
// Empties the queue and sets its done flag.
void ClearContainerOpenQueue();

// --- The file format, for the save, the restore, the windows' records, tests and the fuzzer.
enum DesktopTag : uint8_t {
    kTagPaperdoll = 0, kTagStatus = 1, kTagText = 2, kTagContainer = 3, kTagSkills = 4, kTagSpellbook = 5,
    kTagOptions = 6, kTagFightingStyle = 7, kTagOldSpellIcon = 8, kTagPopupText = 9, kTagChat = 10,
    kTagOldWindow = 11, kTagGMChat = 12, kTagWebPage = 13, kTagMessageList = 14, kTagRadar = 15,
    kTagWindow = 16, kTagSizedContainer = 17, kTagEnd = 18, kTagSkip24 = 19, kTagSkillIcon = 20,
    kTagAbilityIcon = 21, kTagCombatBook = 22, kTagItemProps = 23, kTagSpellIcon = 24,
};
// The records the open gumps give, as SaveDesktop writes them (without touching any file).
std::vector<uint8_t> BuildDesktopBytes();
// Applies a desktop's bytes as RestoreDesktop does after opening the file.
void ApplyDesktopBytes(std::span<const uint8_t> bytes);
// The per-character (or server-stored) path, the slot file's name for the current slot ("" for
// a slot outside 0-5), and whether the names for the first are known.
std::string DesktopFilePath();
std::string DesktopSlotFileName();
bool HasDesktopNames();

// Little-endian record fields.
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

// Bounded reading: a short field reads 0 and fails the reader, and the record with it.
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
    // A window position: the file's 32 bits held to the 16-bit range the client's own windows
    // use, so a moved window's offset cannot overflow.
    int32_t Position() { return std::clamp(I32(), -32768, 32767); }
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

// True while the default desktop ("desktop.nwb", or a server desktop to be resent) is applied;
// its records name any player. The restore sets it; the fuzzer sets it for the bytes it applies.
// tests only: lets a test read what the program keeps.
bool IsDefaultDesktopInUse();
// tests only: a test sets up the state directly.
void SetDefaultDesktopInUse(bool inUse);

// Layouts waiting for the gumps the server opens.
inline constexpr int32_t kMaxPendingGumpLayouts = 50;
struct PendingGumpLayout {
    uint8_t tag = 0;
    uint32_t serial = 0;
    uint32_t minimised = 0;
    uint8_t page = 0;
    uint16_t width = 0;
    uint16_t height = 0;
    int32_t x = 0;
    int32_t y = 0;
};
struct PendingGumpLayoutTable {
    PendingGumpLayout entries[kMaxPendingGumpLayouts];
    int32_t count = 0;
    bool restoring = false;
};
const PendingGumpLayoutTable& GetPendingGumpLayouts();
// Adds a layout for a window the server will open; false (dropped) when the table is full: no
// desktop the client writes has that many server-opened windows.
bool AddPendingGumpLayout(const PendingGumpLayout& entry);
// The paperdoll and skill gumps take the first entry of their tag while they are built during a
// restore; false when none waits.
bool TakePendingGumpLayout(uint8_t tag, PendingGumpLayout& out);

// A window a record restored takes its place: minimised when asked (before it moves), and moved
// to x, y. Nothing for a null or dead gump.
void MinimiseRestoredGump(Gump* gump, bool minimised);
void PlaceRestoredGump(Gump* gump, int32_t x, int32_t y);

// Remembered layouts of windows that outlive them (x -1: none remembered).
struct RememberedLayout {
    int32_t x = -1, y = -1, width = 0, height = 0;
    int32_t panelA = 200, panelB = 120; // the chat window's two panels
    int32_t minimised = 0, open = 0;
};
enum class RememberedWindow { Chat, GMChat, WebPage, MessageList };
const RememberedLayout& GetRememberedLayout(RememberedWindow window);
void SetRememberedLayout(RememberedWindow window, const RememberedLayout& layout);
// The gump's place, size and minimised state become the window's layout, marked open (the
// chat panels stay).
void RememberGumpLayout(RememberedWindow window, Gump* gump);
// The layout record of tags 12-14: the tag, x, y, width, height, minimised, 1.
void WriteRememberedLayout(DesktopWriter& out, uint8_t tag, RememberedWindow window);
// Reads those fields into the window's layout (sizes kept to 0-4096, the chat panels kept);
// a short record leaves it as it was.
void ReadRememberedLayout(DesktopReader& in, RememberedWindow window);

// Where the popup text stands (-1, -1: not saved yet), and where the item-properties window
// stands when none is open yet (x -1: not saved).
void GetPopupTextPosition(int32_t& x, int32_t& y);
void SetPopupTextPosition(int32_t x, int32_t y);
void GetItemPropsPosition(int32_t& x, int32_t& y);
void SetItemPropsPosition(int32_t x, int32_t y);
// Back to the start state (tests, logout).
// tests only: a test sets up the state directly.
void ResetDesktopState();

// --- Minimise spots: columns 96 pixels apart from x 16, rows 64 apart from y 16.
// The first free spot on the screen, reserved; false (outputs unchanged) when none is free.
bool FindMinimizeSpot(int32_t& x, int32_t& y);
void ReleaseMinimizeSpot(int32_t x, int32_t y);
// Frees the spot the gump holds.
void ReleaseMinimizeSpot(Gump* gump);
// tests only: lets a test read what the program keeps.
int32_t MinimizeSpotCount();
void ClearMinimizeSpots();
