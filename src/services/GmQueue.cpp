// The help queue of game masters: 0xCB, 0xC3, the call window and its menu.
//
// 0xC3 is read within the packet only: the counted texts are bounded by the bytes left and cut
// to their fields, and a packet that ends inside the fixed fields is dropped. The texts a player
// or server wrote (call text, customer, shard, page type) are escaped before they become the
// window's HTML, so a call cannot plant links or fake lines in the game master's window.
#include "services/GmQueue.h"

#include "core/Config.h"
#include "core/Memory.h"
#include "graphics/SurfacePrimitives.h"
#include "html/Html.h"
#include "net/Dispatcher.h"
#include "net/GameConnection.h"
#include "net/Packet.h"
#include "net/PacketBuilders.h"
#include "net/PacketIds.h"
#include "ui/CommandMenu.h"
#include "ui/Controls.h"
#include "ui/Cursor.h"
#include "ui/GumpManager.h"
#include "ui/MouseInput.h"
#include "ui/SpeechQueue.h"
#include "ui/WindowServices.h"
#include "world/Mobile.h"
#include "world/Terrain.h"
#include "world/View.h"
#include "world/WorldLists.h"

#include <cstdio>
#include <strings.h>

namespace {

constexpr int32_t kHue = 33, kFont = 3;
// A call with this id carries extra fields in its packet and is answered by its text id through
// BuildGmQueueCommand; other calls are answered with plain text commands.
constexpr int32_t kPageId = -16;
// Black (1, since 0 is transparent) on the light inside of the window's frame.
constexpr int32_t kCallTextColour = 1;

// The call stays here after its window closes, until the next shown call replaces it, so replies
// can still read it. A highlighted value of 0xFFFFFFFF means that no one is highlighted.
struct GmQueueState {
    QueuedCall call;
    HtmlGump* window = nullptr;
    uint32_t highlighted = 0xFFFFFFFF;
};
GmQueueState& State()
{
    static GmQueueState state;
    return state;
}

void SystemLine(const char* text) { GetTextOutput().SystemText(kHue, kFont, text); }

// A backslash before each "<" and "\" keeps the text plain in the window.
std::u16string Escaped(std::u16string_view text)
{
    std::u16string out;
    for (char16_t c : text) {
        // For example, a<b becomes a\<b, and a single backslash becomes two. Escaping the
        // backslash as well stops a player's own backslash from cancelling the one added here.
        if (c == u'<' || c == u'\\')
            out.push_back(u'\\');
        out.push_back(c);
    }
    return out;
}
std::u16string Escaped(const std::string& text)
{
    // Each byte becomes one unit, without any code page conversion.
    return Escaped(std::u16string(text.begin(), text.end()));
}
std::u16string Wide(const char* text)
{
    std::string s(text);
    return std::u16string(s.begin(), s.end());
}

// A counted 8-bit text: u8 count (signed), count bytes, of which at most keep are kept.
std::string Counted(PacketReader& r, size_t keep)
{
    // A count byte of 0x80 or more is negative as a signed value and is read as an empty text.
    auto count = static_cast<int8_t>(r.U8());
    size_t n = count > 0 ? static_cast<size_t>(count) : 0;
    n = std::min(n, r.Remaining());
    // The reader moves past all n bytes even when fewer are kept, so the next field starts in the
    // right place: a count of 40 with keep 28 consumes 40 bytes and returns 28.
    std::string_view bytes(reinterpret_cast<const char*>(r.Bytes(n).data()), n);
    std::string text(bytes.substr(0, std::min(keep, bytes.size())));
    // Padding after a zero byte is cut off, so the result can be printed as a C string without
    // loss.
    size_t nul = text.find('\0');
    if (nul != std::string::npos)
        text.resize(nul);
    return text;
}

// Zero stands for no player, for example before entering the world.
uint32_t PlayerSerial() { return ThePlayer != nullptr ? ThePlayer->Serial() : 0; }

void Speak(const char* text) { SendSpeechAscii(text, 0); }

// Deleting the window already clears the pointer through its destructor; the assignment below also
// covers a pointer whose window is no longer valid. The stored call is left alone.
void CloseCallWindow()
{
    GmQueueState& state = State();
    if (state.window != nullptr && IsValidObject(state.window))
        delete state.window;
    state.window = nullptr;
}

void MenuChosen(int32_t id, void*) { RunGmCallCommand(id); }

// Maps menu items 23 to 45 to the codes sent to the server, by position: item 29, Bug Report, is
// entry 6 and gives 24; item 45, Escalate, gives 14. Any other item gives -1. A new item must keep
// the table and the range in step.
int32_t ResolutionCode(int32_t item)
{
    static const int32_t kCodes[] = {22, 17, 18, 19, 36, 28, 24, 34, 32, 29, 30, 23,
                                     37, 27, 35, 31, 33, 21, 20, 26, 25, 13, 14};
    return item >= 23 && item <= 45 ? kCodes[item - 23] : -1;
}

// The call window forgets itself when it goes (closed with the other windows, or by a reply).
class CallWindow final : public HtmlGump {
public:
    CallWindow() : HtmlGump(nullptr, 0, kHtmlFrame3000 | kHtmlReadOnly, 0, false) {}
    ~CallWindow() override
    {
        // Only the registered window clears the pointer, so destroying another one cannot lose the
        // current window.
        if (State().window == this)
            State().window = nullptr;
    }
};

// The escalation note: the prompt, an editable note of at most 255 characters, OK and Cancel.
// OK sends the note with the call's resolution code 14 and closes the call window; Cancel
// closes only this window. The note is an editable HTML view, so it has the view's keys.
class EscalateWindow final : public Gump {
public:
    EscalateWindow()
    {
        m_debugName = "escalate gump";
        m_width = m_stride = 300;
        m_height = 220;
        m_x = 170;
        m_y = 90;
        uint16_t* pixels = GumpBlockPixels(EnsureImageBlock(0, m_width, m_height));
        // The stride equals the width, so one run of width times height pixels fills the whole
        // picture.
        FillPixels(pixels, static_cast<size_t>(m_width) * m_height, uint16_t{0x2108});
        prompt = new HtmlGump(this, 0, kHtmlReadOnly | kHtmlNoFrame | kHtmlNoScrollBar, 0, true);
        SetHtmlBounds(prompt, 10, 10, 280, 40);
        SetHtmlText(prompt, u"Enter call escalation text to be passed to the GQ menu.", 0x7FFF);
        note = new HtmlGump(this, 1, kHtmlFrame3000 | kHtmlPlainText, 0, true);
        SetHtmlBounds(note, 10, 50, 280, 120);
        SetHtmlText(note, u"", kCallTextColour);
        note->placeholder = 0;
        // The art ids come in threes from the normal one: 2074 also uses 2075 and, under the
        // pointer, 2076.
        auto button = [this](int32_t x, ButtonCallback callback, int32_t normal) {
            auto* b = new ButtonGump(x, 180, ButtonGump::kClick, 0, callback, normal, normal + 1, 0);
            b->overArt = normal + 2;
            AttachGump(b, this);
        };
        // Both callbacks end by deleting the window that owns the button, so nothing may touch the
        // window after them.
        button(65, [](Gump* window) { static_cast<EscalateWindow*>(window)->Send(); }, 2074);
        button(190, [](Gump* window) { delete window; }, 2071);
        AttachGump(this, nullptr);
        note->BeginEditing();
    }
    ~EscalateWindow() override
    {
        if (Open() == this)
            Open() = nullptr;
    }
    // The whole rectangle takes the mouse, so the window can be dragged by any part its children
    // do not cover.
    bool HitTest(int32_t x, int32_t y) override { return HitTestBounds(x, y); }
    void OnLeftButtonDown(int32_t x, int32_t y) override { BeginDrag(dragging, x, y); }
    void OnLeftButtonUp(int32_t, int32_t) override { EndDrag(dragging); }
    void OnMouseDrag(int32_t x, int32_t y) override { DragMove(dragging, x, y); }

