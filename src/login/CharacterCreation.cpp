#include "login/CharacterCreation.h"

#include "login/CharCreationGump.h"

#include "login/CharacterSelect.h"
#include "login/LoginState.h"
#include "login/ProfessionGump.h"

#include "core/Memory.h"
#include "core/Placeholder.h"
#include "ui/GumpManager.h"

void OpenProfessionGump()
{
    if (LoginGump* login = Login().loginGump; login != nullptr && IsValidObject(login))
        login->m_visible = 0;
    if (ProfessionGump* old = GetProfessionGump(); old != nullptr && IsValidObject(old))
        delete old;
    AttachGump(new ProfessionGump, nullptr, 1);
}

// A screen kept from an earlier visit is shown again with every choice it holds.
void OpenAppearanceScreen()
{
    if (CharCreationGump* kept = GetCharCreationGump(); kept != nullptr && IsValidObject(kept)) {
        kept->m_visible = 1;
        return;
    }
    AttachGump(new CharCreationGump, nullptr, 1);
}

// Until the town map exists an accepted name leads nowhere; the screen stays hidden.
void OpenTownChoice() { VELMORA_PLACEHOLDER("town choice"); }
