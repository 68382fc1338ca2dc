// The client's command line: the options, their values and the usage text.
#include "app/Application.h"

#include <charconv>
#include <filesystem>

namespace {

// Written by hand beside the parser: a new option needs a line here and a branch in
// ParseLaunchOptions, and one with a value must also join takesValue there.
constexpr char kUsage[] =
    "usage: velmora [--headless] [--autologin] [--frames N] [--snapshot FILE] [-r DATA_FOLDER]\n"
    "               [--user-dir FOLDER]\n"
    "       velmora --help | --version\n"
    "\n"
    "  -r DATA_FOLDER      the folder of the game data (default: ExePath in the settings file)\n"
    "  --user-dir FOLDER   the folder of your own files: settings, characters, desktops\n"
    "                      (default: $VELMORA_USER_DIR, else $XDG_CONFIG_HOME/velmora,\n"
    "                      else ~/.config/velmora)\n"
    "  --headless          run without a window; message boxes go to stderr\n"
    "  --frames N          run N frames, then shut down normally (--frames=N too)\n"
    "  --autologin         log in with the account of your settings, take the last server and\n"
    "                      play the default character; --frames then counts frames in the world,\n"
    "                      and without the world within 30 seconds the client ends with code 3\n"
    "  --snapshot FILE     headless: write the last frame shown as a PNG picture when the run\n"
    "                      ends (relative to where the client was started)\n"
    "  --help, -h          print this text\n"
    "  --version           print the client's version\n";

// Digits only: a sign, blanks or a value past the 64-bit range are refused, not clamped.
bool ParseCount(std::string_view text, int64_t& out)
{
    if (text.empty())
        return false;
    // from_chars alone would accept "-5", and a negative frameLimit means no limit, so the sign
    // has to be refused here.
    for (char c : text)
        if (c < '0' || c > '9')
            return false;
    int64_t value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // A value too large sets ec: 9223372036854775808 is refused, one less is accepted. The
    // caller's variable is written only after this test, so a refused count leaves it alone.
    if (ec != std::errc() || end != text.data() + text.size())
        return false;
    out = value;
    return true;
}

std::string AbsoluteFolder(const std::string& value)
{
    // Resolves against the current folder by text alone, so the target need not exist: from
    // /home/p, "../data" becomes /home/data. If the current folder cannot be determined, the value
    // is returned as given.
    std::error_code ec;
    std::filesystem::path folder = std::filesystem::absolute(value, ec);
    return ec ? value : folder.lexically_normal().string();
}

} // namespace

const char* LaunchUsage() { return kUsage; }

// Stops at the first bad argument with error filled in; on success error is not touched. An option
// given twice keeps its last value, and --help does not end the parsing, so a bad option after it
// is still refused.
std::optional<LaunchOptions> ParseLaunchOptions(int argc, char** argv, std::string& error)
{
    LaunchOptions options;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // "--name=value" is the two-word form written as one.
        std::optional<std::string> inlineValue;
        // Cuts at the first '=': "--frames=10" becomes "--frames" and "10", and "--user-dir=a=b"
        // keeps "a=b" as its value. Single-dash options are not split, so "-r=data" is refused as
        // unknown.
        if (size_t eq = arg.find('='); arg.rfind("--", 0) == 0 && eq != std::string::npos) {
            inlineValue = arg.substr(eq + 1);
            arg.resize(eq);
        }
        const bool takesValue = arg == "-r" || arg == "--frames" || arg == "--user-dir" || arg == "--snapshot";
        if (inlineValue && !takesValue) {
            error = "option \"" + arg + "\" takes no value";
            return std::nullopt;
        }
        if (!takesValue) {
            if (arg == "--headless")
                options.headless = true;
            else if (arg == "--autologin")
                options.autoLogin = true;
            else if (arg == "--help" || arg == "-h")
                options.showHelp = true;
            else if (arg == "--version")
                options.showVersion = true;
            else {
                error = "unknown option \"" + arg + "\"";
                return std::nullopt;
            }
            continue;
        }
        std::string value;
        if (inlineValue) {
            value = *inlineValue;
        } else if (i + 1 < argc) {
            // The next word is taken whatever it looks like: "--snapshot --headless" names a file
            // "--headless" and does not set the headless option.
            value = argv[++i];
        } else {
            error = arg + " needs a value";
            return std::nullopt;
        }
        // Catches "--frames=" and an empty quoted word. An empty folder or path in LaunchOptions
        // means the option was not given, so it must not come from one that was.
        if (value.empty()) {
            error = arg + " needs a value";
            return std::nullopt;
        }
        if (arg == "-r") {
            options.dataDirectory = AbsoluteFolder(value);
        } else if (arg == "--user-dir") {
            options.userDirectory = AbsoluteFolder(value);
        } else if (arg == "--snapshot") {
            // Made absolute now: the run changes into the user's folder.
            options.snapshotPath = AbsoluteFolder(value);
        } else if (!ParseCount(value, options.frameLimit)) {
            // Of the options in takesValue only --frames reaches this branch; another one needs
            // its own branch above or its value would be parsed as a count.
            error = "--frames needs a count from 0 to 9223372036854775807, not \"" + value + "\"";
            return std::nullopt;
        }
    }
    return options;
}
