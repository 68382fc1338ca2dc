// What the configuration changes in popup help: whether it shows, sticks and persists, its delay,
// font and colour.
#include "services/Help.h"

#include "core/ConfigKeys.h"
#include "core/ConfigObserver.h"

namespace {

// Carries popup-help options into the state the popup window code reads. A key applied from the
// configuration is read back through GetOption, while an option set directly arrives with its
// value.
class HelpConfigObserver final : public ConfigObserver {
public:
    void OnConfigKeyApplied(int32_t key, const std::string&) override
    {
        switch (key) {
        case ConfigKey::PopupHelpSticky: SetPopupHelpSticky(GetOption(BoolOpt::PopupHelpSticky)); break;
        case ConfigKey::PopupHelpEnabled:
            // Closes an open popup whether the option is on or off; ShowObjectText checks the
            // option itself for the next one.
            SetPopupHelpShown(false);
            // Records that the configuration gave this key, even as off, so CheckEnglishClient
            // won't replace it with the language-based default.
            SetPopupHelpFirstUse(true);
            break;
        case ConfigKey::PopupHelpPersistant:
            // Only off is carried over; on leaves the current state, which starts out true.
            if (!GetOption(BoolOpt::PopupHelpPersistant))
                SetPopupHelpPersistent(false);
            break;
        case ConfigKey::PopupHelpTextFont: SetPopupHelpFont(GetOption(FontOpt::PopupHelpTextFont)); break;
        case ConfigKey::PopupHelpPreDelay: SetPopupHelpDelay(GetOption(IntOpt::PopupHelpPreDelay)); break;
        case ConfigKey::PopupHelpTextColor: SetPopupHelpColor(GetOption(ColorOpt::PopupHelpTextColor)); break;
        default: break;
        }
    }
    void OnBoolOptionSet(BoolOpt option, bool value) override
    {
        if (option == BoolOpt::PopupHelpEnabled)
            SetPopupHelpShown(false);
        else if (option == BoolOpt::PopupHelpSticky)
            SetPopupHelpSticky(value);
        else if (option == BoolOpt::PopupHelpPersistant)
            SetPopupHelpPersistent(value);
    }
    void OnColorOptionSet(ColorOpt option, int32_t value) override
    {
        // An open popup keeps its colour, since the window reads it only when constructed.
        if (option == ColorOpt::PopupHelpTextColor)
            SetPopupHelpColor(value);
    }
    void OnIntOptionSet(IntOpt option, int32_t value) override
    {
        // The setter raises short delays, so 50 becomes 100.
        if (option == IntOpt::PopupHelpPreDelay)
            SetPopupHelpDelay(value);
    }
    void OnFontOptionSet(FontOpt option, int32_t value) override
    {
        if (option == FontOpt::PopupHelpTextFont)
            SetPopupHelpFont(value);
    }
};

} // namespace

void RegisterHelpConfigObserver()
{
    // Static, so the registered address outlives this call.
    static HelpConfigObserver observer;
    AddConfigObserver(&observer);
}
