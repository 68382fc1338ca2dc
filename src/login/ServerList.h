// The server list screen and the latency probe.
//
// The ServerListGump shows the servers of 0xA8 in a ScrollChoiceGump of the server layout with
// each server's measured echo time and loss; choosing one stores ShardName and LastServerID and
// sends 0xA0. The LatencyProbe is the login's only thread: it sends a 40-byte UDP datagram to
// port 12000 of each target at most every 5 s and times the echoes. The probe's lock guards its
// targets, socket and callback; the main thread reads a target's counters through a copy taken
// under the lock. The probe stops and joins its thread before it closes its socket, binds an
// ephemeral local port and takes echoes only from its targets' addresses.
#pragma once

#include "ui/ChoiceLists.h"
#include "ui/Gump.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class ButtonGump;
class UnicodeInputControl;

// The choice list of the server list screen (the server layout, with the sort label and the sort
// buttons) and of the combined server chooser: a chosen row selects that server, and the server
// layout's list closed without a choice returns to the main menu.
class ServerChoiceGump : public ScrollChoiceGump {
public:
    ServerChoiceGump(Gump* listener, int32_t frameArt, int32_t x, int32_t y, int32_t width, int32_t height,
                     uint8_t serverLayout);
    ~ServerChoiceGump() override;
    void OnRowChosen(int32_t value, const char* caption) override;

    UnicodeInputControl* sortLabel = nullptr;
};

struct ProbeCounters {
    uint32_t sent = 0;
    uint32_t replies = 0;
    uint32_t average = 0; // ms, the running mean of the echo times
};

class LatencyProbe {
public:
    static constexpr int32_t kMaxTargets = 128;
    static constexpr uint16_t kProbePort = 12000;
    static constexpr size_t kDatagramSize = 40;

    // With startThread the probe polls on its own thread until destroyed; tests drive Poll.
    explicit LatencyProbe(bool startThread = true);
    ~LatencyProbe();
    LatencyProbe(const LatencyProbe&) = delete;
    LatencyProbe& operator=(const LatencyProbe&) = delete;

    // The new target count, or -1 when 128 targets exist.
    int32_t AddTarget(uint32_t address);
    // The counters of target index; false when there is none.
    bool GetTarget(int32_t index, ProbeCounters& out) const;
    void SetCallback(void (*callback)(int32_t));
    void ClearCallback();
    // One pass: sends what is due, takes the echoes waiting, maybe calls the callback.
    void Poll();

    // The millisecond clock the probe's timing reads, on the probe's thread (under a lock that
    // SetClock also takes). Tests make it stand still or step it.
    struct Clock {
        virtual ~Clock() = default;
        virtual uint32_t NowMs() = 0;
    };
    // Null returns to the steady clock. The clock must outlive its setting.
    // tests only: a test sets up the state directly.
    static void SetClock(Clock* clock);
    // Tests: the destination port.
    // tests only: a test puts the state in place that the program reaches on its own.
    static void SetPortForTesting(uint16_t port);
    // Tests: the thread's wait between polls (0: the usual millisecond), read as a probe starts.
    // tests only: a test puts the state in place that the program reaches on its own.
    static void SetPollPeriodForTesting(uint32_t milliseconds);
    // Tests: whether the probe each server list makes polls on a thread of its own (the default)
    // or only when the test calls Poll, read as the probe is made.
    // tests only: a test puts the state in place that the program reaches on its own.
    static void SetThreadedForTesting(bool threaded);

private:
    struct Target {
        uint32_t address = 0; // host order
        ProbeCounters counters;
        uint32_t lastSendTick = 0;
    };
    void Run(std::chrono::milliseconds period);

    mutable std::mutex m_lock;
    std::atomic<bool> m_stop{false};
    // Wakes the thread from its wait between polls when the probe stops.
    std::mutex m_wakeLock;
    std::condition_variable m_wake;
    std::thread m_thread;
    int m_socket = -1;
    std::vector<Target> m_targets;
    void (*m_callback)(int32_t) = nullptr;
    uint32_t m_lastCallbackTick = 0;
};

// tests only: lets a test read what the program keeps.
LatencyProbe* GetLatencyProbe();

class ServerListGump : public Gump {
public:
    ServerListGump();
    ~ServerListGump() override;

    void Draw(const ScreenRect& clip) override;
    bool HitTest(int32_t x, int32_t y) override;
    void OnLeftButtonUp(int32_t x, int32_t y) override { ReleaseCaptureOnUp(x, y); }
    void OnMouseOver(int32_t x, int32_t y) override;
    void OnKeyDown(int32_t key) override;
    void OnEnterKey() override;
    void Update() override;

    // Sends 0xA0 for the server index and closes the list (at its next update).
    static void SelectServer(int32_t index, int32_t unused = 0);
    void RefreshRows();

    int32_t firstSelectedIndex = 0;
    std::string lastServerName;
    int32_t selectedIndex = 0;
    ButtonGump* nextButton = nullptr;
    ButtonGump* backButton = nullptr;
    ButtonGump* lastServerButton = nullptr;
    ScrollChoiceGump* list = nullptr;
    bool closing = false;
};

void OnServerListNext(Gump* gump);
void OnServerListLastServer(Gump* gump);
void OnServerListBack(Gump* gump);

// The server-list positions in order of time-zone distance (entries with a name only).
std::vector<uint8_t> ServerOrderByDistance();
