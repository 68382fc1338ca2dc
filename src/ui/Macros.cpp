// Running macros: the step of the game tick, the actions, and the services they share.
#include "ui/Macros.h"

#include "ui/Desktop.h"
#include "ui/Dialogs.h"
#include "ui/Gump.h"
#include "ui/GumpManager.h"
#include "ui/GumpRegistry.h"
#include "ui/SpeechLine.h"
#include "ui/SpeechQueue.h"
#include "ui/WindowServices.h"

#include "core/Memory.h"
#include "core/Options.h"
#include "core/ProgramState.h"
#include "core/Utf16.h"
#include "graphics/BackBuffer.h"
#include "net/GameConnection.h"
#include "net/PacketBuilders.h"
#include "ui/Targeting.h"
#include "platform/Platform.h"
#include "world/Items.h"
#include "world/Mobile.h"
#include "world/ObjectUse.h"
#include "world/Tiledata.h"
#include "world/UpdateRange.h"
#include "world/View.h"
#include "world/Walking.h"
#include "world/WarMode.h"
#include "world/WorldLists.h"

#include <string>

// Runs one macro at a time, spread over steps. StartMacro only records a list position; each
// RunMacroStep then performs at most one action through ExecuteMacroAction, whose result decides
// whether the index moves on or the same action is tried again. Delay and WaitForTarg don't block:
// they set fields in MacroRun that make later steps return early. The other functions serve single
// actions and share the remembered skill, spell and serials, while the counter below keeps
// ArmDisarm from acting again too soon. ResetMacroState puts this memory back to its start.
int32_t MacroWaitCounter = 0;
MacroRunState MacroRun;

namespace {

int32_t g_lastSkill = -1;
int32_t g_lastSpell = -1;
uint32_t g_nextTargetSerial = 0;

// An action that returns 0 is tried again on the next step; the eleventh counted failure stops the
// macro.
constexpr int32_t kMaxRetries = 10;
constexpr int32_t kMaxTargetWait = 100;
// Arm and disarm wait 22 steps of 76 ms (about 1.7 s) between them.
constexpr int32_t kArmDisarmCooldown = 22;
constexpr int32_t kBackpackLayer = 21;

void SystemText(const char* text) { GetTextOutput().SystemText(0, 3, text); }
void Bark(const char* text) { GetTextOutput().Bark(text, 0, 3); }

void SendTextCommandW(uint8_t type, const std::string& text) { SendTextCommand(type, text); }

// Fills the dragged item record by hand, since ArmDisarm moves items by packets alone, without a
// mouse drag.
void RecordDraggedDescription(const Item* item)
{
    DraggedItem.serial = item->Serial();
    DraggedItem.graphic = item->m_graphic;
    DraggedItem.displayGraphic = item->m_drawnGraphic;
    DraggedItem.graphicOffset = item->m_graphicOffset;
    DraggedItem.hue = item->m_hue;
    DraggedItem.drawHue = item->m_drawnHue;
    DraggedItem.amount = item->m_amount;
    DraggedItem.tileFlags = GetItemTiledata(item->m_graphic).flags;
}

// The window a "Minimize" or "Maximize" acts on.
Gump* WindowForKind(int32_t kind)
{
    const MacroWindowEntry& window = FindMacroWindow(kind);
    if (window.bringUp != nullptr)
        return window.bringUp(kind);
    return FindMacroGump(kind);
}

void AnswerTarget(uint8_t type, uint32_t serial, int32_t x, int32_t y, int32_t z, int32_t graphic)
{
    SendTargetReplyWith(type, serial, x, y, z, static_cast<uint16_t>(graphic));
}

// Steps through the mobile list and wraps at its end: with A, B, C listed and C chosen last, A is
// next. A serial is remembered instead of a pointer, so a mobile that has left the list is simply
// not found and the choice restarts at the head.
void TargetNext()
{
    Mobile* first = MobileList.head;
    if (first == nullptr) {
        SystemText("There are no mobiles on screen to select.");
        return;
    }
    Mobile* chosen = first;
    if (g_nextTargetSerial != 0) {
        for (Mobile* m = first; m != nullptr; m = m->m_mobileNext) {
            if (m->Serial() == g_nextTargetSerial) {
                chosen = m->m_mobileNext != nullptr ? m->m_mobileNext : first;
                break;
            }
        }
    }
    g_nextTargetSerial = chosen->Serial();
    GetCharacterActions().OpenTargetBar(chosen);
}

bool ShownInGameView(const WorldObject* object)
{
    const WorldRect& r = object->m_screenRect;
    int32_t vx = ViewOffset.x, vy = ViewOffset.y;
    return r.right >= vx && r.left <= vx + GetGameAreaWidth() && r.bottom >= vy && r.top <= vy + GetGameAreaHeight();
}

void QuitYes(Gump* dialog)
{
    delete dialog;
    GetSessionActions().QuitGame();
}
void QuitNo(Gump* dialog) { delete dialog; }

// Actions that run while the player is out of the world too.
bool RunsOutsideWorld(int32_t type)
{
    switch (type) {
    case 7: case 25: case 26: case 27: case 28: case 29: case 31: case 32: case 33: case 34: case 35: case 36:
        return true;
    default:
        return false;
    }
}

} // namespace

