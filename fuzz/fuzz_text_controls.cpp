// Keys, pastes and mouse events at random into the text fields, the choice lists and the edit
// lists. After every event each live field's caret lies within its shown text and its text
// within its limit and buffer; a breach aborts. Each input is a sequence of events of one byte
// of kind and up to three bytes of arguments.
#include "FuzzChecks.h"
#include "FuzzInput.h"

#include "fixtures/FontWriters.h"
#include "fixtures/WindowNotices.h"
#include "graphics/AsciiFonts.h"
#include "graphics/UnicodeFonts.h"
#include "platform/Platform.h"
#include "platform/headless/HeadlessBackend.h"
#include "ui/ChoiceLists.h"
#include "ui/EditLists.h"
#include "ui/GumpManager.h"
#include "ui/MouseInput.h"
#include "ui/TextEntry.h"
#include "ui/UnicodeInput.h"

#include "core/Memory.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

fuzzchecks::Rule g_lengthBounded("text within its field's length");
fuzzchecks::Rule g_caretShown("caret and scroll within the shown text");
fuzzchecks::Rule g_pictureReady("a field with a size has a picture");

// The clock the tick source reads. Only a kind 6 event moves it, and it is not set back between
// inputs, so it keeps growing for the whole run.
uint32_t g_now = 1000;

struct Fonts {
    std::string ascii;
    std::string wide;
};

// Runs its body once per process: the headless backend, the tick source and the fonts outlast
// every input, while the gump manager and the windows are made again for each one.
void Setup()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    auto backend = platform::CreateHeadlessBackend();
    backend->SetFrameHistory(0); // nobody looks at past frames
    platform::SetBackend(std::move(backend));
    platform::SetTickSourceForTesting([] { return g_now; });
    platform::SetDoubleClickTimeForTesting(300);
    // Static, so the font bytes whose addresses are handed to the loaders stay alive after this
    // function returns.
    static Fonts fonts;
    fixtures::AsciiFontSpec font = fixtures::PatternAsciiFont(0x7C00);
    fonts.ascii = fixtures::MakeFontsMul(std::vector<std::optional<fixtures::AsciiFontSpec>>(10, font));
    (void)LoadAsciiFontsFromBytes(reinterpret_cast<const uint8_t*>(fonts.ascii.data()), fonts.ascii.size());
    fonts.wide = fixtures::MakeUnicodeFont(fixtures::PatternUnicodeGlyphs());
    SetUnicodeFontData(1, reinterpret_cast<const uint8_t*>(fonts.wide.data()), fonts.wide.size());
}

// One body serves both field classes because they share these member names. The cast is unchecked,
// so the caller must have tested the gump's kind first, as CheckTree does.
template <typename Field>
void CheckField(Gump* gump)
{
    auto* field = static_cast<Field*>(gump);
    int32_t length = field->Length();
    // In mode 1 only the kMaxText bound applies to the length; maxLength is compared in the other
    // modes alone.
    g_lengthBounded.Require(length <= Field::kMaxText && (field->mode == 1 || length <= field->maxLength));
    int32_t shown = length;
    // A mode 1 field is measured by its number's decimal digits: a value of 120 gives 3, so the
    // caret may stand from 0 to 3.
    if (field->mode == 1)
        shown = static_cast<int32_t>(std::to_string(field->value).size());
    g_caretShown.Require(field->caret >= 0 && field->caret <= shown && field->scrollOffset >= 0 &&
                         field->scrollOffset <= field->caret);
    // A frame reads each picture once after every event, however many keys the event typed.
    if (field->m_width > 0 && field->m_height > 0)
        g_pictureReady.Require(field->GetPixels() != nullptr);
}

// Every field below the gump, checked.
void CheckTree(Gump* gump)
{
    // Goes depth first through all levels, so the fields that the lists hold are checked as well
    // as those directly under the window.
    for (Gump* child = gump->m_firstChild; child != nullptr; child = child->m_next) {
        if (child->IsKind(GumpKind::InputControl))
            CheckField<InputControlGump>(child);
        else if (child->IsKind(GumpKind::UnicodeInputControl))
            CheckField<UnicodeInputControl>(child);
        CheckTree(child);
    }
}

