/*
 * Reports a fatal signal with the last packets handled and a backtrace, first on stderr and then
 * in the file whose path InstallCrashHandler stored. NoteHandledPacket fills a ring during normal
 * running, and WriteCrashReport reads it back. The handler works from static buffers and plain
 * write calls, since the heap and stdio may be unusable after a crash. It then raises the signal
 * again with its default action, so the process still ends by that signal.
 */
#include "core/CrashReport.h"

#include <array>
#include <atomic>
#include <csignal>
#include <cstring>
#include <execinfo.h>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int kRing = 32;
constexpr int kFrames = 32;

struct NotedPacket {
    uint8_t id;
    uint16_t length;
};
std::array<NotedPacket, kRing> g_ring{};
uint32_t g_noted = 0; // packets noted so far; the ring holds the last kRing

// Empty until a path is installed; while it is empty the report goes to stderr alone.
char g_crashPath[4096] = {};
std::atomic<bool> g_inHandler{false};
// A stack overflow leaves no room on the normal stack, so the handler gets this one.
alignas(16) char g_altStack[64 * 1024];

// write may take only part of the text, so the rest is sent again; an error ends the attempt, as
// there is nowhere to report it.
void Put(int fd, const char* text)
{
    size_t left = std::strlen(text);
    while (left > 0) {
        ssize_t n = ::write(fd, text, left);
        if (n <= 0)
            return;
        text += n;
        left -= static_cast<size_t>(n);
    }
}

// Number formatting without the C library's locale and buffers (signal context).
void PutNumber(int fd, uint64_t value, int base, int minDigits)
{
    // Digits come out lowest first and are reversed below: 10 in base 16 with two digits gives
    // 'A', is padded with '0' and prints as "0A". The largest 64-bit value needs 20 decimal
    // digits, so 24 suffice.
    char digits[24];
    int n = 0;
    do {
        digits[n++] = "0123456789ABCDEF"[value % static_cast<uint64_t>(base)];
        value /= static_cast<uint64_t>(base);
    } while (value != 0 && n < 24);
    while (n < minDigits && n < 24)
        digits[n++] = '0';
    char out[25];
    for (int i = 0; i < n; ++i)
        out[i] = digits[n - 1 - i];
    out[n] = 0;
    Put(fd, out);
}

const char* SignalName(int signal)
{
    switch (signal) {
    case SIGSEGV: return "SIGSEGV";
    case SIGABRT: return "SIGABRT";
    case SIGBUS: return "SIGBUS";
    case SIGFPE: return "SIGFPE";
    case SIGILL: return "SIGILL";
    default: return "signal";
    }
}

void OnCrash(int signal)
{
    // A crash inside the report ends the process at once with the signal's default action.
    if (g_inHandler.exchange(true)) {
        ::signal(signal, SIG_DFL);
        ::raise(signal);
        // The signal is blocked while its handler runs, so the raised one is delivered, with the
        // default action, on return.
        return;
    }
    // Stderr comes first, so the report is out even if the file cannot be opened.
    WriteCrashReport(STDERR_FILENO, signal);
    if (g_crashPath[0] != 0) {
        int fd = ::open(g_crashPath, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd >= 0) {
            WriteCrashReport(fd, signal);
            ::close(fd);
            Put(STDERR_FILENO, "velmora: crash report written to ");
            Put(STDERR_FILENO, g_crashPath);
            Put(STDERR_FILENO, "\n");
        }
    }
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}

} // namespace

void NoteHandledPacket(uint8_t id, uint16_t length)
{
    // The 33rd packet, noted when the count is 32, overwrites slot 0, the oldest.
    g_ring[g_noted % kRing] = NotedPacket{id, length};
    ++g_noted;
}

void WriteCrashReport(int fd, int signal)
{
    Put(fd, "velmora: crashed with ");
    Put(fd, SignalName(signal));
    Put(fd, " (");
    PutNumber(fd, static_cast<uint64_t>(signal), 10, 1);
    Put(fd, ")\nlast packets handled, oldest first (id/length):");
    const uint32_t count = g_noted < kRing ? g_noted : kRing;
    // With 40 packets noted, i runs from 8 to 39, and slot 8 holds the oldest one left.
    for (uint32_t i = g_noted - count; i != g_noted; ++i) {
        const NotedPacket& p = g_ring[i % kRing];
        Put(fd, " 0x");
        PutNumber(fd, p.id, 16, 2);
        Put(fd, "/");
        PutNumber(fd, p.length, 10, 1);
    }
    if (count == 0)
        Put(fd, " none");
    Put(fd, "\npackets handled in all: ");
    PutNumber(fd, g_noted, 10, 1);
    Put(fd, "\nbacktrace:\n");
    void* frames[kFrames];
    int depth = ::backtrace(frames, kFrames);
    ::backtrace_symbols_fd(frames, depth, fd);
}

// False in sanitizer builds, where the sanitizer's runtime reports crashes with handlers of its
// own.
bool CrashHandlerWanted()
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    return false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
    return false;
#else
    return true;
#endif
#else
    return true;
#endif
}

bool InstallCrashHandler(const std::filesystem::path& crashFile)
{
    const std::string path = crashFile.string();
    // The terminating null must fit too: 4095 bytes is the longest path accepted, and a longer one
    // returns before any handler is set.
    if (path.size() >= sizeof g_crashPath)
        return false;
    std::memcpy(g_crashPath, path.c_str(), path.size() + 1);
    // backtrace loads its unwinder on first use, which allocates: done here, not in the handler.
    void* warm[2];
    ::backtrace(warm, 2);

    // The alternate stack applies only to the calling thread, and only to handlers set with
    // SA_ONSTACK.
    stack_t stack{};
    stack.ss_sp = g_altStack;
    stack.ss_size = sizeof g_altStack;
    ::sigaltstack(&stack, nullptr);
    struct sigaction action {};
    action.sa_handler = OnCrash;
    action.sa_flags = SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    bool ok = true;
    // The sigaction call stands before "&& ok", so one failure does not keep the remaining signals
    // from being tried.
    for (int signal : {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL})
        ok = ::sigaction(signal, &action, nullptr) == 0 && ok;
    return ok;
}
