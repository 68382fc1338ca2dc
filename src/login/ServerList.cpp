/*
 * Runs the server choice of the login: a screen that lists the servers with measured echo time and
 * loss, and a UDP probe that does the measuring. The probe updates its counters under a lock, and
 * its callback only raises a flag, which the screen's next Draw turns into a rebuild of the rows.
 * Sorting writes the shared row order first, and RefreshRows then fills the list from it. A row, a
 * button or the Enter key ends in ServerListGump::SelectServer, which stores the choice, sends it
 * and marks the screen for deletion at its next Update. The screen's destructor also destroys the
 * probe.
 */
#include "login/ServerList.h"

#include "login/LoginFlow.h"
#include "login/LoginScreens.h"
#include "login/LoginState.h"

#include "core/Memory.h"
#include "core/Config.h"
#include "core/ConfigKeys.h"
#include "core/LocalizedText.h"
#include "core/WString.h"
#include "graphics/ColorTables.h"
#include "graphics/SurfacePrimitives.h"
#include "net/GameConnection.h"
#include "net/PacketBuilders.h"
#include "ui/ChoiceLists.h"
#include "ui/Controls.h"
#include "ui/Cursor.h"
#include "ui/GumpManager.h"
#include "ui/TextEntry.h"
#include "ui/UnicodeInput.h"

#include <arpa/inet.h>
#include <functional>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

std::unique_ptr<LatencyProbe> g_probe;
uint16_t g_probePort = LatencyProbe::kProbePort;
// Copied once when a probe with a thread is constructed, so a later change reaches only the next
// probe.
std::atomic<uint32_t> g_pollPeriodMs{1};
std::atomic<bool> g_probeThreaded{true};
// Not owned. It is read and replaced only under g_clockLock.
LatencyProbe::Clock* g_probeClock = nullptr;
std::mutex g_clockLock;
// Set by the probe's thread, read when the server list is drawn.
std::atomic<bool> g_refreshRows{false};
// The row order of the server list: position p shows server-list entry order[p].
std::vector<uint8_t> g_order;
// Set while the server list deletes its own list, which then must not act on its own.
bool g_listClosing = false;

// Milliseconds cut to 32 bits, so the value wraps after about 49.7 days. Callers must only use
// unsigned differences of two readings, which stay right across one wrap.
uint32_t ProbeNow()
{
    {
        // The lock is held through NowMs, so SetClock cannot return while the old clock is still
        // being called.
        std::lock_guard<std::mutex> lock(g_clockLock);
        if (g_probeClock != nullptr)
            return g_probeClock->NowMs();
    }
    using namespace std::chrono;
    return static_cast<uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// Runs on the probe's thread with the probe's lock held, so it touches no gump and calls nothing
// on the probe. The flag carries no other data, which is why relaxed ordering is enough.
void RequestRowRefresh(int32_t) { g_refreshRows.store(true, std::memory_order_relaxed); }

void PutLittle32(uint8_t* p, uint32_t v)
{
    // Lowest byte first on any host: 0x01020304 is stored as 04 03 02 01, and GetLittle32 reverses
    // it.
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<uint8_t>(v >> (8 * i));
}

uint32_t GetLittle32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

ServerListGump* TheServerList() { return Login().serverList; }

// Turns a server's own index into its position in Login().servers, or -1. The two numbers need not
// be equal, and entries without a name are passed over even when their index matches.
int32_t FirstNamedWithIndex(int32_t index)
{
    const std::vector<ServerEntry>& servers = Login().servers;
    for (size_t i = 0; i < servers.size(); ++i)
        if (!servers[i].name.empty() && servers[i].index == index)
            return static_cast<int32_t>(i);
    return -1;
}

// Shared body of the three sort callbacks: computes one key per server, stores the new order, then
// refills the list. The keys must stay parallel to Login().servers, so an unnamed entry gets -1
// instead of being left out.
void SortBy(Gump* listGump, const std::function<int64_t(const ServerEntry&)>& key)
{
    std::vector<int64_t> keys;
    for (const ServerEntry& e : Login().servers)
        keys.push_back(e.name.empty() ? -1 : key(e));
    // The order is stored before the list is checked, so it holds even when there is no list to
    // redraw.
    g_order = SortedServerOrder(keys);
    auto* list = static_cast<ScrollChoiceGump*>(listGump);
    if (list == nullptr || !IsValidObject(list))
        return;
    // Only a list that belongs to the server list screen is refilled from g_order; another list is
    // just rebuilt with the rows it has.
    if (ServerListGump* screen = TheServerList(); screen != nullptr && list->m_parent == screen)
        screen->RefreshRows();
    // The rows have moved, so the old hovered row would now point at a different server.
    if (list->rowCount > 0)
        list->hoveredRow = -1;
    RebuildChoiceList(list);
}

} // namespace

