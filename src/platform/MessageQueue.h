// The window's message queue: the main thread takes messages, any thread may post them.
#pragma once

#include "platform/Platform.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <span>
#include <vector>

namespace platform {

class MessageQueue {
public:
    MessageQueue() : m_wake(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}
    ~MessageQueue()
    {
        if (m_wake >= 0)
            ::close(m_wake);
    }
    MessageQueue(const MessageQueue&) = delete;
    MessageQueue& operator=(const MessageQueue&) = delete;

    // Takes the oldest message; false when the queue is empty.
    bool Take(Message& out)
    {
        std::lock_guard lock(m_mutex);
        if (m_messages.empty())
            return false;
        out = m_messages.front();
        m_messages.pop_front();
        return true;
    }

    void Post(const Message& message)
    {
        {
            std::lock_guard lock(m_mutex);
            m_messages.push_back(message);
        }
        m_posted.notify_one();
        if (m_wake >= 0) {
            const uint64_t one = 1;
            (void)!::write(m_wake, &one, sizeof one);
        }
    }

    // Waits until a message is queued or the time is up.
    void WaitFor(uint32_t timeoutMs)
    {
        std::unique_lock lock(m_mutex);
        m_posted.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return !m_messages.empty(); });
    }

    // Waits until a message is queued, one of the sockets is ready, the extra handle (a window
    // system's connection, -1 for none) is readable, or the time is up.
    void WaitFor(uint32_t timeoutMs, std::span<const WaitHandle> sockets, int extra = -1)
    {
        if (sockets.empty() && extra < 0) {
            WaitFor(timeoutMs);
            return;
        }
        if (!IsEmpty())
            return;
        std::vector<pollfd> entries;
        entries.reserve(sockets.size() + 2);
        if (m_wake >= 0)
            entries.push_back({m_wake, POLLIN, 0});
        if (extra >= 0)
            entries.push_back({extra, POLLIN, 0});
        for (const WaitHandle& socket : sockets)
            entries.push_back({socket.handle, static_cast<short>(POLLIN | (socket.wantWrite ? POLLOUT : 0)), 0});
        if (!IsEmpty())
            return;
        (void)::poll(entries.data(), entries.size(), static_cast<int>(timeoutMs));
        if (m_wake >= 0) {
            uint64_t count = 0;
            (void)!::read(m_wake, &count, sizeof count);
        }
    }

    bool IsEmpty()
    {
        std::lock_guard lock(m_mutex);
        return m_messages.empty();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_posted;
    std::deque<Message> m_messages;
    int m_wake = -1; // written by every post, so a wait over sockets wakes for messages too
};

} // namespace platform
