/*
 * Paints each icon into image block 0 and turns a double click on it into a cast, a skill use or
 * an ability choice. The base class passes presses, ticks and releases to m_press, and its release
 * handler calls the virtual Activate of the icon type. A skill icon is painted once, in its
 * constructor, while spell and ability icons are painted over the same image again when the spell
 * state changes. Those repaints come from an observer that walks the top-level gump list, so they
 * depend on ObserveSpellStateInIcons having registered it.
 */
#include "gumps/character/IconGumps.h"

#include "gumps/character/CharacterGumps.h"
#include "gumps/character/Spells.h"

#include "core/Memory.h"
#include "core/Utf16.h"
#include "graphics/GumpArt.h"
#include "graphics/GumpComposition.h"
#include "graphics/Spans.h"
#include "graphics/SurfacePrimitives.h"
#include "graphics/TextStyle.h"
#include "graphics/UnicodeFonts.h"
#include "net/GameConnection.h"
#include "net/PacketBuilders.h"
#include "platform/Platform.h"
#include "ui/GumpManager.h"
#include "ui/Macros.h"
#include "ui/MouseInput.h"

#include <string>

namespace {

constexpr int32_t kToggledHue = 33;
constexpr int32_t kSkillBoxArt = 2241;
constexpr int32_t kSkillFrameArt = 9400;
constexpr uint16_t kSkillNameColour = 0x7FFF;
constexpr uint8_t kUseSkillCommand = 0x24;

// Adding 7 and clearing the low three bits gives 48 for 44 and leaves 48 as it is.
int32_t RoundUpTo8(int32_t n) { return (n + 7) & ~7; }

// A cleared image of w x h (the stride raised to the next multiple of 8 where asked).
void MakeImage(Gump* gump, int32_t w, int32_t h, bool roundWidth)
{
    // The gump's width grows along with the stride, so the two stay equal; art 44 pixels wide gets
    // a 48-pixel image whose last four columns it does not reach.
    gump->m_width = roundWidth ? RoundUpTo8(w) : w;
    gump->m_height = h;
    gump->m_stride = gump->m_width;
    gump->EnsureImageBlock(0, gump->m_width, gump->m_height);
}

// The art over the image at (0, 0): hue 33 on its non-zero pixels when highlighted.
void DrawArtInto(Gump* gump, int32_t art, bool highlighted)
{
    uint16_t* block = gump->ImageBlock(0);
    if (block == nullptr)
        return;
    // The hue goes to the span routine through this global, so it has to be set before DrawGump
    // runs.
    if (highlighted)
        CurrentHue = kToggledHue;
    DrawGump(highlighted ? SpanHueOpaque : SpanCopyOpaque, art, 0, 0, GumpBlockPixels(block), gump->m_stride,
             gump->m_height);
}

} // namespace

IconGump::IconGump(int32_t x, int32_t y)
{
    m_x = m_restoredX = x;
    m_y = m_restoredY = y;
}

void IconGump::OnLeftButtonDown(int32_t x, int32_t y)
{
    BringToFront(0);
    m_pressX = x;
    m_pressY = y;
    m_press.Press();
}

void IconGump::OnMouseDrag(int32_t x, int32_t y)
{
    // Coordinates are relative to the icon, so the press point stays fixed during the drag:
    // pressed at (10, 10) with the pointer now at (14, 9), the icon moves by (4, -1) and is under
    // the same point again.
    if (m_press.held != 0)
        MoveGumpBy(this, x - m_pressX, y - m_pressY, 1, nullptr, 1);
}

void IconGump::OnMouseTick()
{
    m_press.Tick();
}

void IconGump::OnLeftButtonUp(int32_t x, int32_t y)
{
    // The capture is let go first, because after Activate this icon may no longer exist.
    SetCaptureGump(nullptr);
    // The action may close windows, this icon among them: it runs last.
    if (m_press.Release() == PressEnd::DoubleClick)
        Activate(x, y);
}

void IconGump::OnRightButtonUp(int32_t, int32_t)
{
    // The capture must not outlive the icon, and no member may be touched after the delete.
    SetCaptureGump(nullptr);
    delete this;
}

void IconGump::FollowCursor()
{
    // This icon got no button-down of its own; OnMouseDrag tests only this flag, so setting it is
    // enough to make the icon move.
    m_press.held = 1;
    m_pressX = m_width / 2;
    m_pressY = m_height / 2;
    SetCaptureGump(this);
}

// --- Spell icons

SpellIconGump::SpellIconGump(int32_t x, int32_t y, int32_t spell) : IconGump(x, y), m_spell(spell)
{
    m_debugName = "spellicon gump";
    m_artId = GetSpellIconGumpArt(spell);
    if (int32_t number = GetSpellNameNumber(spell); number != 0)
        m_tooltipTextId = number;
    int32_t w = 0, h = 0;
    GetGumpSize(m_artId, &w, &h);
    MakeImage(this, w, h, true);
    Redraw();
}

// Both forms draw the same art over the same non-zero pixels, so switching the hue on or off needs
// no clearing first.
void SpellIconGump::Redraw() { DrawArtInto(this, GetSpellIconGumpArt(m_spell), IsSpellToggled(m_spell)); }