// --- Sorting and time zones

std::vector<uint8_t> SortedServerOrder(const std::vector<int64_t>& keys)
{
    const std::vector<ServerEntry>& servers = Login().servers;
    // Positions are stored as bytes, so at most 255 entries take part and later ones are dropped.
    const size_t count = std::min<size_t>(keys.size(), 255);
    std::vector<uint8_t> order(count);
    for (size_t i = 0; i < count; ++i)
        order[i] = static_cast<uint8_t>(i);
    // Entries with a negative key or time zone 50 are never picked as the smallest. They stay in
    // the result, but end up behind all pickable ones.
    auto pickable = [&](uint8_t e) {
        return keys[e] >= 0 && (e >= servers.size() || servers[e].timeZone != 50);
    };
    // Selection sort over positions, with best == count meaning nothing pickable is left. Keys
    // {30, -1, 10}, all in ordinary time zones, go from {0, 1, 2} to {2, 1, 0} and then {2, 0, 1}:
    // smallest first, the negative one last.
    for (size_t i = 0; i + 1 < count; ++i) {
        size_t best = count;
        for (size_t j = i; j < count; ++j) {
            if (!pickable(order[j]))
                continue;
            if (best == count || keys[order[j]] < keys[order[best]])
                best = j;
        }
        if (best != count)
            std::swap(order[i], order[best]);
    }
    return order;
}

// Hours between two zones, going the shorter way round the 24-hour clock. Server 10 and local -10
// differ by 20 directly but by 24 - 10 - 10 = 4 the other way, so the result is 4.
uint8_t TimeZoneDistance(int32_t server, int32_t local)
{
    const int32_t d = std::abs(server - local);
    const int32_t w = server > 0 ? 24 + local - server : 24 + server - local;
    // The clamp keeps the value within a byte before the cast.
    return static_cast<uint8_t>(std::clamp(std::min(d, w), 0, 255));
}

std::vector<uint8_t> ServerOrderByDistance()
{
    std::vector<int64_t> keys;
    for (const ServerEntry& e : Login().servers)
        keys.push_back(e.name.empty() ? -1 : e.distance);
    std::vector<uint8_t> order = SortedServerOrder(keys);
    // Unnamed entries were sorted to the back by their -1 key and are removed here. Named entries
    // in time zone 50 remain, at the end.
    std::erase_if(order, [](uint8_t e) { return Login().servers[e].name.empty(); });
    return order;
}

void SortServersByDistance(Gump* list)
{
    SortBy(list, [](const ServerEntry& e) { return static_cast<int64_t>(e.distance); });
}

void SortServersByFullness(Gump* list)
{
    SortBy(list, [](const ServerEntry& e) { return static_cast<int64_t>(e.fullness); });
}

void SortServersByPing(Gump* list)
{
    // Three groups come out: servers with replies by average echo time, then those probed without
    // a reply yet (999999), then those without a probe target (-1).
    SortBy(list, [](const ServerEntry& e) -> int64_t {
        ProbeCounters c;
        if (g_probe == nullptr || !g_probe->GetTarget(e.probeTarget, c))
            return -1;
        return c.replies > 0 ? c.average : 999999;
    });
}

// --- The latency probe

LatencyProbe::LatencyProbe(bool startThread)
{
    // The thread starts in the constructor's body, when every member it uses is already
    // initialised.
    if (startThread) {
        const auto period = std::chrono::milliseconds(g_pollPeriodMs.load());
        m_thread = std::thread([this, period] { Run(period); });
    }
}

