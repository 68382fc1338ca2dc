// The window's message queue: the main thread takes messages, any thread may post them.
#pragma once

#include "platform/Platform.h"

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
        std::lock_guard lock(m_mutex);
        m_messages.push_back(message);
    }

private:
    std::mutex m_mutex;
    std::deque<Message> m_messages;
};

} // namespace platform
