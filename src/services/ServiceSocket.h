// The service-channel socket (help mail and the game-master queue), created at start-up and
// deleted at shutdown.
#pragma once

#include <cstdint>

class CGMSSock {
public:
    CGMSSock();
    ~CGMSSock();
    void Poll();

private:
    uint32_t m_localAddress = 0;
};

// The one service socket, or null.
CGMSSock* GetServiceSocket();
// Deletes any existing service socket and creates a new one.
void RecreateServiceSocket();
void DeleteServiceSocket();

// Starts the platform's web browser on the address; the process id, 0 when no browser is known,
// -1 when starting failed.
int64_t LaunchBrowser(int32_t unused, const char* address, const char* workingFolder);