LatencyProbe::~LatencyProbe()
{
    // The thread goes first: nothing may poll a socket that is being closed. It is woken from its
    // wait rather than waited for, so leaving the server list does not sit out a poll period.
    {
        // m_stop is set under the wake lock so that the change cannot fall between the thread's
        // test of it and the start of its wait. The notification would then be missed and the wait
        // would last the whole period.
        std::lock_guard<std::mutex> wake(m_wakeLock);
        m_stop.store(true);
    }
    m_wake.notify_all();
    if (m_thread.joinable())
        m_thread.join();
    std::lock_guard<std::mutex> lock(m_lock);
    if (m_socket >= 0)
        ::close(m_socket);
    m_socket = -1;
    m_targets.clear();
}

void LatencyProbe::Run(std::chrono::milliseconds period)
{
    std::unique_lock<std::mutex> wake(m_wakeLock);
    while (!m_stop.load()) {
        // The wake lock is released during Poll, so the destructor can set m_stop meanwhile. The
        // wait's predicate sees that at once and does not sleep.
        wake.unlock();
        Poll();
        wake.lock();
        m_wake.wait_for(wake, period, [this] { return m_stop.load(); });
    }
}

int32_t LatencyProbe::AddTarget(uint32_t address)
{
    std::lock_guard<std::mutex> lock(m_lock);
    // Besides limiting the work, 128 targets keep every index within 0 to 127, which fits the
    // single signed byte that Poll reads back from an echo.
    if (static_cast<int32_t>(m_targets.size()) >= kMaxTargets)
        return -1;
    Target t;
    t.address = address;
    // Counts as a send just made, so the first datagram leaves only after more than 5000 ms: a
    // target added at tick 1000 is first probed at 6001 or later.
    t.lastSendTick = ProbeNow();
    m_targets.push_back(t);
    return static_cast<int32_t>(m_targets.size());
}

bool LatencyProbe::GetTarget(int32_t index, ProbeCounters& out) const
{
    std::lock_guard<std::mutex> lock(m_lock);
    if (index < 0 || index >= static_cast<int32_t>(m_targets.size()))
        return false;
    // A copy, so the caller can use the numbers after the lock is gone while the probe goes on
    // counting.
    out = m_targets[static_cast<size_t>(index)].counters;
    return true;
}

void LatencyProbe::SetCallback(void (*callback)(int32_t))
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_callback = callback;
}

void LatencyProbe::ClearCallback() { SetCallback(nullptr); }

void LatencyProbe::SetPortForTesting(uint16_t port) { g_probePort = port == 0 ? kProbePort : port; }

void LatencyProbe::SetPollPeriodForTesting(uint32_t milliseconds)
{
    g_pollPeriodMs.store(milliseconds == 0 ? 1 : milliseconds);
}

void LatencyProbe::SetThreadedForTesting(bool threaded) { g_probeThreaded.store(threaded); }

void LatencyProbe::SetClock(Clock* clock)
{
    std::lock_guard<std::mutex> lock(g_clockLock);
    g_probeClock = clock;
}