void SpellIconGump::Activate(int32_t, int32_t) { SendCastSpell(m_spell, 0, 1); }

// --- Skill icons

SkillIconGump::SkillIconGump(int32_t x, int32_t y, int32_t skill) : IconGump(x, y), m_skill(skill)
{
    m_debugName = "skillicon gump";
    int32_t w = 0, h = 0;
    GetGumpSize(kSkillBoxArt, &w, &h);
    MakeImage(this, 2 * w, h, false);
    uint16_t* block = ImageBlock(0);
    // A failed image or an empty size leaves the icon without a picture, before the sizes are
    // narrowed to 16 bits.
    if (block == nullptr || m_width <= 0 || m_height <= 0)
        return;
    PixelBlock composed(static_cast<uint16_t>(m_width), static_cast<uint16_t>(m_height));
    DrawGumpFrame(kSkillFrameArt, composed, true);
    // An id outside the skill table still gets its frame, only without a name.
    if (skill >= 0 && skill < SkillNameTable.count) {
        const std::u16string name = WidenBytes(SkillNameTable.entries[skill].name);
        // The Unicode font is a shared setting, so it is put back after the name is drawn.
        const int32_t saved = GetUnicodeFont();
        SetUnicodeFont(1);
        const ScreenRect clip{2, 4, m_width - 4, m_height - 6};
        DrawUnicodeTextWrapped(composed.pixels.data(), m_width - 4, composed.width, name.c_str(), 2, 4,
                               kSkillNameColour, clip, true);
        SetUnicodeFont(saved);
    }
    CopyPixelRows(composed.height, composed.width, GumpBlockPixels(block), composed.pixels.data(), m_stride,
                  composed.width);
}

void SkillIconGump::Activate(int32_t, int32_t)
{
    // The skill number is sent as text: skill 21 gives "21 0".
    SendPacket(BuildTextCommand(kUseSkillCommand, std::to_string(m_skill) + " 0"));
    SetLastSkill(m_skill);
}

// --- Ability icons

AbilityIconGump::AbilityIconGump(int32_t x, int32_t y, int32_t which) : IconGump(x, y), m_which(which)
{
    m_debugName = "abilityicon gump";
    int32_t w = 0, h = 0;
    // The image size comes from the icon of ability 1 whichever ability is shown, and Refresh
    // draws into it without resizing.
    GetGumpSize(GetAbilityIconGump(1), &w, &h);
    MakeImage(this, w, h, true);
    Refresh();
}

void AbilityIconGump::Refresh()
{
    const int32_t ability = m_which == 1 ? GetPrimaryAbility() : GetSecondaryAbility();
    m_artId = m_which == 1 ? GetPrimaryAbilityIcon() : GetSecondaryAbilityIcon();
    m_tooltipTextId = GetAbilityNameNumber(ability);
    DrawArtInto(this, m_artId, ability == GetSelectedAbility());
}

void AbilityIconGump::Activate(int32_t, int32_t)
{
    // The ability is looked up at the click, so the icon stands for a slot and follows a change of
    // weapon.
    SelectAbility(m_which == 1 ? GetPrimaryAbility() : GetSecondaryAbility());
}

// --- The icons the desktop restores.

Gump* OpenIconGump(IconKind kind, int32_t id, int32_t x, int32_t y)
{
    Gump* icon = nullptr;
    switch (kind) {
    case IconKind::Spell: icon = new SpellIconGump(x, y, id); break;
    case IconKind::Skill: icon = new SkillIconGump(x, y, id); break;
    // An id other than 2 becomes 1, so m_which holds only 1 or 2 here.
    case IconKind::Ability: icon = new AbilityIconGump(x, y, id == 2 ? 2 : 1); break;
    }
    AttachGump(icon, nullptr, 1);
    return icon;
}

int32_t GetIconGumpId(Gump* icon)
{
    // Any window of an icon kind may come here (a desktop saver): ask its type, not its kind.
    if (auto* spell = dynamic_cast<SpellIconGump*>(icon))
        return spell->m_spell;
    if (auto* skill = dynamic_cast<SkillIconGump*>(icon))
        return skill->m_skill;
    if (auto* ability = dynamic_cast<AbilityIconGump*>(icon))
        return ability->m_which;
    return 0;
}

namespace {

// A toggled spell's icons and the ability icons follow the spell state.
class IconSpellState final : public SpellStateObserver {
public:
    void OnSpellToggled(int32_t spell) override
    {
        // The walk goes on after a match, since one spell may have several icons open.
        for (Gump* g = GetTopGumpHead(); g != nullptr && IsValidObject(g); g = g->m_next)
            if (auto* icon = GumpCast<SpellIconGump>(g); icon != nullptr && icon->m_spell == spell)
                icon->Redraw();
    }
    void OnAbilitiesChanged() override
    {
        for (Gump* g = GetTopGumpHead(); g != nullptr && IsValidObject(g); g = g->m_next)
            if (auto* icon = GumpCast<AbilityIconGump>(g))
                icon->Refresh();
    }
};

// The observer is registered by address, so it lives at namespace scope.
IconSpellState g_iconSpellState;

} // namespace

void ObserveSpellStateInIcons() { AddSpellStateObserver(&g_iconSpellState); }
