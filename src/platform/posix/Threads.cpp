#include "platform/Platform.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

namespace platform {

struct CriticalSection::Impl {
    std::recursive_mutex mutex;
};

CriticalSection::CriticalSection() : m_impl(std::make_unique<Impl>()) {}
CriticalSection::~CriticalSection() = default;
void CriticalSection::Enter() { m_impl->mutex.lock(); }
void CriticalSection::Leave() { m_impl->mutex.unlock(); }

namespace {

struct PeriodicTimer {
    std::thread thread;
    std::mutex mutex;
    std::condition_variable wake;
    bool stop = false;

    PeriodicTimer() = default;
    PeriodicTimer(const PeriodicTimer&) = delete;
    PeriodicTimer& operator=(const PeriodicTimer&) = delete;
    // A timer still running when the process ends through exit() (Xlib does so when the window
    // is destroyed under the client) is stopped here: a running thread's teardown would abort.
    ~PeriodicTimer()
    {
        {
            std::lock_guard lock(mutex);
            stop = true;
        }
        wake.notify_all();
        if (thread.joinable())
            thread.join();
    }
};

std::mutex g_timersMutex;
std::map<uint32_t, std::unique_ptr<PeriodicTimer>> g_timers;
uint32_t g_nextTimerId = 1;

} // namespace

uint32_t StartPeriodicTimer(uint32_t periodMs, TimerCallback callback, uintptr_t user)
{
    if (callback == nullptr || periodMs == 0)
        return 0;
    std::lock_guard lock(g_timersMutex);
    uint32_t id = g_nextTimerId++;
    if (g_nextTimerId == 0)
        g_nextTimerId = 1;
    auto timer = std::make_unique<PeriodicTimer>();
    PeriodicTimer* raw = timer.get();
    raw->thread = std::thread([raw, id, periodMs, callback, user] {
        auto next = std::chrono::steady_clock::now();
        std::unique_lock timerLock(raw->mutex);
        while (!raw->stop) {
            next += std::chrono::milliseconds(periodMs);
            if (raw->wake.wait_until(timerLock, next, [raw] { return raw->stop; }))
                break;
            timerLock.unlock();
            callback(id, user);
            timerLock.lock();
        }
    });
    g_timers.emplace(id, std::move(timer));
    return id;
}

void StopPeriodicTimer(uint32_t id)
{
    std::unique_ptr<PeriodicTimer> timer;
    {
        std::lock_guard lock(g_timersMutex);
        auto it = g_timers.find(id);
        if (it == g_timers.end())
            return;
        timer = std::move(it->second);
        g_timers.erase(it);
    }
    // Stopped and joined as it goes, outside the list's lock: its callback may be starting a timer.
    timer.reset();
}

} // namespace platform