// Holds m_lock for the whole pass, which is why the socket must never block: AddTarget and
// GetTarget wait for the same lock.
void LatencyProbe::Poll()
{
    std::lock_guard<std::mutex> lock(m_lock);
    if (m_socket < 0) {
        // Non-blocking mode is also what ends the receive loop below, since recvfrom fails as soon
        // as nothing is waiting. If the socket cannot be made or bound, m_socket stays negative
        // and the next poll tries again.
        int s = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (s < 0)
            return;
        sockaddr_in local{};
        local.sin_family = AF_INET;
        local.sin_addr.s_addr = htonl(INADDR_ANY);
        local.sin_port = 0; // any free port: a fixed one would collide with a second client
        if (::bind(s, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) {
            ::close(s);
            return;
        }
        m_socket = s;
    }
    const uint32_t now = ProbeNow();
    for (size_t i = 0; i < m_targets.size(); ++i) {
        Target& t = m_targets[i];
        // Unsigned subtraction survives the wrap of the clock: from 0xFFFFF000 to 0x00000500 gives
        // 5376, so the target is due.
        if (now - t.lastSendTick <= 5000)
            continue;
        uint8_t datagram[kDatagramSize] = {};
        // Layout: the constant port, high byte first (12000 is 2E E0), then the target's index,
        // then the send tick in four bytes, then zeros. The index and tick come back in the echo,
        // so no table of outstanding datagrams is needed.
        datagram[0] = static_cast<uint8_t>(kProbePort >> 8);
        datagram[1] = static_cast<uint8_t>(kProbePort & 0xFF);
        datagram[2] = static_cast<uint8_t>(i);
        PutLittle32(datagram + 3, now);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(g_probePort);
        to.sin_addr.s_addr = htonl(t.address);
        // Only a complete send moves the tick and counts as sent. A failed one is tried again at
        // the next poll and does not show up as loss.
        if (::sendto(m_socket, datagram, sizeof datagram, MSG_NOSIGNAL, reinterpret_cast<sockaddr*>(&to), sizeof to) ==
            static_cast<ssize_t>(sizeof datagram)) {
            t.lastSendTick = now;
            ++t.counters.sent;
        }
    }
    bool arrived = false;
    for (;;) {
        uint8_t datagram[kDatagramSize] = {};
        sockaddr_in from{};
        socklen_t size = sizeof from;
        const ssize_t n =
            ::recvfrom(m_socket, datagram, sizeof datagram, 0, reinterpret_cast<sockaddr*>(&from), &size);
        if (n < 0)
            break;
        // Seven bytes reach just to the end of the send tick; anything shorter has no usable time.
        // The source port must be the one the datagrams were sent to.
        if (n < 7 || from.sin_family != AF_INET || ntohs(from.sin_port) != g_probePort)
            continue;
        // Read as signed, a byte of 128 or more turns negative and is rejected by the range test.
        const auto index = static_cast<int8_t>(datagram[2]);
        if (index < 0 || index >= static_cast<int32_t>(m_targets.size()))
            continue;
        Target& t = m_targets[static_cast<size_t>(index)];
        // An echo counts only from the server it was sent to.
        if (ntohl(from.sin_addr.s_addr) != t.address)
            continue;
        // The clock is read again, because now was taken before the sends and would make the time
        // too short.
        const uint32_t rtt = ProbeNow() - GetLittle32(datagram + 3);
        ProbeCounters& c = t.counters;
        // Running mean without stored samples: an average of 40 over 3 replies and a new time of
        // 60 give (60 + 3 * 40) / 4 = 45, rounded down. The 64-bit product cannot overflow, and
        // replies must be raised only afterwards.
        c.average = static_cast<uint32_t>((uint64_t{rtt} + uint64_t{c.replies} * c.average) / (uint64_t{c.replies} + 1));
        ++c.replies;
        arrived = true;
    }
    if (m_callback != nullptr) {
        const uint32_t since = now - m_lastCallbackTick;
        // Limits how often the rows are redrawn: at most every 500 ms when this pass took an echo,
        // and otherwise once more than 5000 ms have gone by, so that loss is updated too.
        if ((arrived && since >= 500) || since > 5000) {
            m_lastCallbackTick = now;
            // Called with m_lock held, so a callback that used this probe's methods would
            // deadlock.
            m_callback(0);
        }
    }
}

LatencyProbe* GetLatencyProbe() { return g_probe.get(); }

void CreateLatencyProbe()
{
    // The old probe is destroyed first, which joins its thread, so two probes never run side by
    // side.
    g_probe.reset();
    g_probe = std::make_unique<LatencyProbe>(g_probeThreaded.load());
}

void DestroyLatencyProbe() { g_probe.reset(); }

int32_t AddProbeTarget(uint32_t address) { return g_probe != nullptr ? g_probe->AddTarget(address) : -1; }

// --- ServerListGump

ServerListGump::ServerListGump()
{
    m_debugName = "ServerList gump";
    m_width = 640;
    m_height = 480;
    m_stride = 640;
    // Set before the list is filled, because SortBy finds the screen through this pointer.
    Login().serverList = this;
    if (g_probe != nullptr)
        g_probe->SetCallback(RequestRowRefresh);
    // Drops a request left over from an earlier screen; the constructor fills the rows itself.
    g_refreshRows.store(false);
    SetFocusGump(this);

    ConfigSettings& s = GetConfigSettings();
    // Starts from the last server used. If it is no longer listed by name, the first named server
    // takes its place, and with no named server at all the index falls back to 0 and the name to
    // empty.
    int32_t position = FirstNamedWithIndex(s.lastServerId);
    if (position < 0) {
        for (size_t i = 0; i < Login().servers.size(); ++i) {
            if (!Login().servers[i].name.empty()) {
                position = static_cast<int32_t>(i);
                break;
            }
        }
    }
    selectedIndex = position >= 0 ? Login().servers[static_cast<size_t>(position)].index : 0;
    s.lastServerId = selectedIndex;
    lastServerName = position >= 0 ? Login().servers[static_cast<size_t>(position)].name : std::string();
    firstSelectedIndex = selectedIndex;
    EnsureImageBlock(0, 640, 480);

    list = new ServerChoiceGump(this, 3500, 150, 90, 400, 316, 1);
    // The list must have its parent before the sort, since SortBy fills the rows only for a list
    // attached to this screen.
    AttachGump(list, this);
    SortServersByDistance(list);

    AddScreenButton(this, 150, 390, nullptr, 1417, 1417, 1417, -1);
    lastServerButton = AddScreenButton(this, 160, 400, OnServerListLastServer, 5608, 5610, 5609, 100015);
    AddScreenLabel(this, lastServerName.c_str(), 240, 418, 160, 30, 9, 1153);
    nextButton = AddScreenButton(this, 610, 445, OnServerListNext, 5540, 5542, 5541, 100019);
    backButton = AddScreenButton(this, 586, 445, OnServerListBack, 5537, 5539, 5538, 100018);

    struct Caption {
        int32_t x, message, font, colour;
    } captions[] = {{155, 1044579, 1, 88}, {400, 1044577, 1, 14}, {470, 1044578, 9, 995}};
    for (const Caption& c : captions) {
        auto* label = new UnicodeInputControl(c.x, 70, uint16_t{300}, uint16_t{30}, 0, 80,
                                              static_cast<uint16_t>(c.font), static_cast<uint16_t>(c.colour), 0, 0, 0);
        WString text;
        GetLocalizedString(text, c.message, true);
        if (text.GetText() != nullptr)
            label->SetText(text.GetText());
        // The captions are full white whatever their hue's colour 1 is.
        label->textColor = IsUse565() ? 0xFFFF : 0x7FFF;
        label->Layout();
        AttachGump(label, this);
    }
}

ServerListGump::~ServerListGump()
{
    if (g_probe != nullptr)
        g_probe->ClearCallback();
    // Joins the probe's thread, so no callback can raise the refresh flag once this returns.
    DestroyLatencyProbe();
    // Another screen may have registered itself since, and its pointer must not be cleared.
    if (Login().serverList == this)
        Login().serverList = nullptr;
    if (FocusGump == this)
        ReleaseFocus();
    // The list's own close handling is for a list closed by itself.
    g_listClosing = true;
    if (list != nullptr && IsValidObject(list))
        delete list;
    list = nullptr;
    g_listClosing = false;
}

void ServerListGump::Draw(const ScreenRect& clip)
{
    // The exchange takes the request and clears it in one step, so one raised during the refresh
    // is kept for the next draw.
    if (g_refreshRows.exchange(false, std::memory_order_relaxed))
        RefreshRows();
    Gump::Draw(clip);
}

bool ServerListGump::HitTest(int32_t x, int32_t y)
{
    // Accepts points beyond the 640 by 480 picture, up to x 839 and y 629.
    return x >= 0 && y >= 0 && x < m_width + 200 && y < m_height + 150;
}

void ServerListGump::OnMouseOver(int32_t, int32_t) { SetStandardCursor(0); }

void ServerListGump::OnKeyDown(int32_t key)
{
    if (key == 13)
        OnEnterKey();
}

void ServerListGump::OnEnterKey() { SelectServer(selectedIndex); }

void ServerListGump::Update()
{
    // A choice closes the list here, never inside the list's own mouse or key handling.
    if (closing) {
        // The object is gone after this, so the return must follow with no member touched in
        // between.
        delete this;
        return;
    }
    for (Gump* child = m_firstChild; child != nullptr && IsValidObject(child);) {
        // Read before the child's Update, which may delete the child.
        Gump* next = child->m_next;
        child->Update();
        child = next;
    }
}

// Rebuilds every row from g_order and the probe's current counters, with the list back at its
// first row.
void ServerListGump::RefreshRows()
{
    if (list == nullptr || !IsValidObject(list))
        return;
    list->Clear();
    list->firstRow = 0;
    for (uint8_t e : g_order) {
        // g_order outlives a screen and still holds unnamed entries, so each position is checked
        // against the present server list.
        if (e >= Login().servers.size() || Login().servers[e].name.empty())
            continue;
        const ServerEntry& entry = Login().servers[e];
        // The dash stays until there is something measured to show.
        char echo[20] = "-";
        char loss[20] = "-";
        ProbeCounters c;
        if (g_probe != nullptr && g_probe->GetTarget(entry.probeTarget, c)) {
            if (c.replies > 0)
                std::snprintf(echo, sizeof echo, "%3.1dms", static_cast<int>(c.average));
            if (c.sent > 0) {
                // A datagram still on its way counts as lost until its echo arrives: 4 sent and 3
                // answered show 25%. A loss of 100% keeps the dash, so a server that has never
                // answered shows no figure.
                const double lost = 100.0 - 100.0 * c.replies / c.sent;
                if (lost < 100.0)
                    std::snprintf(loss, sizeof loss, "%3.0f%%", lost);
            }
        }
        list->AddChoice(entry.index, entry.name.c_str(), 0, echo, loss);
    }
    RebuildChoiceList(list);
}

// The common end of every choice. It is static because the combined chooser uses it too, with no
// server list screen open. An index that matches no named server changes nothing and sends
// nothing.
void ServerListGump::SelectServer(int32_t index, int32_t)
{
    const int32_t position = FirstNamedWithIndex(index);
    if (position < 0)
        return;
    ConfigSettings& s = GetConfigSettings();
    std::string name = Login().servers[static_cast<size_t>(position)].name;
    // Trailing spaces are cut off before the name is stored as the shard name.
    while (!name.empty() && name.back() == ' ')
        name.pop_back();
    SetShardName(name);
    WriteConfigKey(ConfigKey::LastServerID, std::to_string(index));
    s.lastServerId = index;
    if (!GetConnectionRecords().empty())
        GetConnectionRecords().front()->name = name;
    SendPacket(BuildServerSelect(static_cast<uint16_t>(index)));
    Login().creationServerIndex = index;
    // The chooser is only hidden and flagged here, because this call may come from its own row
    // handling; deleting it now would pull the object from under its caller.
    if (Gump* chooser = Login().combinedChooser; chooser != nullptr && IsValidObject(chooser)) {
        chooser->m_visible = 0;
        ReleaseModalGump(chooser);
        Login().closeCombinedChooser = true;
    }
    if (ServerListGump* screen = TheServerList()) {
        // Only marked, for the same reason: Update deletes the screen later. Clearing
        // closedWithoutChoice tells the list's destructor that this is no return to the main menu.
        screen->closing = true;
        screen->m_visible = 0;
        if (screen->list != nullptr)
            screen->list->closedWithoutChoice = 0;
    }
    ShowLoginPopup("Connecting... ", AcctLoginOwner(), true, false, false, true);
}

// --- The servers' choice list

ServerChoiceGump::ServerChoiceGump(Gump* listener, int32_t frameArt, int32_t x, int32_t y, int32_t width,
                                   int32_t height, uint8_t serverLayout)
    : ScrollChoiceGump(listener, frameArt, x, y, width, height, nullptr, serverLayout, 0)
{
    // Layout 0 is a plain list without the sort label and buttons.
    if (serverLayout == 0)
        return;
    int32_t h = m_height;
    sortLabel = new UnicodeInputControl(0, h - 40, uint16_t{80}, uint16_t{20}, 0, 80, 1, 0x481, 0, 0, 0);
    WString label;
    GetLocalizedString(label, 1044580, true);
    if (label.GetText() != nullptr)
        sortLabel->SetText(label.GetText());
    sortLabel->Layout();
    AttachGump(sortLabel, this);
    struct Sort {
        int32_t x, art, tooltip;
        ButtonCallback callback;
    } sorts[3] = {{80, 2363, 100060, SortServersByDistance},
                  {188, 2366, 100059, SortServersByFullness},
                  {296, 2369, 100058, SortServersByPing}};
    // Each button uses three consecutive art numbers: for 2363, that one and 2364 go to the
    // constructor and 2365 is the art under the cursor. The callbacks cast the gump they get to a
    // ScrollChoiceGump, so these buttons belong on the list and not on the screen.
    for (const Sort& s : sorts) {
        auto* button = new ButtonGump(s.x, h - 40, ButtonGump::kRepeat, 0, s.callback, s.art, s.art + 1, 0);
        button->overArt = s.art + 2;
        button->m_tooltipTextId = s.tooltip;
        AttachGump(button, this);
    }
}

ServerChoiceGump::~ServerChoiceGump()
{
    // The main menu's next update deletes the combined chooser through this pointer: a chooser
    // gone already must not leave its address there for another gump to take.
    if (Login().combinedChooser == this)
        Login().combinedChooser = nullptr;
    // Only a list with the server layout can lead back to the main menu.
    if (serverLayout != 0)
        ServerListClosed(closedWithoutChoice == 0);
}

void ServerChoiceGump::OnRowChosen(int32_t value, const char* caption) { SelectServer(value, caption); }

void SelectServer(int32_t value, const char* name)
{
    // Set even when the index turns out to be unknown. For a known server, the call below replaces
    // it with the trimmed name from the server list.
    if (name != nullptr)
        SetShardName(name);
    ServerListGump::SelectServer(value);
}

void ServerListClosed(bool serverChosen)
{
    // g_listClosing covers a list deleted by its own screen, where the code that deletes the
    // screen decides what comes next.
    if (g_listClosing || serverChosen)
        return;
    // A server list closed by itself without a choice: back to the main menu.
    if (Login().mainMenu == nullptr)
        CreateMainMenu();
    AbandonLogin();
    EnableGameMode(false);
}

void OnServerListNext(Gump* gump)
{
    auto* screen = static_cast<ServerListGump*>(gump);
    if (screen == nullptr || !IsValidObject(screen))
        return;
    screen->m_visible = 0;
    // Takes the server that was selected when the screen opened.
    ServerListGump::SelectServer(screen->firstSelectedIndex);
}

void OnServerListLastServer(Gump* gump)
{
    auto* screen = static_cast<ServerListGump*>(gump);
    if (screen == nullptr || !IsValidObject(screen))
        return;
    screen->m_visible = 0;
    if (FirstNamedWithIndex(screen->selectedIndex) >= 0)
        ServerListGump::SelectServer(screen->selectedIndex);
}

void OnServerListBack(Gump* gump)
{
    // Deleting the screen stops the probe as well. Its list is deleted with g_listClosing set, so
    // ServerListClosed does not abandon the login here.
    if (gump != nullptr && IsValidObject(gump))
        delete gump;
    // The login connection stays open: a later login button reuses it.
    CreateMainMenu();
}

void OpenServerListScreen()
{
    // The old screen must go before the new one is made: its destructor clears the probe's
    // callback and destroys the probe, which would otherwise hit what the new screen has just set
    // up.
    if (Login().serverList != nullptr)
        delete Login().serverList;
    auto* screen = new ServerListGump;
    AttachGump(screen, nullptr);
    // The screen covers the main menu under it, whose buttons would show but never answer.
    AddLoginScreenButtons(screen);
    // With automatic log-in the last server is chosen at once. The screen is hidden and, once the
    // choice is accepted, deleted at its next Update.
    if (GetConfigSettings().autoLogIn != 0)
        OnServerListLastServer(screen);
}
