// The character windows as ui reaches them: their OpenGump kinds, desktop records and macro
// windows, and the services ui asks of them, registered once at start-up.
#include "gumps/character/CharacterGumps.h"
#include "gumps/character/ContainerGump.h"
#include "gumps/character/HueGump.h"
#include "gumps/character/IconGumps.h"
#include "gumps/character/MenuBarGump.h"
#include "gumps/character/PaperdollGump.h"
#include "gumps/character/SpellbookGump.h"

#include "core/CharacterData.h"
#include "core/Memory.h"
#include "core/MulFiles.h"
#include "net/GameConnection.h"
#include "net/PacketBuilders.h"
#include "services/ServiceSocket.h"
#include "ui/Desktop.h"
#include "ui/Gump.h"
#include "ui/GumpManager.h"
#include "ui/GumpRegistry.h"
#include "ui/WindowServices.h"
#include "world/Items.h"
#include "world/Mobile.h"
#include "world/WorldLists.h"

namespace {

constexpr int32_t kBackpackLayer = 21;

// Serial 0 stands for "no player yet", so senders can test it before they build a packet.
uint32_t PlayerSerial() { return ThePlayer != nullptr ? ThePlayer->Serial() : 0; }
bool IsPlayerGump(const Gump* gump) { return ThePlayer != nullptr && gump->m_owner == ThePlayer; }
// Folds whatever nonzero value the flag holds into 1, because the restore functions accept exactly
// 1 as minimised.
uint32_t Minimised(const Gump* gump) { return gump->m_minimised != 0 ? 1 : 0; }

// --- Desktop records.

// Paperdoll and status: only the player's own are saved; x, y, minimised.
void SavePlayerWindow(uint8_t tag, Gump* g, DesktopWriter& w)
{
    // The test comes before the tag is written: another mobile's window leaves no bytes at all,
    // rather than a tag without its fields.
    if (!IsPlayerGump(g))
        return;
    w.U8(tag);
    w.Xy(g->m_x, g->m_y);
    w.U8(Minimised(g));
}

void SavePaperdoll(Gump* g, DesktopWriter& w) { SavePlayerWindow(kTagPaperdoll, g, w); }
void SaveStatus(Gump* g, DesktopWriter& w) { SavePlayerWindow(kTagStatus, g, w); }

// Used for the books and the item properties window, so a window dragged partly off the left or
// top edge is saved at 0 there: x = -30 is written as 0.
int32_t NotNegative(int32_t v) { return v < 0 ? 0 : v; }

// Gives 0 when the owner is missing, already destroyed or not a server object. The validity test
// runs first because the owner may have gone while the window stayed open.
uint32_t OwnerSerial(const Gump* g)
{
    const WorldObject* owner = g->m_owner != nullptr && IsValidObject(g->m_owner) ? g->m_owner : nullptr;
    return owner != nullptr && owner->IsServerObject() ? static_cast<const Item*>(owner)->Serial() : 0;
}

// Carried containers and spellbooks: the desktop reads these records into its container-open
// queue (ui/Desktop.h); they are written here.
void SaveContainer(Gump* g, DesktopWriter& w)
{
    // The serial goes before the minimised flag here, while the spellbook record puts the flag and
    // page first and the serial last. The reader depends on each order, so the two can't be
    // merged.
    w.U8(kTagContainer);
    w.Xy(g->m_x, g->m_y);
    w.U32(OwnerSerial(g));
    w.U8(Minimised(g));
}

void SaveSpellbook(Gump* g, DesktopWriter& w)
{
    w.U8(kTagSpellbook);
    w.Xy(NotNegative(g->m_x), NotNegative(g->m_y));
    w.U8(Minimised(g));
    w.U8(g->m_page);
    w.U32(OwnerSerial(g));
}

void SaveCombatBook(Gump* g, DesktopWriter& w)
{
    w.U8(kTagCombatBook);
    w.Xy(NotNegative(g->m_x), NotNegative(g->m_y));
    w.U8(Minimised(g));
    w.U8(g->m_page);
}

// Reads the whole record before opening the book, so the reader stands at the next record even
// when OpenGump returns null.
void RestoreCombatBook(uint8_t, DesktopReader& r)
{
    // Keeps the low 16 bits and reads them as signed: 0x0000FFFF becomes -1. The two declarators
    // run in order, so x is read before y; as arguments of one call their order would not be
    // fixed.
    int32_t x = static_cast<int16_t>(r.I32() & 0xFFFF), y = static_cast<int16_t>(r.I32() & 0xFFFF);
    bool minimised = r.U8() == 1;
    auto page = static_cast<uint8_t>(r.U8());
    if (Gump* g = OpenGump(nullptr, kCombatBookGumpKind, nullptr, false, false)) {
        g->m_page = page;
        MinimiseRestoredGump(g, minimised);
        PlaceRestoredGump(g, x, y);
        ClampGumpToScreen(g);
    }
}

void SaveItemProps(Gump* g, DesktopWriter& w)
{
    // The place comes from GetSavePosition and not from m_x and m_y, and it is the only thing this
    // record holds.
    int32_t x = 0, y = 0;
    g->GetSavePosition(x, y);
    w.U8(kTagItemProps);
    w.Xy(NotNegative(x), NotNegative(y));
}

void RestoreItemProps(uint8_t, DesktopReader& r)
{
    int32_t x = static_cast<int16_t>(r.I32() & 0xFFFF), y = static_cast<int16_t>(r.I32() & 0xFFFF);
    // The window's remembered place, read when it is made; one that exists moves there at once.
    SetItemPropsPosition(x, y);
    if (Gump* g = FindTopGumpOfKind(GumpKind::NewItemProp))
        PlaceRestoredGump(g, x, y);
}

// The server opens the paperdoll; it takes its pending layout then.
void RestorePaperdoll(uint8_t tag, DesktopReader& r)
{
    // The window isn't made here. The saved place waits under its tag, and it is queued before the
    // request goes out so that it is ready when the answer comes.
    PendingGumpLayout p;
    p.tag = tag;
    p.x = r.Position();
    p.y = r.Position();
    p.minimised = r.U8() == 1;
    AddPendingGumpLayout(p);
    // The high bit on the player's own serial turns a double click into a request for the
    // paperdoll.
    SendPacket(BuildDoubleClick(PlayerSerial() | 0x80000000u));
}

// Unlike the paperdoll, this window is opened at once and filled by the server's reply. The record
// is read before the player is tested, so it is consumed even with no player.
void RestoreStatus(uint8_t, DesktopReader& r)
{
    int32_t x = r.Position(), y = r.Position();
    bool minimised = r.U8() == 1;
    if (ThePlayer != nullptr) {
        // OpenStatusGump has already taken the saved place, so the window's resulting position is
        // passed on, not the values from the record.
        if (Gump* status = OpenStatusGump(ThePlayer, x, y, minimised))
            PlaceRestoredGump(status, status->m_x, status->m_y);
        SendPacket(BuildStatusRequest(4, PlayerSerial()));
    }
}

void SaveSkills(Gump* g, DesktopWriter& w)
{
    w.U8(kTagSkills);
    w.Xy(g->m_x, g->m_y);
    w.U8(Minimised(g));
    // Width and height take two bytes each, so they come back as values from 0 to 65535. They are
    // what makes this record 13 bytes long instead of 9.
    w.U16(static_cast<uint32_t>(g->m_width));
    w.U16(static_cast<uint32_t>(g->m_height));
}

// Works like the paperdoll: the layout, here with a size, is queued first and the skill list is
// requested after it. Request type 5 asks for skills, where the status window sends 4.
void RestoreSkills(uint8_t tag, DesktopReader& r)
{
    PendingGumpLayout p;
    p.tag = tag;
    p.x = r.Position();
    p.y = r.Position();
    p.minimised = r.U8() == 1;
    p.width = static_cast<uint16_t>(r.U16());
    p.height = static_cast<uint16_t>(r.U16());
    AddPendingGumpLayout(p);
    SendPacket(BuildStatusRequest(5, PlayerSerial()));
    SetSkillsRequested(1);
}

void SaveFightingStyle(Gump* g, DesktopWriter& w)
{
    w.U8(kTagFightingStyle);
    w.Xy(g->m_x, g->m_y);
    w.U8(Minimised(g));
}

void RestoreFightingStyle(uint8_t, DesktopReader& r)
{
    int32_t x = r.Position(), y = r.Position();
    bool minimised = r.U8() == 1;
    // A minimised one is made minimised and then moved where its minimised form stood.
    if (minimised)
        PlaceRestoredGump(OpenFightingStyleGump(0, 0, true), x, y);
    else
        OpenFightingStyleGump(x, y, false);
}

void SaveSpellIcon(Gump* g, DesktopWriter& w)
{
    w.U8(kTagSpellIcon);
    w.Xy(g->m_x, g->m_y);
    // Spell ids get four bytes; the skill and ability icons store theirs in one, so those ids must
    // stay within 0 to 255.
    w.U32(static_cast<uint32_t>(GetIconGumpId(g)));
}

void SaveSkillIcon(Gump* g, DesktopWriter& w)
{
    w.U8(kTagSkillIcon);
    w.Xy(g->m_x, g->m_y);
    w.U8(static_cast<uint32_t>(GetIconGumpId(g)));
}

void SaveAbilityIcon(Gump* g, DesktopWriter& w)
{
    w.U8(kTagAbilityIcon);
    w.Xy(g->m_x, g->m_y);
    w.U8(static_cast<uint32_t>(GetIconGumpId(g)));
}

// The old spell icon record counts spells from 0 in a byte.
void RestoreSpellIcon(uint8_t tag, DesktopReader& r)
{
    int32_t x = r.Position(), y = r.Position();
    // An old record with byte 4 gives spell 5. The newer tag holds the id as it is, in four bytes,
    // so the tag also decides how much is read.
    int32_t spell = tag == kTagOldSpellIcon ? static_cast<int32_t>(r.U8()) + 1 : static_cast<int32_t>(r.U32());
    if (Gump* icon = OpenIconGump(IconKind::Spell, spell, x, y))
        PlaceRestoredGump(icon, x, y);
}

void RestoreSkillOrAbilityIcon(uint8_t tag, DesktopReader& r)
{
    int32_t x = r.Position(), y = r.Position();
    auto id = static_cast<int32_t>(r.U8());
    // One function serves both tags because their records have the same shape. A tag other than
    // the skill icon's is taken as an ability.
    if (Gump* icon = OpenIconGump(tag == kTagSkillIcon ? IconKind::Skill : IconKind::Ability, id, x, y))
        PlaceRestoredGump(icon, x, y);
}

void SaveRadar(Gump* g, DesktopWriter& w)
{
    w.U8(kTagRadar);
    w.Xy(g->m_x, g->m_y);
    w.U8(static_cast<uint32_t>(GetRadarKindFlag(g)));
}

void RestoreRadar(uint8_t, DesktopReader& r)
{
    int32_t x = r.Position(), y = r.Position();
    // The flag that GetRadarKindFlag gave at saving picks the kind to open: 1 gives
    // kRadarGumpKind, any other value the small one.
    uint32_t kind = r.U8();
    PlaceRestoredGump(OpenGump(nullptr, kind == 1 ? kRadarGumpKind : kSmallRadarGumpKind, nullptr, false, false), x,
                      y);
}

// --- Macro windows.

Item* Backpack() { return ThePlayer != nullptr ? ThePlayer->GetLayerItem(kBackpackLayer) : nullptr; }

// Other mobiles' paperdolls and status windows can be open too, so the kind alone isn't enough.
// Without a player nothing matches and the result is null.
Gump* FindPlayerWindow(GumpKind kind)
{
    for (Gump* g = GetTopGumpHead(); g != nullptr && IsValidObject(g); g = g->m_next)
        if (g->IsKind(kind) && IsPlayerGump(g))
            return g;
    return nullptr;
}

// The spellbook type of each macro window number (0: not a spellbook).
int32_t SpellbookType(int32_t number)
{
    // Number 14 belongs to the combat book, which has its own handlers, so type 4 doesn't come
    // from here. A spellbook added here must also join the list of numbers in
    // RegisterCharacterWindows.
    switch (number) {
    case 5: return 1;
    case 12: return 2;
    case 13: return 3;
    case 15: return 5;
    case 16: return 6;
    default: return 0;
    }
}

// Only sends the request; the window appears when the server answers. Without a player nothing is
// sent.
void OpenPaperdollMacro(int32_t)
{
    if (uint32_t player = PlayerSerial(); player != 0)
        SendPacket(BuildDoubleClick(player | 0x80000000u));
}
Gump* FindPaperdollMacro(int32_t) { return FindPlayerWindow(GumpKind::Paperdoll); }

// The window opens straight away, and the request brings the figures for it.
void OpenStatusMacro(int32_t)
{
    if (ThePlayer != nullptr) {
        OpenGump(ThePlayer, kStatusGumpKind, nullptr, false, true);
        SendPacket(BuildStatusRequest(4, PlayerSerial()));
    }
}
Gump* FindStatusMacro(int32_t) { return FindPlayerWindow(GumpKind::Status); }

// Opens nothing itself: it sends the same request and sets the same mark as RestoreSkills, but
// queues no layout.
void OpenSkillsMacro(int32_t)
{
    SendPacket(BuildStatusRequest(5, PlayerSerial()));
    SetSkillsRequested(1);
}
Gump* FindSkillsMacro(int32_t) { return FindTopGumpOfKind(GumpKind::Skill); }

void OpenSpellbookMacro(int32_t number) { RequestOpenSpellbook(SpellbookType(number)); }
// Several books may be open together, so the type must match as well as the kind. Number 12, for
// example, finds only a book of type 2.
Gump* FindSpellbookMacro(int32_t number)
{
    for (Gump* g = GetTopGumpHead(); g != nullptr && IsValidObject(g); g = g->m_next)
        if (g->IsKind(GumpKind::Spellbook) && GetSpellbookGumpType(g) == SpellbookType(number))
            return g;
    return nullptr;
}

void OpenBackpackMacro(int32_t)
{
    if (Item* backpack = Backpack())
        SendPacket(BuildDoubleClick(backpack->Serial()));
}
Gump* FindBackpackMacro(int32_t)
{
    Item* backpack = Backpack();
    // The null test on the backpack matters: without it a container window that has no owner would
    // equal a missing backpack and be returned.
    for (Gump* g = GetTopGumpHead(); g != nullptr && IsValidObject(g); g = g->m_next)
        if (g->IsKind(GumpKind::Container) && backpack != nullptr && g->m_owner == backpack)
            return g;
    return nullptr;
}

void OpenRadarMacro(int32_t) { OpenGump(nullptr, kRadarGumpKind, nullptr, false, false); }
Gump* FindRadarMacro(int32_t) { return FindTopGumpOfKind(GumpKind::Radar); }

void OpenPartyMacro(int32_t) { OpenPartyGump(); }
Gump* FindPartyMacro(int32_t) { return FindTopGumpOfKind(GumpKind::Party); }

void OpenPartyChatMacro(int32_t) { OpenPartyChatGump(); }
// Opening and bringing up are the same call for the party chat, so it is registered with this
// function and without a find function.
Gump* BringUpPartyChatMacro(int32_t) { return OpenPartyChatGump(); }

void OpenCombatBookMacro(int32_t) { OpenGump(nullptr, kCombatBookGumpKind, nullptr, false, false); }
Gump* FindCombatBookMacro(int32_t) { return FindTopGumpOfKind(GumpKind::CombatAbilityBook); }

void OpenGuildMacro(int32_t) { RequestGuildGump(); }

// --- The services ui asks of the character windows.

class CharacterProperties final : public ObjectProperties {
public:
    void Show(uint32_t serial, int32_t atIcon, int32_t fromWorld) override { ShowItemProps(serial, atIcon, fromWorld); }
    void Hide() override { HideItemProps(); }
    // The leading :: reaches the free function. Without it the name would resolve to this method,
    // which would call itself without end.
    bool WantsPropertyList(const WorldObject* object) override { return ::WantsPropertyList(object); }
    Gump* CreateTooltip(const WString& text) override { return CreateTooltipGump(text); }
};

// Passes ui's calls on to the character functions, so ui depends on the interface alone. Methods
// that share a name with a free function need the :: to avoid calling themselves.
class CharacterWindowActions final : public CharacterActions {
public:
    bool IsPartyMember(uint32_t serial) override { return ::IsPartyMember(serial); }
    void RequestOwnPaperdoll() override { ::RequestOwnPaperdoll(); }
    void OpenTargetBar(Mobile* mobile) override { OpenTargetGump(mobile); }
    void CastSpell(int32_t spellId) override { SendCastSpell(spellId, 0, 0); }
    void UseWeaponAbility(bool primary) override { ::UseWeaponAbility(primary); }
    void EquipLastWeapon() override { SendEquipLastWeapon(); }
    int32_t SpellIdAt(int32_t position) override { return GetSpellIdAt(position); }
    const char* SpellName(int32_t spellId) override { return GetSpellName(spellId); }
    // The bar is drawn from gump art: without the data files (tools, some tests) there is none.
    Gump* CreateMenuBar() override
    {
        if (!IsMulFilePresent(kMulGumpIdx) || !IsMulFilePresent(kMulGumpArt))
            return nullptr;
        return new MenuBarGump();
    }
    Gump* OpenOptionsHuePicker() override
    {
        // The picker is attached at the top level, without a parent. Its swatches are painted
        // last, once the preview and pick fields hold their values.
        auto* picker = new HueGump(100, 100, 3);
        picker->m_itemPreview = 1;
        picker->m_previewGraphic = 4011;
        picker->m_optionRowPick = 1;
        AttachGump(picker, nullptr);
        PaintHueSwatches(picker);
        return picker;
    }
};

// Open paperdolls compose their images again when the messenger's stores change, as they always
// have; the messenger tells them through its observer.
class PaperdollMessengerRefresh final : public MessengerObserver {
public:
    void OnMessengerStoresChanged() override
    {
        // Visits top-level windows; GumpCast gives null for those that aren't paperdolls, and they
        // are passed over.
        for (Gump* g = GetTopGumpHead(); g != nullptr && IsValidObject(g); g = g->m_next)
            if (auto* paperdoll = GumpCast<PaperdollGump>(g))
                paperdoll->ComposeLater();
    }
};

// Registered by address, so these objects must outlive their use by ui. At namespace scope they
// last until the program ends.
CharacterProperties g_properties;
CharacterWindowActions g_actions;
PaperdollMessengerRefresh g_paperdollMessengerRefresh;

} // namespace