    void Send()
    {
        // The text is copied out before anything is deleted, because the note goes away with this
        // window.
        std::u16string text = note->Text().substr(0, 255);
        const QueuedCall& call = State().call;
        if (call.id == kPageId) {
            SendPacket(BuildGmQueueCommand(call.idText, "ESCALATE", u"14", text));
        } else {
            PacketWriter w(PacketId::TextCommand);
            // The length is in bytes, two per unit: a full note of 255 units is sent as 510.
            w.U8(239).ZText("14").U16(static_cast<uint16_t>(text.size() * 2)).Utf16LowByteFirst(text);
            SendPacket(w.Finish());
        }
        // The call reference stays good, since it points into the state and not into the call
        // window. Deleting this window must come last, as no member may be used afterwards.
        CloseCallWindow();
        delete this;
    }
    // Returns a reference so that OpenEscalation can store the new window and the destructor can
    // clear it through the same variable.
    static EscalateWindow*& Open()
    {
        static EscalateWindow* open = nullptr;
        return open;
    }

    HtmlGump* prompt = nullptr;
    HtmlGump* note = nullptr;
    int32_t dragging = 0;
};

} // namespace

// Asking again throws away an open note with its text and starts an empty one. The old window's
// destructor sets the pointer to null before the new one is stored.
void OpenEscalation()
{
    EscalateWindow*& open = EscalateWindow::Open();
    if (open != nullptr && IsValidObject(open))
        delete open;
    open = new EscalateWindow;
}

