#include "login/CharacterCreation.h"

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

// Until the appearance screen exists the profession screen only stores the choices and steps
// aside; Back on the selection screen's side buttons still leads out.
void OpenAppearanceScreen() { VELMORA_PLACEHOLDER("character creation"); }