void RegisterCharacterWindows()
{
    // The kind given here is what OpenGump is later called with, so a kind must be registered
    // before a macro or a restored record asks for it.
    RegisterGumpKind(kStatusGumpKind, OpenStatusWindow);
    RegisterGumpKind(kPaperdollGumpKind, OpenPaperdollWindow);
    RegisterGumpKind(kStackGumpKind, OpenAmountWindow);
    RegisterGumpKind(kRadarGumpKind, OpenRadarWindow);
    RegisterGumpKind(kSmallRadarGumpKind, OpenRadarWindow);
    RegisterGumpKind(kCombatBookGumpKind, OpenCombatBookWindow);
    RegisterContainerWindowKinds();
    ObserveSpellStateInBooks();
    ObserveSpellStateInIcons();

    // The number is the record's length in bytes without its tag: x and y take four each and the
    // flag one, which makes 9. Skills add two sizes of two bytes, giving 13. Change it together
    // with the save and restore functions.
    RegisterDesktopTag(kTagPaperdoll, {GumpKind::Paperdoll, 9, SavePaperdoll, RestorePaperdoll});
    RegisterDesktopTag(kTagStatus, {GumpKind::Status, 9, SaveStatus, RestoreStatus});
    RegisterDesktopTag(kTagSkills, {GumpKind::Skill, 13, SaveSkills, RestoreSkills});
    RegisterDesktopTag(kTagFightingStyle, {GumpKind::FightingStyle, 9, SaveFightingStyle, RestoreFightingStyle});
    // Read but not written: it has no window kind and no save function, so old records load and
    // are saved again under kTagSpellIcon.
    RegisterDesktopTag(kTagOldSpellIcon, {GumpKind::None, 9, nullptr, RestoreSpellIcon});
    RegisterDesktopTag(kTagSpellIcon, {GumpKind::SpellIcon, 12, SaveSpellIcon, RestoreSpellIcon});
    RegisterDesktopTag(kTagSkillIcon, {GumpKind::SkillIcon, 9, SaveSkillIcon, RestoreSkillOrAbilityIcon});
    RegisterDesktopTag(kTagAbilityIcon, {GumpKind::AbilityIcon, 9, SaveAbilityIcon, RestoreSkillOrAbilityIcon});
    RegisterDesktopTag(kTagRadar, {GumpKind::Radar, 9, SaveRadar, RestoreRadar});
    // Containers and spellbooks have no restore function, because the desktop queues their records
    // itself. The pass given at the end sets them apart from the plain windows.
    RegisterDesktopTag(kTagContainer, {GumpKind::Container, 13, SaveContainer, nullptr, DesktopPass::CarriedHolder});
    RegisterDesktopTag(kTagSpellbook, {GumpKind::Spellbook, 14, SaveSpellbook, nullptr, DesktopPass::Carried});
    RegisterDesktopTag(kTagCombatBook,
                       {GumpKind::CombatAbilityBook, 10, SaveCombatBook, RestoreCombatBook, DesktopPass::FirstCarriedPass});
    RegisterDesktopTag(kTagItemProps,
                       {GumpKind::NewItemProp, 8, SaveItemProps, RestoreItemProps, DesktopPass::FirstCarriedPass});

    // The three functions open a window, find one that is open, and bring one up. A null marks a
    // step the window doesn't have; the guild window has only the first.
    RegisterMacroWindow(1, {OpenPaperdollMacro, FindPaperdollMacro, nullptr});
    RegisterMacroWindow(2, {OpenStatusMacro, FindStatusMacro, nullptr});
    RegisterMacroWindow(4, {OpenSkillsMacro, FindSkillsMacro, nullptr});
    // These numbers must be the ones SpellbookType knows; another would get type 0, which stands
    // for no spellbook.
    for (int32_t book : {5, 12, 13, 15, 16})
        RegisterMacroWindow(book, {OpenSpellbookMacro, FindSpellbookMacro, nullptr});
    RegisterMacroWindow(7, {OpenBackpackMacro, FindBackpackMacro, nullptr});
    RegisterMacroWindow(8, {OpenRadarMacro, FindRadarMacro, nullptr});
    RegisterMacroWindow(10, {OpenPartyMacro, FindPartyMacro, nullptr});
    RegisterMacroWindow(11, {OpenPartyChatMacro, nullptr, BringUpPartyChatMacro});
    RegisterMacroWindow(14, {OpenCombatBookMacro, FindCombatBookMacro, nullptr});
    RegisterMacroWindow(17, {OpenGuildMacro, nullptr, nullptr});

    SetObjectProperties(&g_properties);
    SetCharacterActions(&g_actions);
    AddMessengerObserver(&g_paperdollMessengerRefresh);
}