std::vector<MacroRecord>& MacroList()
{
    static std::vector<MacroRecord> list;
    return list;
}

// The modifiers must match exactly, so a macro on F1 doesn't answer Ctrl+F1. The first of two
// equal bindings wins, and StartMacro refuses the -1 given for no match.
int32_t FindMacroForKey(uint32_t virtualKey, bool ctrl, bool alt, bool shift)
{
    const std::vector<MacroRecord>& list = MacroList();
    for (size_t i = 0; i < list.size(); ++i) {
        const MacroRecord& m = list[i];
        if (m.virtualKey == virtualKey && (m.ctrl != 0) == ctrl && (m.alt != 0) == alt && (m.shift != 0) == shift)
            return static_cast<int32_t>(i);
    }
    return -1;
}

// While a macro runs, a second start neither replaces nor queues anything; it only cuts short the
// current delay or target wait, whatever position was passed.
void StartMacro(int32_t position)
{
    if (MacroRun.running) {
        MacroRun.delay = false;
        MacroRun.delayCounter = 0;
        MacroRun.waitForTarget = 0;
        return;
    }
    if (position < 0 || position >= static_cast<int32_t>(MacroList().size()))
        return;
    MacroRun.running = true;
    MacroRun.macro = position;
    MacroRun.index = 0;
}

// The delay is tested before the running flag because a Delay as the last action outlives its
// macro, and it then holds back the first action of a macro started meanwhile.
void RunMacroStep()
{
    MacroRunState& r = MacroRun;
    if (r.delay) {
        // With a length of 3 the counter goes 1, 2, 3 and clears at 4, so four steps pass and the
        // next action runs on the fifth.
        if (++r.delayCounter > r.delayLength) {
            r.delay = false;
            r.delayCounter = 0;
        }
        return;
    }
    if (!r.running)
        return;
    // Checked on each step and not only at the start, because the list can be replaced by a
    // shorter one while a macro runs.
    if (r.macro < 0 || r.macro >= static_cast<int32_t>(MacroList().size())) {
        r.running = false;
        return;
    }
    if (r.waitForTarget != 0) {
        // Counting starts at 1, so the wait gives up on its 100th step. The macro then goes on
        // with its next action, just as when the cursor appears.
        if (++r.waitForTarget > kMaxTargetWait || IsTargetCursorUp())
            r.waitForTarget = 0;
        return;
    }
    MacroRecord& macro = MacroList()[static_cast<size_t>(r.macro)];
    if (r.index < macro.actionCount) {
        if (ExecuteMacroAction(macro, r.index) != 0) {
            ++r.index;
        } else if (++r.retries > kMaxRetries) {
            r.retries = 0;
            r.running = false;
            return;
        }
    }
    if (r.index >= macro.actionCount)
        r.running = false;
}

