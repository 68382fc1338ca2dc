// The gameplay buttons: small handlers a button calls with its window.
#include "gumps/character/CharacterGumps.h"

#include "core/Memory.h"
#include "net/GameConnection.h"
#include "net/PacketBuilders.h"
#include "services/Help.h"
#include "services/ServiceSocket.h"
#include "ui/Desktop.h"
#include "ui/Dialogs.h"
#include "ui/GumpManager.h"
#include "ui/GumpRegistry.h"
#include "ui/SpeechLine.h"
#include "ui/WindowServices.h"
#include "world/Items.h"
#include "world/Mobile.h"
#include "world/ObjectUse.h"
#include "world/WarMode.h"
#include "world/WorldLists.h"

#include <string>

namespace {

constexpr int32_t kBackpackLayer = 21;

// Gives the mobile a paperdoll belongs to, or null when the window is gone, is of another kind, or
// its owner is no longer a valid mobile. The kind is checked before the owner is read, and
// IsMobile before the cast.
Mobile* PaperdollOwner(Gump* paperdoll)
{
    if (paperdoll == nullptr || !IsValidObject(paperdoll) || !paperdoll->IsKind(GumpKind::Paperdoll))
        return nullptr;
    WorldObject* owner = paperdoll->m_owner;
    return owner != nullptr && IsValidObject(owner) && owner->IsMobile() ? static_cast<Mobile*>(owner) : nullptr;
}

void QuitYes(Gump* prompt)
{
    // The prompt goes first, so it is not left open when the session ends.
    delete prompt;
    GetSessionActions().LogOutToLoginScreen();
}

} // namespace

void OpenJournalButton(Gump*) { OpenGump(nullptr, kJournalGumpKind, nullptr, false, false); }

void OpenPaperdollButton(Gump*) { RequestOwnPaperdoll(); }

void OpenRadarButton(Gump*) { OpenGump(nullptr, kRadarGumpKind, nullptr, false, false); }

void OpenBackpackButton(Gump*)
{
    if (ThePlayer == nullptr || !IsValidObject(ThePlayer))
        return;
    // A player with nothing on this layer gets no reaction; otherwise the item is used like any
    // other object.
    if (Item* backpack = ThePlayer->GetLayerItem(kBackpackLayer))
        UseObject(backpack);
}

void OpenSkillsButton(Gump*)
{
    if (ThePlayer == nullptr || !IsValidObject(ThePlayer))
        return;
    // Request type 5 is sent here and type 4 in PaperdollStatusButton. No window is opened here;
    // only the request and the mark that it was made are left behind.
    SendPacket(BuildStatusRequest(5, ThePlayer->Serial()));
    SetSkillsRequested(1);
}

void OpenChatButton(Gump*)
{
    // An open chat window comes forward instead of asking the server again.
    if (Gump* chat = FindTopGumpOfKind(GumpKind::ChatWindow)) {
        chat->BringToFront(0);
        ClampGumpToScreen(chat);
        return;
    }
    SendChatOpen();
}

void OpenGuildButton(Gump*) { RequestGuildGump(); }

void OpenOptionsButton(Gump*) { OpenGump(nullptr, kOptionsGumpKind, nullptr, false, false); }

void QuitPromptButton(Gump*)
{
    // Saved before the prompt exists, so the prompt cannot become part of the saved desktop. The
    // save stands even if the player then decides to stay.
    SaveDesktop();
    auto* prompt = new YesNoGump("Quit         Velmora Online?", QuitYes, CloseOwnerGump, nullptr);
    AttachGump(prompt, nullptr);
}

void HelpRequestButton(Gump*) { SendHelpRequest(); }

void OpenContextHelpButton(Gump*)
{
    if (Gump* open = GetContextHelpGump(); open != nullptr && IsValidObject(open)) {
        ClampGumpToScreen(open);
        open->BringToFront(0);
        return;
    }
    std::u16string page;
    ShowCurrentHelpPage(page);
    OpenContextHelpGump(page);
}

void PaperdollWarModeButton(Gump* paperdoll)
{
    // Another character's paperdoll has the same handler, so the owner must be the player before
    // war mode is touched.
    if (Mobile* owner = PaperdollOwner(paperdoll); owner != nullptr && owner == ThePlayer)
        ToggleWarMode(-1);
}

void PaperdollStatusButton(Gump* paperdoll)
{
    // The owner's status window comes up at once (an open one comes forward); the server's answer fills it.
    Mobile* owner = PaperdollOwner(paperdoll);
    // Unlike the war mode button, this accepts any valid mobile as owner, not just the player.
    if (owner == nullptr)
        return;
    OpenGump(owner, kStatusGumpKind, nullptr, false, true);
    SendPacket(BuildStatusRequest(4, owner->Serial()));
}