HtmlGump* GetEscalationNote()
{
    EscalateWindow* open = EscalateWindow::Open();
    return open != nullptr && IsValidObject(open) ? open->note : nullptr;
}

void ShowGlobalQueueCount(std::span<const uint8_t> packet)
{
    // Bytes up to index 6 are read below, so a shorter packet is dropped.
    if (packet.size() < 7)
        return;
    // The count is sent high byte first: 00 00 01 02 is 258.
    uint32_t count = uint32_t{packet[3]} << 24 | uint32_t{packet[4]} << 16 | uint32_t{packet[5]} << 8 | packet[6];
    char text[128];
    if (count == 0)
        std::snprintf(text, sizeof text, "There are currently 0 calls in the global queue that you can answer.");
    else if (count == 1)
        std::snprintf(text, sizeof text, "There is currently 1 call in the global queue that you can answer.");
    else
        std::snprintf(text, sizeof text, "There are currently %u calls in the global queue that you can answer.",
                      count);
    SystemLine(text);
}

// Texts of any length are appended straight to the result, and the fixed buffer takes only
// numbers, fixed words and the facet name. Text from a player or server must pass through Escaped
// before it is added here.
std::u16string FormatQueuedCall(const QueuedCall& call)
{
    char line[512];
    std::u16string html = u"Customer: " + Escaped(call.customerName);
    std::snprintf(line, sizeof line, " %u (%u) %s<BR>", call.numberC, call.numberB, call.customer == -1 ? "Offline" : "");
    html += Wide(line);
    const char* facet = GetFacetName(call.facet);
    html += u"Coords: " + Escaped(call.shardName);
    std::snprintf(line, sizeof line, " (%u,%u,%d) map %s<BR>", call.x, call.y, call.z, facet != nullptr ? facet : "");
    html += Wide(line);
    html += u"ID: " + Escaped(call.idText);
    std::snprintf(line, sizeof line, "<BR>Rank: %u  Volume: %u<BR>", call.rank, call.volume);
    html += Wide(line);
    html += u"Type: ";
    if (call.id == kPageId) {
        html += Escaped(call.pageType) + u"<BR>";
    } else {
        static const char* kTypes[] = {"STUCK", "OTHER", "HARASSMENT", "ADVICE", "TRANSFER", "", "", "", "HELPME"};
        // The bound is checked before the table is read. Types 5 to 7 have empty names and, like
        // those from 9 up, show as UNKNOWN.
        const char* type = call.callType < 9 && kTypes[call.callType][0] != 0 ? kTypes[call.callType] : "UNKNOWN";
        html += Wide(type) + u"<BR>";
    }
    std::string age;
    // Each larger unit is taken off before the next is worked out, and one that does not apply is
    // left out: 3725 gives "1h 2m 5s" and 7200 gives "2h 0s".
    uint32_t seconds = call.ageSeconds;
    if (seconds > 3600) {
        age += std::to_string(seconds / 3600) + "h ";
        seconds %= 3600;
    }
    if (seconds > 60) {
        age += std::to_string(seconds / 60) + "m ";
        seconds %= 60;
    }
    age += std::to_string(seconds) + "s";
    html += u"Call Time: " + Wide(age.c_str()) + u"<BR>";
    html += u"<BR>[" + Escaped(std::string(call.language)) + u"] " + Escaped(call.text);
    return html;
}