// Returns 1 for done and 0 for try again. Only LastTarget without a target cursor returns 0; an
// action with nothing to act on, an unknown type or a bad index counts as done, so the macro moves
// on.
int32_t ExecuteMacroAction(MacroRecord& macro, int32_t index)
{
    if (index < 0 || index >= macro.actionCount || index >= kMaxMacroActions)
        return 1;
    MacroAction& a = macro.actions[index];
    if (!IsInWorld() && !RunsOutsideWorld(a.type))
        return 1;
    switch (a.type) {
    case 1: case 2: case 3: case 4: {
        // An action without text says nothing.
        static constexpr int32_t kSpeechTypes[5] = {0, 0, 2, 8, 9};
        // The table is indexed by action type, with slot 0 unused: a Whisper, type 3, is sent with
        // speech type 8.
        if (!a.text.empty())
            SendUnicodeSpeech(a.text, kSpeechTypes[a.type]);
        break;
    }
    case 5:
        if (ThePlayer != nullptr && ThePlayer->m_following != 0) {
            ThePlayer->AddOverheadText("Stopped following.", 0, 3, 0, 0);
            ThePlayer->m_following = 0;
            ThePlayer->m_followSerial = 0;
        }
        WalkTowards(a.value, -1, 1);
        break;
    case 6: ToggleWarMode(-1); break;
    case 7:
        if (SpeechLine* line = GetSpeechLine()) {
            // Characters below 0x20, such as tabs and line breaks, are left out, so several lines
            // are pasted as one.
            if (std::optional<std::u16string> text = platform::GetBackend().GetClipboardText())
                for (char16_t c : *text)
                    if (c >= 0x20)
                        line->AddChar(c);
        }
        break;
    case 8: OpenMacroGump(a.value); break;
    case 9:
        if (Gump* g = FindMacroGump(a.value))
            delete g;
        break;
    case 10: {
        if (a.value == 0 || a.value == 10) {
            // The window is closed; there is nothing left to minimise.
            if (Gump* g = FindMacroGump(a.value))
                delete g;
            break;
        }
        if (Gump* g = WindowForKind(a.value); g != nullptr && IsValidObject(g) && g->m_minimised == 0)
            g->Minimize();
        break;
    }
    case 11: {
        // Minimize deletes these two kinds, so here they have to be opened afresh instead of
        // restored.
        if (a.value == 0 || a.value == 10) {
            OpenMacroGump(a.value);
            break;
        }
        if (Gump* g = WindowForKind(a.value); g != nullptr && IsValidObject(g) && g->m_minimised != 0)
            g->Restore();
        break;
    }
    case 12: SendTextCommandW(88, ""); break;
    case 13:
        SendTextCommandW(36, std::to_string(a.value) + " 0");
        break;
    case 14:
        if (g_lastSkill >= 0)
            SendTextCommandW(36, std::to_string(g_lastSkill) + " 0");
        break;
    case 15: GetCharacterActions().CastSpell(a.value); break;
    case 16:
        if (g_lastSpell >= 0)
            GetCharacterActions().CastSpell(g_lastSpell);
        break;
    case 17:
        if (GetLastObjectUsed() != 0)
            if (Item* object = FindObjectBySerial(GetLastObjectUsed()))
                UseObject(object);
        break;
    case 18: SendTextCommandW(199, "bow"); break;
    case 19: SendTextCommandW(199, "salute"); break;
    case 20:
        if (ModalGump == nullptr) {
            auto* dialog = new YesNoGump("Quit         Velmora Online?", QuitYes, QuitNo, nullptr);
            AttachGump(dialog, nullptr);
        }
        break;
    case 21: RequestAllNames(); break;
    case 22:
        // The 0 makes RunMacroStep try again, which gives a cursor time to arrive after the action
        // that asks for it.
        if (!IsTargetCursorUp())
            return 0;
        // Kind 1 answers with a serial, 2 with a place, and 3 with a place and a graphic. For
        // other kinds the cursor is taken down instead.
        if (const LastTargetRecord& last = GetLastTarget(); last.kind == 1)
            AnswerTarget(0, last.serial, last.x, last.y, last.z, 0);
        else if (last.kind == 2)
            AnswerTarget(1, 0, last.x, last.y, last.z, 0);
        else if (last.kind == 3)
            AnswerTarget(1, 0, last.x, last.y, last.z, last.graphic);
        else
            ClearTargetCursor();
        break;
    case 23:
        // Unlike LastTarget this doesn't retry: without a cursor it counts as done.
        if (IsTargetCursorUp() && ThePlayer != nullptr)
            AnswerTarget(0, ThePlayer->Serial(), ThePlayer->m_x, ThePlayer->m_y, ThePlayer->m_z, ThePlayer->m_graphic);
        break;
    case 24:
        // ArmDisarm overwrites DraggedItem, so it must not run while the mouse is carrying
        // something.
        if (DraggedItem.dragGump == nullptr)
            ArmDisarm(a.value);
        break;
    case 25: MacroRun.waitForTarget = 1; break;
    case 26: TargetNext(); break;
    case 27:
        if (GetLastTarget().kind == 1 && GetLastTarget().serial != 0xFFFFFFFF)
            SendPacket(BuildAttackRequest(GetLastTarget().serial));
        else
            SystemText("You have no last target set.");
        break;
    case 28:
        // A bare Delay waits no steps.
        MacroRun.delayLength = a.text.empty() ? 0 : WideToInt(a.text.c_str());
        MacroRun.delayCounter = 0;
        MacroRun.delay = true;
        break;
    case 29:
        SetOption(BoolOpt::UseCircleTrans, !GetOption(BoolOpt::UseCircleTrans));
        InvalidateWholeView();
        break;
    case 30: break;
    case 31: CloseAllClosableGumps(); break;
    case 32: {
        bool on = !GetOption(BoolOpt::AlwaysRun);
        SetOption(BoolOpt::AlwaysRun, on);
        Bark(on ? "Always Run is now on." : "Always Run is now off.");
        break;
    }
    case 33:
        SaveDesktop();
        Bark("Done saving desktop.");
        break;
    case 34:
        ClearContainerOpenQueue();
        Bark("Cancelled opening containers.");
        break;
    case 35: GetCharacterActions().UseWeaponAbility(true); break;
    case 36: GetCharacterActions().UseWeaponAbility(false); break;
    case 37: GetCharacterActions().EquipLastWeapon(); break;
    case 38:
        if (!a.text.empty())
            SetDesiredUpdateRange(WideToInt(a.text.c_str()));
        break;
    case 39:
        if (!a.text.empty())
            ModifyUpdateRange(WideToInt(a.text.c_str()));
        break;
    case 40: IncreaseUpdateRange(); break;
    case 41: DecreaseUpdateRange(); break;
    case 42: MaxUpdateRange(); break;
    case 43: MinUpdateRange(); break;
    case 44: DefaultUpdateRange(); break;
    case 45: ShowUpdateRangeInfo(); break;
    case 46: EnableRangeColor(); break;
    case 47: DisableRangeColor(); break;
    case 48: ToggleRangeColor(); break;
    case 49: SendTextCommandW(244, std::to_string(a.value)); break;
    default: break;
    }
    return 1;
}