// Maps any byte to a gump under the window, or to null when it has no children, which also keeps
// the modulo below from dividing by zero. With 7 children, 0x85 (133) gives index 0, and its top
// bit then asks for that child's own first child, if it has one.
Gump* Pick(Gump* window, uint8_t which)
{
    int32_t count = 0;
    for (Gump* c = window->m_firstChild; c != nullptr; c = c->m_next)
        ++count;
    if (count == 0)
        return nullptr;
    Gump* c = window->m_firstChild;
    for (int32_t i = which % count; i > 0; --i)
        c = c->m_next;
    // One level down reaches the lists' own fields now and then.
    if ((which & 0x80) != 0 && c->m_firstChild != nullptr)
        return c->m_firstChild;
    return c;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Setup();
    InitGumpManager();
    fixtures::RegisterWindowNotices();
    auto* window = new Gump(0, 0, nullptr, nullptr, 1, 400, 300);
    AttachGump(window, nullptr);
    auto* ascii = new InputControlGump(10, 10, uint16_t{80}, uint16_t{17}, 0, 40, 1, kFieldTextHue, 1, 0, 0);
    auto* number = new InputControlGump(10, 30, uint16_t{80}, uint16_t{17}, 1, 99999, 1, kFieldTextHue, 1, 1, 0);
    auto* wide = new UnicodeInputControl(10, 50, uint16_t{80}, uint16_t{17}, 0, 60, 1, kFieldTextHue, 1, 1, 0);
    auto* choice = new InputControlGump(10, 70, uint16_t{80}, uint16_t{17}, 2, 30, 1, kFieldTextHue, 0, 1, 0);
    auto* list = new EditListGump(100, 10, 0, 8);
    list->m_width = 150;
    list->m_height = 100;
    list->targetMode = 0;
    list->AddEntry("", 0);
    auto* wideList = new UnicodeEditListGump(100, 120, 0, 8, 20);
    wideList->m_width = 150;
    wideList->m_height = 100;
    wideList->AddLine(u"", nullptr);
    auto* scroll = new ScrollChoiceGump(window, 0, 260, 10, 120, 100, choice, 0, 0);
    for (int32_t i = 0; i < 12; ++i)
        scroll->AddChoice(i, "choice", 0, nullptr, nullptr);
    for (Gump* g : std::initializer_list<Gump*>{ascii, number, wide, choice, list, wideList, scroll})
        AttachGump(g, window);

    // Each event takes four bytes whether or not its kind uses them all, and one to three bytes
    // left at the end are ignored: 10 bytes make two events.
    for (size_t i = 0; i + 4 <= size; i += 4) {
        uint8_t kind = data[i], a = data[i + 1], b = data[i + 2], c = data[i + 3];
        Gump* target = Pick(window, a);
        if (target != nullptr && !IsValidObject(target))
            target = nullptr;
        switch (kind % 10) {
        case 0: SetFocusGump(target); break;
        case 1:
            if (Gump* focus = GetKeyboardFocusGump())
                focus->OnKeyDown(b | (c << 8));
            break;
        case 2:
            if (Gump* focus = GetKeyboardFocusGump())
                focus->OnKeyDown(0xE021 + (b % 14));
            break;
        case 3: // a paste: as many characters as the paste limit lets through
            // The focus is asked for again before every key, since a key may move it or take it
            // away; the paste stops once nothing holds it.
            for (int32_t n = 0; n < 80 && GetKeyboardFocusGump() != nullptr; ++n)
                GetKeyboardFocusGump()->OnKeyDown(32 + (b + n * c) % 95);
            break;
        case 4:
            if (target != nullptr)
                target->OnLeftButtonDown(b % 100, c % 40);
            break;
        case 5:
            if (target != nullptr)
                target->OnLeftButtonUp(b % 100, c % 40);
            break;
        case 6:
            // Moves time by 0 to 1020 ms, even without a target, so steps fall on both sides of
            // the 300 ms double-click time.
            g_now += b * 4;
            if (target != nullptr)
                target->OnMouseTick();
            break;
        case 7:
            if (target != nullptr) {
                if ((b & 1) != 0)
                    target->OnMouseOver(b % 100, c % 40);
                else
                    target->OnMouseLeave();
            }
            break;
        case 8:
            // Goes to the choice list whatever the target byte picked, with arguments from -64 to
            // 191. The pointer is held for the whole input, so its validity is asked before each
            // use.
            if (IsValidObject(scroll))
                scroll->OnScroll(b - 64, c - 64, nullptr);
            break;
        default:
            // Changes a live field's flags from the low bits of b, keeping its text, then has the
            // field redraw or lay itself out before the check below reads its caret and scroll.
            if (target != nullptr &&
                (target->IsKind(GumpKind::InputControl) || target->IsKind(GumpKind::UnicodeInputControl))) {
                if (target->IsKind(GumpKind::InputControl)) {
                    auto* f = static_cast<InputControlGump*>(target);
                    f->password = b & 1;
                    f->noScroll = (b >> 1) & 1;
                    f->multiLine = (b >> 2) & 1;
                    f->nameCharsOnly = (b >> 3) & 1;
                    f->disabled = (b >> 4) & 1;
                    f->Redraw();
                } else {
                    auto* f = static_cast<UnicodeInputControl*>(target);
                    f->password = b & 1;
                    f->noScroll = (b >> 1) & 1;
                    f->multiLine = (b >> 2) & 1;
                    f->alphanumericOnly = (b >> 3) & 1;
                    f->Layout();
                }
            }
            break;
        }
        // The whole tree is checked, not just the target, because key events go to the focused
        // field and an event on one gump may change another.
        CheckTree(window);
    }
    // The window goes while the gump manager is still up; the next input starts both afresh.
    delete window;
    ShutdownGumpManager();
    return 0;
}
