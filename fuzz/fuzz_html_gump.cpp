// The HTML view control and the packets around it on arbitrary bytes. Byte 0 picks: 0-5 a view
// (bytes 1-2 its flags, 3 its width, 4 its height, then a length-prefixed text and a script of
// events: keys, presses, drags, releases, scroll steps and bar positions, each from three bytes);
// 6 the object text 0xB7, 7 a queued call 0xC3, 8 the queue count 0xCB (the rest is the packet).
// After each event the caret and selection must lie within the text, and the limits hold.
#include "FuzzChecks.h"
#include "fixtures/FontWriters.h"
#include "graphics/UnicodeFonts.h"
#include "html/Html.h"
#include "platform/Platform.h"
#include "services/GmQueue.h"
#include "services/PopupText.h"
#include "services/ServiceSocket.h"
#include "ui/CommandMenu.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

fuzzchecks::Rule g_caretInText("caret and selection within the text");
fuzzchecks::Rule g_scrollInRange("scroll within its range");
fuzzchecks::Rule g_textWithinLimit("text grows only from under its limit");

class QuietHelpLinks final : public HtmlHelpLinks {
public:
    void OpenTopic(int32_t, bool) override {}
    void ContextLink(std::u16string_view) override {}
};

void SetupOnce()
{
    static bool done = [] {
        static std::string font = fixtures::MakeUnicodeFont(fixtures::PatternUnicodeGlyphs());
        for (int32_t f = 0; f < kUnicodeFontCount; ++f)
            SetUnicodeFontData(f, reinterpret_cast<const uint8_t*>(font.data()), font.size());
        static QuietHelpLinks help;
        SetHtmlHelpLinks(&help);
        // The call window's right press opens the call menu, as in the program.
        RegisterServiceLinks();
        return true;
    }();
    (void)done;
}

// The text's length read in place: a copy of a text grown to thousands of characters after every
// event cost more than most events.
int32_t TextLength(const HtmlGump& view)
{
    const HtmlDocument* document = view.document.get();
    return document != nullptr && !document->runs.empty() ? static_cast<int32_t>(document->runs[0].text.size()) : 0;
}

// The most one event inserts: a paste of the cut buffer as it was before the event (a paste over a
// selection deletes first, without copying), or the longest text the script types.
struct Before {
    int32_t length;
    int32_t mostInserted;
};

Before Measure(const HtmlGump& view)
{
    return {TextLength(view), std::max(static_cast<int32_t>(HtmlCutBuffer().size()), 255 * 4)};
}

// An insert into a text over its limit is refused, and one under it is not cut to fit: a text grows
// only from under its limit, by one insert at most.
void Check(const HtmlGump& view, Before before)
{
    const int32_t length = TextLength(view);
    g_caretInText.Require(view.caret >= -1 && view.caret <= length && view.selectionEnd >= -1 &&
                          view.selectionEnd <= length);
    g_scrollInRange.Require(view.scrollPosition >= 0 && view.scrollPosition <= std::max(view.scrollRange, 0));
    const int32_t limit = (view.flags & kHtmlSingleLine) != 0 ? 100 : 30000;
    g_textWithinLimit.Require(length <= before.length || length <= limit + before.mostInserted);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SetupOnce();
    if (size < 1)
        return 0;
    uint8_t branch = data[0] % 9;
    std::vector<uint8_t> packet(data + 1, data + size);
    if (branch == 6 || branch == 7 || branch == 8) {
        static const uint8_t kIds[] = {0xB7, 0xC3, 0xCB};
        uint8_t id = kIds[branch - 6];
        if (packet.size() < 3)
            return 0;
        packet[0] = id;
        packet[1] = static_cast<uint8_t>(packet.size() >> 8);
        packet[2] = static_cast<uint8_t>(packet.size());
        if (id == 0xB7)
            HandleObjectText(packet);
        else if (id == 0xC3)
            ShowQueuedCall(packet);
        else
            ShowGlobalQueueCount(packet);
        if (HtmlGump* window = GetCallWindow()) {
            window->OnRightButtonDown(5, 5);
            if (CommandMenuGump* menu = GetOpenCommandMenu())
                delete menu;
            delete window;
        }
        ResetPopupHelpForTesting();
        return 0;
    }
    if (size < 8)
        return 0;
    int32_t flags = (data[1] | data[2] << 8) & 0xFFFF;
    int32_t width = 1 + data[3];
    int32_t height = 1 + data[4];
    size_t textLength = std::min<size_t>(data[5], size - 6);
    std::u16string text(data + 6, data + 6 + textLength);
    // The cut buffer is the program's and outlives a view: each input starts with it empty, as a
    // finding must come back from its input alone.
    HtmlCutBuffer().clear();
    HtmlGump view(nullptr, 1, flags, data[1] & 1, false);
    // Text and place at once, as the windows that open a view with its text do: the view is drawn
    // once there rather than first empty.
    SetHtmlTextAndBounds(&view, text, 0x7FFF, 0, 0, width, height);
    view.BeginEditing();
    Check(view, Measure(view));
    static std::u16string typed;
    for (size_t at = 6 + textLength; at + 2 < size; at += 3) {
        uint8_t kind = data[at] % 8;
        int32_t a = data[at + 1], b = data[at + 2];
        platform::SetCurrentEventModifiers(static_cast<uint8_t>(data[at] >> 5));
        const Before before = Measure(view);
        switch (kind) {
        case 0: view.OnKeyDown(a | (b & 1) << 8); break;
        case 1: view.OnKeyDown(0xE000 + 0x21 + a % 14); break;
        case 2: view.OnLeftButtonDown(a, b); break;
        case 3: view.OnMouseDrag(a, b); break;
        case 4: view.OnLeftButtonUp(a, b); break;
        case 5: view.OnScrollStep(a & 1, nullptr); break;
        case 6: view.OnScrollTo(a, b, nullptr); break;
        case 7:
            // One kept text for the run typed: a fresh one per event came from fresh memory.
            typed.assign(static_cast<size_t>(a) * 4, static_cast<char16_t>(u'a' + b % 26));
            view.InsertText(typed);
            break;
        }
        Check(view, before);
    }
    platform::SetCurrentEventModifiers(0);
    return 0;
}
