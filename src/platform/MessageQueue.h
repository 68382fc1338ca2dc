// The window's message queue: the main thread takes messages, any thread may post them.
#pragma once

#include "platform/Platform.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>

namespace platform {

class MessageQueue {
public:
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
    }

    // Waits until a message is queued or the time is up.
    void WaitFor(uint32_t timeoutMs)
    {
        std::unique_lock lock(m_mutex);
        m_posted.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return !m_messages.empty(); });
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
};

} // namespace platform
