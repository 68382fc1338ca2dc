// The start-up order: every module is started once, in a fixed order, each start-up followed by
// the registration of its exit handler (ExitHandlers.h). The refusals (a running client, a second
// instance, a running patcher, a desktop below 16 bits per pixel) show a box and end start-up
// with their exit code.
#pragma once

#include <cstdint>
#include <optional>

// Runs the start-up steps. nullopt: go on to the main loop. A value: the program ends with that
// exit code (the exit handlers registered so far still run).
std::optional<int> RunStartup();

// Shutdown after the quit message: closes what start-up opened outside the exit handlers and
// returns the exit code (the quit message's parameter).
int RunShutdown(uint32_t quitCode);

// Releases the single-instance name (end of shutdown, refusals and tests).
void ReleaseSingleInstance();

// Start-up step: the world view (ui/MapGump.h) and the back buffer; the main menu comes with the
// video sequence's last step.
void CreateStartGumps();

// The folders above ui register their windows, the services ui asks of them and the login's
// session actions with ui (ui/GumpRegistry.h, ui/WindowServices.h). Start-up does it right after
// the gump manager starts, before anything opens a window or reads a desktop or a macro file;
// tests of ui that need the real windows' answers call it too. Running it again changes nothing.
void RegisterWindowFolders();
