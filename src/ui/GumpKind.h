// The kinds of gump: one value per gump class that anything asks about. A gump answers its kind
// through Gump::Kind; Gump::IsKind and GumpCast (ui/Gump.h) take a kind's derived kinds too, as
// the table below gives them. Classes nobody asks about keep their base's kind (None for a plain
// gump). New windows add their value here; the order means nothing and is never stored.
#pragma once

#include <cstdint>

enum class GumpKind : uint8_t {
    None, // a plain gump, or a class nobody asks about
    Generic,
    Map,
    GameAreaEdge,
    DebugText,
    Paperdoll,
    Party,
    ContextHelp,
    Bark,
    LocalizedBark, // a Bark too
    DamageNumbers,
    Drag,
    ChatWindow,
    GMChat,
    GMChatPart,
    MessengerWindow,
    MessengerList,
    Widget,
    Container,
    Text,
    Thumb,
    Stack,
    Shop,
    Bill,
    Button,
    Status,
    Target,
    Skill,
    Course,
    CharCreation,
    Options,
    ToggleControl,
    InputControl,
    UnicodeInputControl,
    Book,
    Spellbook,
    CombatAbilityBook,
    MacroCmd,
    MacroList,
    BulletinBoard,
    BbLine,
    BbMsg,
    FightingStyle,
    Missile,
    Sign,
    Hue,
    EditList,
    UnicodeEditList, // not an EditList: the two fields commit differently
    SpellIcon,
    SkillIcon,
    AbilityIcon,
    Waiting,
    Radar,
    Trade,
    Tooltip,
    Profile,
    Escalate,
    Pointer,
    SkillLockButton,
    HouseCustomization,
    NewItemProp,
    ItemPropertiesIcon,
    ListBoxControl,
    MahjongBoard,
    MahjongText,
    NameBar,
    AcctLogin,
    HuePalette, // the embedded hue palette (not a picker window)
    Tips,
    ObjectPicker,
    StringPicker,
    StringQuery,
    MahjongAmount,
    TownMap,
    WebPage, // a MessengerWindow too
    MessengerListPanel,
    MessengerAddressPanel,
    // The messenger's windows: each a MessengerWindow too (the message list is MessengerList).
    MessengerAddressBook,
    MessengerAddressPicker,
    MessengerEditor,
    MessengerRead,
    ChatDialog, // a Widget, as is the ChatWindow
};

// The kind a kind is derived from, or None.
constexpr GumpKind BaseGumpKind(GumpKind kind)
{
    switch (kind) {
    case GumpKind::LocalizedBark: return GumpKind::Bark;
    case GumpKind::WebPage: return GumpKind::MessengerWindow;
    case GumpKind::MessengerList:
    case GumpKind::MessengerAddressBook:
    case GumpKind::MessengerAddressPicker:
    case GumpKind::MessengerEditor:
    case GumpKind::MessengerRead: return GumpKind::MessengerWindow;
    case GumpKind::Spellbook:
    case GumpKind::CombatAbilityBook: return GumpKind::Book;
    case GumpKind::ChatWindow:
    case GumpKind::ChatDialog: return GumpKind::Widget;
    default: return GumpKind::None;
    }
}

// True when a gump of kind `kind` counts as `wanted` (the kind itself or one it derives from).
constexpr bool IsGumpKindOf(GumpKind kind, GumpKind wanted)
{
    for (;;) {
        if (kind == wanted)
            return true;
        if (kind == GumpKind::None)
            return false;
        kind = BaseGumpKind(kind);
    }
}