void OpenMacroGump(int32_t kind)
{
    if (const MacroWindowEntry& window = FindMacroWindow(kind); window.open != nullptr)
        window.open(kind);
}

Gump* FindMacroGump(int32_t kind)
{
    const MacroWindowEntry& window = FindMacroWindow(kind);
    return window.find != nullptr ? window.find(kind) : nullptr;
}

// Sends a single click for each mobile in view, then for each corpse. The player, objects with
// server flag 0x80 and those with graphic 0 are left out.
void RequestAllNames()
{
    for (Mobile* m = MobileList.head; m != nullptr; m = m->m_mobileNext) {
        if ((m->m_serverFlags & 0x80) != 0 || m->m_graphic == 0 || m == ThePlayer || !ShownInGameView(m))
            continue;
        SendPacket(BuildSingleClick(m->Serial()));
    }
    for (Item* i = WorldObjectList.head; i != nullptr; i = i->m_worldNext)
        if (i->IsCorpse() && (i->m_serverFlags & 0x80) == 0 && i->m_graphic != 0 && ShownInGameView(i))
            SendPacket(BuildSingleClick(i->Serial()));
}

// Works as a toggle for one hand: an equipped item goes to the backpack and its serial is
// remembered; an empty hand gets the remembered item back.
void ArmDisarm(int32_t hand)
{
    if (MacroWaitCounter > 0) {
        SystemText("You must wait to perform another action.");
        return;
    }
    // Set before the checks below, so an attempt that ends in a message or an early return uses up
    // the wait too.
    MacroWaitCounter = kArmDisarmCooldown;
    // Hand 2, the right, is layer 1 and hand 1, the left, is layer 2. Other values stop here,
    // which also keeps the weaponSerials index to 1 or 2.
    int32_t layer = hand == 2 ? 1 : hand == 1 ? 2 : -1;
    if (layer < 0) {
        SystemText("You must select the right or left arm in the macro options.");
        return;
    }
    if (ThePlayer == nullptr)
        return;
    uint32_t& remembered = MacroRun.weaponSerials[hand];
    Item* equipped = ThePlayer->GetLayerItem(layer);
    if (remembered == 0 && equipped == nullptr) {
        SystemText("You must first disarm a weapon in order to arm one.");
        return;
    }
    if (remembered == 0xFFFFFFFF || equipped != nullptr) {
        Item* backpack = ThePlayer->GetLayerItem(kBackpackLayer);
        if (backpack == nullptr || equipped == nullptr)
            return;
        RecordDraggedDescription(equipped);
        SendPacket(BuildPickUpItem(equipped->Serial(), 0));
        SendPacket(BuildDropItem(equipped->Serial(), 0xFFFF, 0xFFFF, 0, backpack->Serial()));
        remembered = equipped->Serial();
        return;
    }
    // When the item can't be found, the dragged record stays as it was and the packets still go
    // out by serial.
    if (Item* item = FindObjectBySerial(remembered))
        RecordDraggedDescription(item);
    SendPacket(BuildPickUpItem(remembered, 0));
    SendPacket(BuildWearItem(remembered, static_cast<uint8_t>(layer), ThePlayer->Serial()));
}

// Forgets the running macro, the remembered weapons and the last targets, but keeps the macros in
// MacroList.
void ResetMacroState()
{
    MacroRun = MacroRunState{};
    MacroWaitCounter = 0;
    g_lastSkill = g_lastSpell = -1;
    SetLastObjectUsed(0);
    SetLastTarget({});
    g_nextTargetSerial = 0;
}

int32_t GetLastSkill() { return g_lastSkill; }
void SetLastSkill(int32_t skill) { g_lastSkill = skill; }
int32_t GetLastSpell() { return g_lastSpell; }
void SetLastSpell(int32_t spell) { g_lastSpell = spell; }
uint32_t GetNextTargetSerial() { return g_nextTargetSerial; }
