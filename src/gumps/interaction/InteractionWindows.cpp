// The interaction windows as ui reaches them: their OpenGump kinds, desktop records and macro
// windows, and the texts and popup menus ui asks of them, registered once at start-up.
#include "gumps/interaction/InteractionGumps.h"

#include "gumps/interaction/SpeechLabel.h"
#include "gumps/interaction/SystemMessages.h"
#include "gumps/interaction/TextGumps.h"
#include "ui/Desktop.h"
#include "ui/Gump.h"
#include "ui/GumpManager.h"
#include "ui/GumpRegistry.h"
#include "ui/WindowServices.h"

#include <algorithm>

namespace {

// Folds the field to exactly 0 or 1, because the restore functions take only a stored 1 as
// minimised.
uint32_t Minimised(const Gump* gump) { return gump->m_minimised != 0 ? 1 : 0; }

// --- Desktop records.

void SaveJournal(Gump* g, DesktopWriter& w)
{
    // The order of these writes is the record's format: RestoreJournal reads the fields back in
    // the same order, so a change here needs the same change there.
    w.U8(kTagText);
    w.Xy(g->m_x, g->m_y);
    w.U8(Minimised(g));
    w.U16(static_cast<uint32_t>(g->m_width));
    w.U16(static_cast<uint32_t>(g->m_height));
}

void RestoreJournal(uint8_t, DesktopReader& r)
{
    // Two initialisers in one declaration run left to right, so x is read before y; as two
    // arguments of one call their order would be open. The whole record is read before the window
    // is opened, so the reader stands past it even when OpenGump returns null.
    int32_t x = r.Position(), y = r.Position();
    bool minimised = r.U8() == 1;
    // A U16 can hold up to 65535, so the stored size is limited before use: a width of 5000
    // becomes 1600.
    int32_t width = std::clamp(static_cast<int32_t>(r.U16()), 0, 1600);
    int32_t height = std::clamp(static_cast<int32_t>(r.U16()), 0, 1200);
    if (Gump* g = OpenGump(nullptr, kJournalGumpKind, nullptr, false, false)) {
        g->SetSize(width, height, 0);
        MinimiseRestoredGump(g, minimised);
        PlaceRestoredGump(g, x, y);
    }
}

void SaveOptions(Gump* g, DesktopWriter& w)
{
    w.U8(kTagOptions);
    w.Xy(g->m_x, g->m_y);
    w.U8(Minimised(g));
}

void RestoreOptions(uint8_t, DesktopReader& r)
{
    int32_t x = r.Position(), y = r.Position();
    bool minimised = r.U8() == 1;
    if (Gump* g = OpenGump(nullptr, kOptionsGumpKind, nullptr, false, false)) {
        MinimiseRestoredGump(g, minimised);
        PlaceRestoredGump(g, x, y);
    }
}

// --- Macro windows.

void OpenOptionsMacro(int32_t) { OpenGump(nullptr, kOptionsGumpKind, nullptr, false, false); }
Gump* FindOptionsMacro(int32_t) { return FindTopGumpOfKind(GumpKind::Options); }

void OpenJournalMacro(int32_t) { OpenGump(nullptr, kJournalGumpKind, nullptr, false, false); }
// The journal window is looked up under GumpKind::Text, the same kind its desktop record is
// registered for.
Gump* FindJournalMacro(int32_t) { return FindTopGumpOfKind(GumpKind::Text); }

// --- The services ui asks of the interaction windows.

class InteractionText final : public TextOutput {
public:
    void SystemText(int32_t hue, int32_t font, const char* text) override { ShowSystemMessage(hue, font, text); }
    void Bark(const char* text, int32_t hue, int32_t font) override { ShowBarkText(text, hue, font); }
    void SpeechLabel(std::u16string_view text, bool unicode, uint16_t hue, uint16_t font) override
    {
        ShowSpeechLabel(text, unicode, hue, font);
    }
    void SystemBark(int32_t hue, int32_t font, std::u16string_view text) override
    {
        ShowSystemBark(hue, font, text, nullptr);
    }
};

class PopupMenus final : public ContextMenus {
public:
    void Request(uint32_t serial) override { RequestPopupMenu(serial); }
    void CloseUnlessAt(int32_t x, int32_t y) override
    {
        // The hit test is asked only while a menu is open. A point inside the menu leaves it open,
        // and any other point closes it.
        if (IsPopupMenuOpen() && !PopupMenuHitTest(x, y))
            ClosePopupMenu();
    }
};

// The ui keeps working through the addresses of these two objects once they are registered, so
// they stay at namespace scope and not inside the registering function.
InteractionText g_text;
PopupMenus g_menus;

} // namespace

void RegisterInteractionWindows()
{
    RegisterGumpKind(kJournalGumpKind, OpenJournalWindow);
    RegisterGumpKind(kShopGumpKind, OpenShopWindow);
    RegisterGumpKind(kOptionsGumpKind, OpenOptionsWindow);

    // The sizes 13 and 9 differ by the four bytes of the width and height, two U16 values that
    // only the journal record writes.
    RegisterDesktopTag(kTagText, {GumpKind::Text, 13, SaveJournal, RestoreJournal});
    RegisterDesktopTag(kTagOptions, {GumpKind::Options, 9, SaveOptions, RestoreOptions});

    RegisterMacroWindow(0, {OpenOptionsMacro, FindOptionsMacro, nullptr});
    RegisterMacroWindow(3, {OpenJournalMacro, FindJournalMacro, nullptr});

    SetTextOutput(&g_text);
    SetContextMenus(&g_menus);
    RegisterJournalViews();
}