// Reads the packet into a local call first and touches the shared state only once it is complete,
// so a packet dropped halfway leaves the call on display unchanged. The order of the reads is the
// packet's layout and must not change.
void ShowQueuedCall(std::span<const uint8_t> packet)
{
    PacketReader r(packet);
    r.Skip(4);
    QueuedCall call;
    call.id = static_cast<int32_t>(r.U32());
    if (!r.ok())
        return;
    // An empty queue is answered with this id alone, so no further fields are read.
    if (call.id == -1) {
        SystemLine("There is nothing in the queue available to you at this time.");
        return;
    }
    call.numberB = r.U32();
    call.numberC = r.U32();
    call.customer = static_cast<int32_t>(r.U32());
    // These three fields are present only for this id. Reading them for another call would shift
    // everything after them.
    if (call.id == kPageId) {
        call.idText = Counted(r, 28);
        call.showWindow = r.U8();
        call.pageType = Counted(r, 100);
    }
    call.customerName = Counted(r, 31);
    // The value is not used, but its two bytes must be stepped over to reach the shard name.
    r.U16();
    call.shardName = Counted(r, 63);
    call.ageSeconds = r.U32();
    call.facet = r.U16();
    call.x = r.U32();
    call.y = r.U32();
    call.z = static_cast<int32_t>(r.U32());
    call.volume = r.U32();
    call.rank = r.U32();
    call.unused = r.U32();
    call.callType = r.U32();
    call.connected = r.U8();
    std::string_view language = r.FixedText(3);
    std::copy_n(language.begin(), std::min<size_t>(language.size(), 3), call.language);
    size_t units = r.U16();
    // Checks all the fixed fields at once. Past this point a text that is too short is cut, not
    // rejected.
    if (!r.ok())
        return;
    // An odd last byte is ignored: a count of 100 with 51 bytes left gives 25 units.
    units = std::min(units, r.Remaining() / 2);
    std::span<const uint8_t> bytes = r.Bytes(units * 2);
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
        // The low byte comes first, so 41 00 is the letter A. A zero unit ends the text early.
        char16_t c = static_cast<char16_t>(bytes[i] | bytes[i + 1] << 8);
        if (c == 0)
            break;
        call.text.push_back(c);
    }
    // Such a call is only a message line: no window opens, and the stored call and highlight stay
    // as they were.
    if (call.id == kPageId && call.showWindow == 0) {
        std::string narrow;
        // The system line takes 8-bit text, so each unit outside ASCII becomes a question mark.
        for (char16_t c : call.text)
            narrow.push_back(c < 0x80 ? static_cast<char>(c) : '?');
        SystemLine(narrow.c_str());
        return;
    }
    GmQueueState& state = State();
    std::u16string html = FormatQueuedCall(call);
    // An open window gets the new text and stays where the user put it; only a new one is placed
    // at the last remembered position.
    if (state.window == nullptr || !IsValidObject(state.window)) {
        auto* window = new CallWindow;
        state.window = window;
        AttachGump(window, nullptr);
        SetHtmlText(window, html, kCallTextColour);
        const HtmlViewPlacement& at = LastHtmlViewPlacement();
        SetHtmlBounds(window, at.x, at.y, at.width, at.height);
        window->dragMoves = 1;
        window->shiftResizes = 1;
        // GmCallMenu ignores views without this flag, so the menu opens on the call window and not
        // on other HTML windows.
        window->gmMenu = 1;
    } else {
        SetHtmlText(state.window, html, kCallTextColour);
    }
    // The HTML had to be built before this move, which empties the local call. The lines below
    // read the stored copy for that reason.
    state.call = std::move(call);
    const QueuedCall& c = state.call;
    // The shard names are compared without regard to case. The warning appears only if the packet
    // says not connected and the call is from another shard.
    if (c.connected == 0 && strcasecmp(c.shardName.c_str(), GetShardName().c_str()) != 0) {
        char text[128];
        std::snprintf(text, sizeof text, "You are not connected to %s!", c.shardName.c_str());
        SystemLine(text);
    } else {
        // An offline customer is -1, which as an unsigned value is the same 0xFFFFFFFF that means
        // no highlight.
        state.highlighted = static_cast<uint32_t>(c.customer);
        SetGmCallHighlight(state.highlighted);
    }
}

// The reference follows the state: the next shown call changes what it refers to, so a caller that
// needs the old values must copy them.
const QueuedCall& CurrentQueuedCall() { return State().call; }
HtmlGump* GetCallWindow()
{
    HtmlGump* w = State().window;
    return w != nullptr && IsValidObject(w) ? w : nullptr;
}

