// What a crash leaves behind: the signal, a short backtrace and the ids of the last packets the
// client handled, on stderr and in a crash file, so that one crash in the field names its cause.
//
// The handler runs on its own stack (a stack overflow is caught too) and allocates nothing: the
// file path is kept from installation, the packet ring is a fixed array. After writing it
// restores the signal's default action and raises it again, so the exit status and any core dump
// are those of the crash. Sanitizer builds keep their own handlers (they report better).
#pragma once

#include <cstdint>
#include <filesystem>

// Notes a packet about to be handled (main thread; a fixed ring of the last 32).
void NoteHandledPacket(uint8_t id, uint16_t length);
// Catches SIGSEGV, SIGABRT, SIGBUS, SIGFPE and SIGILL, writing to stderr and to crashFile
// (replaced at each crash). False when sigaction refuses.
bool InstallCrashHandler(const std::filesystem::path& crashFile);
// Whether this build installs the handler at start-up (not under a sanitizer).
bool CrashHandlerWanted();
// Writes the report of a crash by signal number to the descriptor (what the handler writes).
void WriteCrashReport(int fd, int signal);
