#include "gumps/interaction/Journal.h"

#include "core/Config.h"
#include "core/Options.h"
#include "gumps/interaction/InteractionGumps.h"

#include <algorithm>
#include <cstdio>

uint8_t JournalMode = 1;
std::string JournalName;
uint8_t JournalSuppressed = 0;

namespace {

struct JournalState {
    JournalLines entries;
    std::FILE* file = nullptr;
    JournalView* view = nullptr;
};

// A namespace-scope object, not a function's static: asked for on every line said, it takes no
// first-use check. Not constinit: clang with this standard library cannot build its strings at
// compile time (the fuzz build), and GCC initialises it as constant data anyway.
JournalState g_state;

JournalState& State() { return g_state; }

std::FILE* OpenFile()
{
    JournalState& state = State();
    if (!GetOption(BoolOpt::SaveJournal))
        return nullptr;
    const std::string& path = GetConfigSettings().journalSaveFile;
    if (path.empty())
        return nullptr;
    if (state.file == nullptr)
        state.file = std::fopen(path.c_str(), "ab");
    return state.file;
}

void WriteUnits(std::FILE* file, std::u16string_view text)
{
    std::string bytes;
    bytes.reserve(text.size() * 2 + 4);
    for (char16_t unit : text) {
        bytes.push_back(static_cast<char>(unit & 0xFF));
        bytes.push_back(static_cast<char>(unit >> 8));
    }
    bytes.append("\r\0\n\0", 4);
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fflush(file);
}

void WriteBytes(std::FILE* file, std::string_view text)
{
    std::string bytes(text);
    bytes += "\r\n";
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fflush(file);
}

// The entry a new line goes into, its fields as a new entry's. A full journal hands its oldest
// entry over, so a line rewrites the strings it already holds instead of allocating new ones.
JournalEntry& NextEntry()
{
    JournalState& state = State();
    if (state.entries.size() == static_cast<size_t>(kJournalMaxEntries) && state.view != nullptr)
        state.view->OnDroppingOldest();
    JournalEntry& entry = state.entries.PushNewest();
    entry.text.clear();
    entry.wide.clear();
    entry.hue = 0;
    entry.unicode = false;
    entry.measuredWidth = -1;
    entry.measuredFont = -1;
    entry.measuredHeight = 0;
    return entry;
}

void Refresh()
{
    if (State().view != nullptr)
        State().view->OnJournalRefreshed();
}

} // namespace

void SetJournalSpeaker(std::string_view name, uint8_t mode)
{
    JournalName.assign(name.substr(0, std::min<size_t>(name.size(), 30)));
    JournalMode = mode;
}

void ResetJournalPrefix()
{
    JournalMode = 1;
    JournalName.clear();
}

void AddJournalLine(std::string_view text, int32_t hue)
{
    if (JournalSuppressed != 0)
        return;
    text = text.substr(0, text.find('\0'));
    JournalEntry& entry = NextEntry();
    entry.text.assign(text);
    entry.hue = hue;
    if (std::FILE* file = OpenFile()) {
        if (GetOption(BoolOpt::JournalSaveUnicode)) {
            std::u16string wide;
            for (char c : text)
                wide.push_back(static_cast<uint8_t>(c));
            WriteUnits(file, wide);
        }
        else
            WriteBytes(file, text);
    }
    Refresh();
}

void AddJournalLineW(std::u16string_view text, int32_t hue)
{
    if (JournalSuppressed != 0)
        return;
    text = text.substr(0, text.find(u'\0'));
    JournalEntry& entry = NextEntry();
    entry.wide.assign(text);
    entry.hue = hue;
    entry.unicode = true;
    if (std::FILE* file = OpenFile()) {
        if (GetOption(BoolOpt::JournalSaveUnicode)) {
            WriteUnits(file, text);
        } else {
            std::string narrow;
            for (char16_t unit : text) {
                if (unit < 0x80)
                    narrow.push_back(static_cast<char>(unit));
            }
            WriteBytes(file, narrow);
        }
    }
    Refresh();
}

const JournalLines& GetJournal() { return State().entries; }

void SetJournalView(JournalView* view) { State().view = view; }

void JournalInit()
{
    ResetJournalPrefix();
    State().entries.Clear();
}

void JournalShutdown() { State().entries.Clear(); }

void CloseJournalSaveFile()
{
    if (State().file != nullptr) {
        std::fclose(State().file);
        State().file = nullptr;
    }
}
