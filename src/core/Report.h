// Error reporting: four printf-style entry points sharing one 2048-byte text buffer. Only a
// fatal report shows anything (a message box captioned "fatal: ") and it ends the process.
#pragma once

#include <cstdarg>

[[noreturn]] void ReportFatal(const char* format, ...) __attribute__((format(printf, 1, 2)));
void ReportError(const char* format, ...) __attribute__((format(printf, 1, 2)));
void ReportMessage(const char* format, ...) __attribute__((format(printf, 1, 2)));
void ReportPlain(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The text of the last report (at most 2047 characters).
const char* LastReportText();
