/*
 * Shows a box through the platform backend and can then end the process; the UTF-16 form converts
 * its text and shares that path.
 */
#include "core/MessageBox.h"

#include "core/ExitHandlers.h"
#include "core/Utf16.h"
#include "platform/Platform.h"

#include <cstdlib>
#include <string>

void ShowMessageBox(const char* text, const char* caption, bool endProcess)
{
    platform::GetBackend().ShowMessageBox(text != nullptr ? text : "", caption != nullptr ? caption : "",
                                          platform::MessageBoxIcon::None);
    if (endProcess) {
        // Runs ahead of std::exit, which destroys static objects.
        RunExitHandlers();
        std::exit(1);
    }
}

void ShowMessageBoxW(const char16_t* text, const char* caption, bool endProcess)
{
    std::string utf8 = Utf16ToUtf8(text != nullptr ? std::u16string_view(text) : std::u16string_view());
    ShowMessageBox(utf8.c_str(), caption, endProcess);
}
