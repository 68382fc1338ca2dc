#include "ui/Gump.h"

#include "core/Placeholder.h"

#include "core/Memory.h"

namespace {
Gump* g_focus = nullptr;
}

Gump::Gump() : m_validity(kValidityWord) { RegisterLiveObject(this); }

Gump::~Gump()
{
    if (g_focus == this)
        g_focus = nullptr;
    m_validity = 0;
    UnregisterLiveObject(this);
}

Gump* GetKeyboardFocusGump() { return IsValidObject(g_focus) ? g_focus : nullptr; }
void SetKeyboardFocusGump(Gump* gump) { g_focus = gump; }
void ReleaseFocus() { g_focus = nullptr; }
void ClampGumpToScreen(Gump*) { VELMORA_PLACEHOLDER("gump base and gump tree"); }
