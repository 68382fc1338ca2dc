/*
 * Keeps two process-wide network switches and does the descriptor work beneath the connection
 * classes: closing, blocking mode and byte counts. A handle of -1 means there is no descriptor,
 * and closing or changing the mode depends on that value.
 */
#include "net/Socket.h"

#include "core/Config.h"

#include <fcntl.h>
#include <unistd.h>

namespace {

bool g_editServerMode = false;
bool g_networkQuitting = false;

bool SetFlagNonBlocking(int handle, bool on)
{
    int flags = fcntl(handle, F_GETFL, 0);
    if (flags < 0)
        return false;
    // F_SETFL replaces the whole set of status flags, so the ones just read are written back with
    // only O_NONBLOCK changed.
    flags = on ? (flags | O_NONBLOCK) : (flags & ~O_NONBLOCK);
    return fcntl(handle, F_SETFL, flags) == 0;
}

} // namespace

void SetEditServerMode(bool on)
{
    g_editServerMode = on;
}

bool IsEditServerMode()
{
    return g_editServerMode || GetConfigSettings().editServerAddress != 0;
}

void SetNetworkQuitting(bool on)
{
    g_networkQuitting = on;
}

bool IsNetworkQuitting()
{
    return g_networkQuitting;
}

WinsockStartup::WinsockStartup() = default;
WinsockStartup::~WinsockStartup() = default;

SocketHandle::~SocketHandle()
{
    // No Reset here: during destruction a virtual call no longer reaches derived overrides.
    if (m_handle != -1)
        ::close(m_handle);
}

void SocketHandle::Reset()
{
    m_handle = -1;
}

void SocketHandle::Close()
{
    if (m_handle != -1)
        ::close(m_handle);
    Reset();
}

bool SocketHandle::SetNonBlocking()
{
    return IsOpen() && SetFlagNonBlocking(m_handle, true);
}

bool SocketHandle::SetBlocking()
{
    return IsOpen() && SetFlagNonBlocking(m_handle, false);
}

void SocketBase::CountSent(int32_t bytes)
{
    m_send.meter.Add(bytes);
}

void SocketBase::CountReceived(int32_t bytes)
{
    m_receive.meter.Add(bytes);
}
