#include "core/Report.h"

#include "platform/Platform.h"

#include <cstdio>
#include <cstdlib>

namespace {

char g_reportText[2048];

void Format(const char* format, va_list args)
{
    g_reportText[0] = '\0';
    if (format != nullptr)
        std::vsnprintf(g_reportText, sizeof g_reportText, format, args);
    g_reportText[sizeof g_reportText - 1] = '\0';
}

} // namespace

void ReportFatal(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    Format(format, args);
    va_end(args);
    platform::GetBackend().ShowMessageBox(g_reportText, "fatal: ", platform::MessageBoxIcon::None);
    std::fprintf(stderr, "fatal: %s\n", g_reportText);
    std::exit(1);
}

#define VELMORA_REPORT_BODY                                                                       \
    va_list args;                                                                                 \
    va_start(args, format);                                                                       \
    Format(format, args);                                                                         \
    va_end(args);

void ReportError(const char* format, ...) { VELMORA_REPORT_BODY }
void ReportMessage(const char* format, ...) { VELMORA_REPORT_BODY }
void ReportPlain(const char* format, ...) { VELMORA_REPORT_BODY }

const char* LastReportText() { return g_reportText; }
