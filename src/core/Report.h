// Error reporting: four printf-style entry points sharing one 2048-byte text buffer. Only a
// fatal report shows anything (a message box captioned "fatal: ") and it ends the process with
// exit code 1 after running the exit handlers.
//
// Reporting starts at start-up (StartReporting) and marks the named lock "report": a second
// running client sees an instance count of 1. Reports come from the main thread; the buffer is
// not locked.
#pragma once

#include <cstdarg>
#include <cstdint>

[[noreturn]] void ReportFatal(const char* format, ...) __attribute__((format(printf, 1, 2)));
// A broken internal assumption (a full table, an overlong text, a missing folder): a fatal
// report whose box stays empty, as players have always seen it; the file and line of the caller
// go to stderr so that the cause can be found.
// The caller's file, line and function are filled in by the compiler at the call (clang 14's
// library has no std::source_location; these builtins work with both compilers).
[[noreturn]] void ReportBrokenAssumption(const char* file = __builtin_FILE(), unsigned line = __builtin_LINE(),
                                         const char* function = __builtin_FUNCTION());
void ReportError(const char* format, ...) __attribute__((format(printf, 1, 2)));
void ReportMessage(const char* format, ...) __attribute__((format(printf, 1, 2)));
// tests only: tests reach this step alone; the program reaches it inside a larger one or through a sibling.
void ReportPlain(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The text of the last report (at most 2047 characters).
// tests only: lets a test read what the program keeps.
const char* LastReportText();

// Start-up step 2; also run by the first report when start-up has not run it yet.
void StartReporting();
// Exit handler of StartReporting.
void StopReporting();
// 1 when another running client already held the "report" name when reporting started, else 0.
// tests only: lets a test read what the program keeps.
int32_t GetReportInstanceCount();

// The kind flags of the last report (63 fatal, 31 error, 21 message and plain).
// tests only: lets a test read what the program keeps.
uint8_t LastReportKind();

// Forgets the reporting state and releases the "report" name (tests only).
void ResetReportingForTesting();