void GmCallMenu(HtmlGump* view)
{
    if (view == nullptr || !view->gmMenu)
        return;
    // A mouse capture left on the view would keep clicks from reaching the menu.
    SetCaptureGump(nullptr);
    std::vector<CommandMenuItem> player = {{"&Find Player", 20}, {"Goto Scene", 21}, {"&Transfer", 5},
                                           {"&Jail", 3},         {"See Skills", 46}, {"Follow", 47},
                                           {"Stop Follow", 48}};
    // Ids in this list from 23 to 45 pass through MenuChosen and RunGmCallCommand to
    // ResolutionCode, so they must match its table. No entry uses 44, though the table has a place
    // for it.
    std::vector<CommandMenuItem> done = {
        {"General Game Play", 23}, {"Harassment - Verbal", 24}, {"Harassment - Physical", 25},
        {"Harassment - Invalid", 26}, MenuSeparator(), {"AFK Pager", 27}, {"Ancillary Service", 28},
        {"Bug Report", 29}, {"Exploiting", 30}, {"Hacked Account", 31}, {"Hot Issue 1", 32}, {"Hot Issue 2", 33},
        {"Illegal Name", 34}, {"Known Issue", 35}, {"Lost Item", 36}, {"Lost Pet", 37}, {"Other", 38},
        {"Scam via Exploit", 39}, {"Stuck - Invalid", 40}, {"Stuck - Valid", 41}, {"Third Party Program Use", 42},
        {"Unattended Macroing", 43}, MenuSeparator(), {"&Escalate", 45}};
    std::vector<CommandMenuItem> main = {CommandMenuItem{"&Player", 0, player}, MenuSeparator(),
                                         CommandMenuItem{"&Done", 0, done}, MenuSeparator(), {"&Close", 1}};
    int32_t x = 0, y = 0;
    GetCursorPoint(x, y);
    OpenCommandMenu(std::move(main), x, y, MenuChosen, nullptr);
}

// Commands handled in the switch are spoken as text and return at once, leaving the call open.
// What is left is looked up as a resolution and finishes the call, or does nothing if it has no
// code.
void RunGmCallCommand(int32_t command)
{
    const QueuedCall& call = State().call;
    auto serial = static_cast<uint32_t>(call.customer);
    char text[256];
    switch (command) {
    case 1: CloseCallWindow(); return;
    case 20: std::snprintf(text, sizeof text, "=go #%u", serial); Speak(text); return;
    case 21: {
        const char* facet = GetFacetName(call.facet);
        // The facet is sent as the first letter of its name in lower case, or f when it has no
        // name. The cast to unsigned char keeps tolower within its valid range.
        char letter = facet != nullptr && facet[0] != 0 ? static_cast<char>(std::tolower(static_cast<unsigned char>(facet[0]))) : 'f';
        std::snprintf(text, sizeof text, "=tp (%u %u %d) %c", call.x, call.y, call.z, letter);
        Speak(text);
        return;
    }
    case 3: std::snprintf(text, sizeof text, "=ip #%u", serial); Speak(text); return;
    case 5: std::snprintf(text, sizeof text, "=tr #%u", serial); Speak(text); return;
    case 46: std::snprintf(text, sizeof text, "=ss %u", serial); Speak(text); return;
    // Without a customer serial this follows the player's own serial, which is what Stop Follow
    // sends.
    case 47: std::snprintf(text, sizeof text, "=fl #%u", serial != 0 ? serial : PlayerSerial()); Speak(text); return;
    case 48: std::snprintf(text, sizeof text, "=fl #%u", PlayerSerial()); Speak(text); return;
    case 13: std::snprintf(text, sizeof text, "=in #%u", serial); Speak(text); return;
    default: break;
    }
    int32_t code = ResolutionCode(command);
    if (code < 0)
        return;
    // Finishing a call first sends the same speech as Stop Follow, for escalations too.
    std::snprintf(text, sizeof text, "=fl #%u", PlayerSerial());
    Speak(text);
    // An escalation is not finished yet: the call window must stay until Send has the note, and
    // Cancel leaves it open.
    if (code == 14) {
        OpenEscalation();
        return;
    }
    SendPacket(BuildTextCommand(107, "vislist 0"));
    GmQueueState& state = State();
    // The highlight is removed only if one is set, and the stored value is reset with it so the
    // two agree.
    if (state.highlighted != 0xFFFFFFFF) {
        SetGmCallHighlight(0xFFFFFFFF);
        state.highlighted = 0xFFFFFFFF;
    }
    std::string number = std::to_string(code);
    // Calls with the page id are closed by their text id, with the code as text; the others send
    // only the code.
    if (call.id == kPageId)
        SendPacket(BuildGmQueueCommand(call.idText, "CLOSE", std::u16string(number.begin(), number.end()), u"No Details"));
    else
        SendPacket(BuildTextCommand(219, number));
    CloseCallWindow();
}

// The current war flag is sent along unchanged, so choosing a style does not switch war mode on or
// off.
void SendFightingStyle(uint8_t a, uint8_t b, uint8_t c)
{
    SendPacket(BuildWarModeRequest(GetPlayerWarFlag() ? 1 : 0, a, b, c));
}

// Must run before the first of these packets arrives, as this is what connects them to the
// functions above.
void RegisterGmQueueHandlers()
{
    SetPacketHandler(PacketId::GlobalQueueCount, ShowGlobalQueueCount);
    SetPacketHandler(PacketId::QueuedCall, ShowQueuedCall);
}
