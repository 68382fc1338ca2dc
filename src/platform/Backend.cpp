#include "platform/Platform.h"
#include "platform/headless/HeadlessBackend.h"

#include <atomic>

namespace platform {
namespace {

std::unique_ptr<Backend>& ActiveBackend()
{
    static std::unique_ptr<Backend> backend;
    return backend;
}

} // namespace

Backend& GetBackend()
{
    auto& backend = ActiveBackend();
    if (!backend)
        backend = CreateHeadlessBackend();
    return *backend;
}

void SetBackend(std::unique_ptr<Backend> backend) { ActiveBackend() = std::move(backend); }

int64_t Backend::OpenAddress(const std::string& address) { return SpawnProcess({"xdg-open", address}, ""); }

namespace {
std::atomic<uint8_t> g_eventModifiers{0};
std::atomic<uint32_t> g_doubleClickTime{500};
} // namespace

uint8_t CurrentEventModifiers() { return g_eventModifiers; }
void SetCurrentEventModifiers(uint8_t modifiers) { g_eventModifiers = modifiers; }

bool CarriesModifiers(MessageType type)
{
    switch (type) {
    case MessageType::KeyDown: case MessageType::SysKeyDown: case MessageType::KeyUp:
    case MessageType::LeftButtonDown: case MessageType::LeftButtonUp: case MessageType::RightButtonDown:
    case MessageType::RightButtonUp: case MessageType::MouseMove:
        return true;
    default:
        return false;
    }
}

uint32_t GetDoubleClickTime() { return g_doubleClickTime; }
void SetDoubleClickTimeForTesting(uint32_t milliseconds) { g_doubleClickTime = milliseconds != 0 ? milliseconds : 500; }

std::string FormatMessageBoxLine(std::string_view text, std::string_view caption)
{
    // Captions such as "fatal: " and "Note!" end in their own mark; "ERROR" gets a colon.
    while (!caption.empty() && caption.back() == ' ')
        caption.remove_suffix(1);
    std::string line(caption);
    if (!line.empty())
        line += (line.back() == ':' || line.back() == '!') ? " " : ": ";
    // The text keeps its lines (a sentence ending a line must not run into the next); "\r\n" is
    // one break, a paragraph at most one empty line, and blanks ending a line go.
    std::string out = line;
    int32_t breaks = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '\r') {
            if (i + 1 < text.size() && text[i + 1] == '\n')
                continue;
            c = '\n';
        }
        if (c == '\n') {
            while (out.size() > line.size() && out.back() == ' ')
                out.pop_back();
            if (++breaks <= 2 && out.size() > line.size())
                out += '\n';
            continue;
        }
        breaks = 0;
        out += c;
    }
    while (out.size() > line.size() && (out.back() == ' ' || out.back() == '\n'))
        out.pop_back();
    while (!out.empty() && out.back() == ' ')
        out.pop_back();
    return out;
}

} // namespace platform
