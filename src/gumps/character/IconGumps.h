// Free-standing icons pulled out of the spellbooks, the combat ability book and the skills window:
// a spell, a skill or a weapon ability as a small top-level picture that the player drags around,
// closes with a right click and activates with a double click.
//
// IconGump is the shared base (the dice, the mahjong pieces and the item-properties icon reuse
// its click and drag protocol): a press brings the icon to the front and starts a click; a drag
// while the button is down moves it; a second press within the double-click time and its release
// run Activate; a press held past the double-click time (seen by the per-frame tick, which only
// the gump under the cursor gets) never activates. The icon's one image is drawn with colour 0
// transparent; an icon has no owner and no children, and the close-all routines leave it alone.
// The caller attaches a new icon at the top level. Main thread only.
#pragma once

#include "ui/Gump.h"
#include "ui/WindowPress.h"

#include <cstdint>

class IconGump : public Gump {
public:
    // Screen coordinates of the top-left corner.
    IconGump(int32_t x, int32_t y);

    void Draw(const ScreenRect& clip) override { DrawImageOnly(clip); }
    bool HitTest(int32_t x, int32_t y) override { return HitTestBounds(x, y); }
    void OnLeftButtonDown(int32_t x, int32_t y) override;
    void OnLeftButtonUp(int32_t x, int32_t y) override;
    void OnMouseTick() override;
    void OnMouseDrag(int32_t x, int32_t y) override;
    // Releases the mouse capture and deletes the icon.
    void OnRightButtonUp(int32_t x, int32_t y) override;
    bool HasTransparency() override { return true; }
    bool IsClosable() override { return false; }

    // The double click's action.
    virtual void Activate(int32_t x, int32_t y) {}
    // The window the icon came out of still holds the press: the icon follows the cursor until
    // the release (button down, pressed at the middle of its image, the mouse capture taken).
    void FollowCursor();

    WindowPress m_press;
};

// A spell: a double click casts it (remembered as the last spell).
class SpellIconGump : public IconGump {
public:
    SpellIconGump(int32_t x, int32_t y, int32_t spell);
    static constexpr GumpKind kKind = GumpKind::SpellIcon;
    GumpKind Kind() const override { return kKind; }
    void Activate(int32_t x, int32_t y) override;
    // Draws the spell's art again: through hue 33 while the spell is toggled on.
    void Redraw();

    int32_t m_spell = 0;
};

// A skill (0-53): a double click uses it (text command 0x24) and remembers it as the last skill.
// The picture is a framed box twice as wide as gump art 2241 with the skill's name in it.
class SkillIconGump : public IconGump {
public:
    SkillIconGump(int32_t x, int32_t y, int32_t skill);
    static constexpr GumpKind kKind = GumpKind::SkillIcon;
    GumpKind Kind() const override { return kKind; }
    void Activate(int32_t x, int32_t y) override;

    int32_t m_skill = 0;
};

// The primary (1) or secondary (2) ability of the weapon in hand: a double click selects it.
class AbilityIconGump : public IconGump {
public:
    AbilityIconGump(int32_t x, int32_t y, int32_t which);
    static constexpr GumpKind kKind = GumpKind::AbilityIcon;
    GumpKind Kind() const override { return kKind; }
    void Activate(int32_t x, int32_t y) override;
    // Draws the current ability's icon over the image: through hue 33 while it is the selected
    // ability. The weapon, the selection and the server's clearing call it.
    void Refresh();

    int32_t m_which = 1;
};

// Start-up: the spell and ability icons redraw on a change of the spell state.
void ObserveSpellStateInIcons();
