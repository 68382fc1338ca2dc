// The browser launcher and the web-page packet.
#include "services/Browser.h"

#include "core/Memory.h"
#include "core/Report.h"
#include "graphics/Screen.h"
#include "net/Packet.h"
#include "platform/Platform.h"
#include "ui/Dialogs.h"
#include "ui/GumpManager.h"

#include <algorithm>
#include <cstring>

namespace {

// Starts an external opener for a web address, keeps its process id until it exits, and puts a
// Yes/No question before an address that came in a server packet. Both routes end in
// LaunchBrowser, which checks the address before the platform gets it. One shared state holds the
// running openers, the last launch's refusal and the open question with its address. Failure can
// surface at once in OpenUrl or later through an exit status, so ReapBrowserChildren has to be
// called repeatedly.
constexpr uint32_t kCommandToggleScreenMode = 40089;
constexpr int32_t kOpenerFoundNoTool = 3;

struct BrowserState {
    std::vector<int64_t> openers;
    // Reset at the start of each launch, so it describes only the latest one; OpenUrl reads it
    // straight after launching.
    bool refused = false;
    std::string pendingAddress;
    YesNoGump* question = nullptr;
};
BrowserState& State()
{
    static BrowserState state;
    return state;
}

// The question forgets itself however it goes (a death deletes the modal gump, a logout the
// windows): the next page would otherwise delete whatever object took its memory.
class WebPageQuestion final : public YesNoGump {
public:
    using YesNoGump::YesNoGump;
    // Closed by anything but its buttons (a death, log-out, the next page's question), it takes
    // its address along: no answer can come for it any more.
    ~WebPageQuestion() override
    {
        // After a button press ForgetQuestion has already cleared the pointer, so this does
        // nothing then. The comparison also keeps a question that is no longer current from wiping
        // another's address.
        if (State().question == this) {
            State().question = nullptr;
            State().pendingAddress.clear();
        }
    }
};

bool StartsNoCase(std::string_view text, std::string_view prefix)
{
    if (text.size() < prefix.size())
        return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c + 32);
        if (c != prefix[i])
            return false;
    }
    return true;
}

void ShowBrowserNotFound() { ShowMessage("Web browser not found!", nullptr, 0, 0, 0, 0); }

void ForgetQuestion(Gump* question)
{
    BrowserState& state = State();
    if (question == state.question) {
        state.question = nullptr;
        state.pendingAddress.clear();
    }
}

void WebPageYes(Gump* question)
{
    // A copy, because ForgetQuestion clears the stored string before OpenUrl needs it.
    std::string address = State().pendingAddress;
    ForgetQuestion(question);
    CloseOwnerGump(question);
    LeaveFullScreen();
    OpenUrl(address.c_str());
}

void WebPageNo(Gump* question)
{
    ForgetQuestion(question);
    CloseOwnerGump(question);
}

} // namespace

bool IsOpenableAddress(std::string_view address)
{
    if (address.size() > kMaxBrowserAddress)
        return false;
    for (char c : address)
        if (static_cast<unsigned char>(c) < 0x21 || static_cast<unsigned char>(c) > 0x7E)
            return false;
    for (std::string_view scheme : {std::string_view("http://"), std::string_view("https://"),
                                    std::string_view("mailto:")})
        if (StartsNoCase(address, scheme) && address.size() > scheme.size())
            return true;
    return false;
}

int64_t LaunchProcess(int32_t, const std::vector<std::string>& argv, const char* workingFolder)
{
    State().refused = false;
    int64_t pid = platform::SpawnProcess(argv, workingFolder != nullptr ? workingFolder : "");
    if (pid > 0)
        State().openers.push_back(pid);
    return pid;
}

int64_t LaunchBrowser(int32_t, const char* address, const char* workingFolder)
{
    (void)workingFolder; // the desktop's opener needs no folder of ours
    BrowserState& state = State();
    state.refused = false;
    std::string_view text = address != nullptr ? std::string_view(address) : std::string_view();
    if (!IsOpenableAddress(text)) {
        state.refused = true;
        // The precision bounds the read by the view's length and the log to 200 bytes; a
        // 3,000-byte address logs its first 200.
        ReportMessage("refused to open the address \"%.*s\"\n", static_cast<int>(std::min<size_t>(text.size(), 200)),
                      text.data());
        return -1;
    }
    int64_t pid = platform::GetBackend().OpenAddress(std::string(text));
    if (pid > 0)
        state.openers.push_back(pid);
    return pid;
}

bool LastLaunchWasRefused() { return State().refused; }

int32_t OpenUrl(const char* address)
{
    if (LaunchBrowser(0, address, "") > 0)
        return 1;
    if (!LastLaunchWasRefused())
        ShowBrowserNotFound();
    return 0;
}

void ReapBrowserChildren()
{
    BrowserState& state = State();
    for (const platform::ChildExit& exit : platform::ReapChildren()) {
        auto it = std::find(state.openers.begin(), state.openers.end(), exit.pid);
        // ReapChildren may report processes that are not openers; those are skipped.
        if (it == state.openers.end())
            continue;
        state.openers.erase(it);
        // OpenUrl has already returned 1 for this opener, so the player can only be told now.
        if (exit.status == kOpenerFoundNoTool)
            ShowBrowserNotFound();
    }
}

void LeaveFullScreen()
{
    // The posted command is a toggle, so sending it while windowed would switch the wrong way.
    if (IsDirectDrawActive())
        platform::GetBackend().PostMessage(
            platform::Message{platform::MessageType::Command, kCommandToggleScreenMode});
}

void HandleWebPage(std::span<const uint8_t> packet)
{
    PacketReader reader(packet);
    std::string address(reader.FixedText(reader.Remaining()));
    if (!reader.ok() || address.empty())
        return;
    BrowserState& state = State();
    if (state.question != nullptr && IsValidObject(state.question))
        delete state.question;
    // Repeats the destructor's clearing for the case where the old pointer was no longer valid and
    // nothing was deleted.
    state.question = nullptr;
    state.pendingAddress.clear();
    if (!IsOpenableAddress(address)) {
        ReportMessage("the server asked to open a refused address\n");
        return;
    }
    state.pendingAddress = address;
    // Only the wording is cut to 120 characters; Yes opens the whole pendingAddress.
    std::string text = "Open " + address.substr(0, 120) + " in the web browser?";
    auto* question = new WebPageQuestion(text.c_str(), WebPageYes, WebPageNo, nullptr);
    state.question = question;
    AttachGump(question, nullptr);
}

const std::string& PendingWebPageAddress() { return State().pendingAddress; }
