// What the configuration tells the modules that act on it.
//
// The options and settings live in core, below every module that acts on them (the back buffer
// on the game-area size, the mixer on the volumes, popup help on its font...). Core never calls
// up into those modules: each registers an observer at start-up, before the first configuration
// file is read, and hears which key or option changed. Observers run on the main thread in
// registration order, once the option's row or setting already holds the new value.
#pragma once

#include "core/Options.h"

#include <cstdint>
#include <string>

class ConfigObserver {
public:
    virtual ~ConfigObserver() = default;
    // A line of a configuration file took effect (ApplyConfigKey): key is its ConfigKey code,
    // value the line's value text. Login-server keys of the main file, which are ignored, are not
    // told.
    virtual void OnConfigKeyApplied(int32_t key, const std::string& value) {}
    // An option was set through its setter (the options window, the macros, the server, the
    // client itself). Only a setter called with the option's exact name tells: a name that
    // reaches a row by its prefix, and the advanced rows, change the row alone.
    virtual void OnBoolOptionSet(BoolOpt option, bool value) {}
    virtual void OnColorOptionSet(ColorOpt option, int32_t value) {}
    virtual void OnIntOptionSet(IntOpt option, int32_t value) {}
    virtual void OnFontOptionSet(FontOpt option, int32_t value) {}
    // previous: the option's text before the change (the full-screen resolution acts only when
    // it differs).
    virtual void OnStringOptionSet(StringOpt option, const std::string& value, const std::string& previous) {}
};

// Registering an observer twice keeps one registration (start-up may run more than once in a
// process). The observer must outlive its registration.
void AddConfigObserver(ConfigObserver* observer);
// tests only: a test takes its observer out again; the program keeps its observers for the run.
void RemoveConfigObserver(ConfigObserver* observer);
