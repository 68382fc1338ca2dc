// What the configuration changes in the item-property display and the tooltips.
#include "gumps/character/CharacterGumps.h"

#include "core/ConfigKeys.h"
#include "core/ConfigObserver.h"

namespace {

void ApplyItemPropsMode(const std::string& text)
{
    // A negative mode means the text names none, and the present mode is then left alone.
    if (int32_t mode = ItemPropsModeFromText(text); mode >= 0)
        SetItemPropsMode(mode, 0);
}

// Takes a new value from either route, a configuration key or a typed option, and brings both to
// the same setters, so the result does not depend on the route.
class CharacterGumpConfigObserver final : public ConfigObserver {
public:
    void OnConfigKeyApplied(int32_t key, const std::string& value) override
    {
        if (key == ConfigKey::ToolTipFont)
            SetToolTipFont(GetOption(FontOpt::ToolTipFont)); // the row holds the font limited to 0..2
        else if (key == ConfigKey::ItemPropsMode)
            ApplyItemPropsMode(value);
    }
    void OnFontOptionSet(FontOpt option, int32_t value) override
    {
        if (option == FontOpt::ToolTipFont)
            SetToolTipFont(value);
    }
    void OnStringOptionSet(StringOpt option, const std::string& value, const std::string&) override
    {
        if (option == StringOpt::ItemPropsMode)
            ApplyItemPropsMode(value);
    }
};

} // namespace

void RegisterCharacterGumpConfigObserver()
{
    // Static because AddConfigObserver is handed its address, which must stay good after this
    // function returns.
    static CharacterGumpConfigObserver observer;
    AddConfigObserver(&observer);
}
