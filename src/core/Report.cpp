#include "core/Report.h"

#include "core/ExitHandlers.h"
#include "core/TextConsole.h"
#include "platform/Platform.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

constexpr uint8_t kKindFatal = 63, kKindError = 31, kKindMessage = 21, kKindPlain = 21;
constexpr uint8_t kShowsBox = 0x20 | 0x08;

char g_reportText[2048];
uint8_t g_kind = 0;
bool g_started = false, g_stopped = false, g_restarted = false;
int32_t g_instanceCount = 0;
bool g_inFatal = false;

platform::NamedLock& ReportLock()
{
    static platform::NamedLock lock;
    return lock;
}

void StartingSteps()
{
    if (g_started) {
        if (g_stopped && !g_restarted) {
            g_restarted = true;
            TextConsoleCreate();
        }
        TextConsoleCreate();
        return;
    }
    g_started = true;
    // The name marks a running client for the others; nothing ever waits on it. The holder is
    // the first client: a later one finds the name taken and counts itself a second instance.
    switch (ReportLock().Create("report")) {
    case platform::NamedLockResult::Created: g_instanceCount = 0; break;
    case platform::NamedLockResult::AlreadyExists: ++g_instanceCount; break;
    case platform::NamedLockResult::Failed: break;
    }
    TextConsoleCreate();
}

void Report(uint8_t kind, const char* caption, const char* format, va_list args)
{
    g_kind = kind;
    if (caption == nullptr && format == nullptr)
        return;
    g_reportText[0] = '\0';
    if (format != nullptr)
        std::vsnprintf(g_reportText, sizeof g_reportText, format, args);
    g_reportText[sizeof g_reportText - 1] = '\0';
    StartingSteps();
    if ((g_kind & kShowsBox) == kShowsBox)
        platform::GetBackend().ShowMessageBox(g_reportText, caption != nullptr ? caption : "",
                                              platform::MessageBoxIcon::None);
}

} // namespace

void StartReporting() { StartingSteps(); }

void StopReporting()
{
    if (g_started && !g_stopped)
        g_stopped = true;
}

int32_t GetReportInstanceCount() { return g_instanceCount; }
uint8_t LastReportKind() { return g_kind; }

void ResetReportingForTesting()
{
    g_started = g_stopped = g_restarted = false;
    g_instanceCount = 0;
    ReportLock().Close();
}

void ReportFatal(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    // A fatal report raised by an exit handler that a fatal report is running must not start
    // the handlers again.
    bool nested = g_inFatal;
    g_inFatal = true;
    Report(kKindFatal, "fatal: ", format, args);
    va_end(args);
    // The box is the report: the program's backends also print it on stderr, so it is not
    // printed here a second time.
    if (!nested)
        RunExitHandlers();
    // Ending with a failure code: a fatal report is never a successful run.
    std::exit(1);
}

void ReportBrokenAssumption(const char* file, unsigned line, const char* function)
{
    std::fprintf(stderr, "fatal: broken internal assumption at %s:%u (%s)\n", file, line, function);
    ReportFatal("%s", "");
}

void ReportError(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    Report(kKindError, "error: ", format, args);
    va_end(args);
}

void ReportMessage(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    Report(kKindMessage, "message: ", format, args);
    va_end(args);
}

void ReportPlain(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    Report(kKindPlain, "", format, args);
    va_end(args);
}

const char* LastReportText() { return g_reportText; }
