// The help services: the topic index and the context-help window that F1 opens.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

class Gump;

void LoadHelpIndex();
// Opens a help topic in the context-help window (force: even while help is switched off).
void OpenHelpTopic(int32_t topic, bool force);
// A "?" link of a help page (related topics, the index) for the open context-help window.
void PassContextHelpLink(std::u16string_view target);
// Start-up, before the configuration is read: popup help follows its options
// (core/ConfigObserver.h).
void RegisterHelpConfigObserver();
// Writes the current help page (the newest of the help history, or the default page).
void ShowCurrentHelpPage(std::u16string& text);
// The open context-help window, or null.
Gump* GetContextHelpGump();
// Creates the context-help window showing the text in its page view; null when none can open.
Gump* OpenContextHelpGump(const std::u16string& text);
// Frees the entries of the web page window's history and sets its position to -1.
void FreeWebPageHistory();

// The popup help's state and font, from the options.
void SetPopupHelpShown(bool shown);
void SetPopupHelpFirstUse(bool firstUse);
void SetPopupHelpSticky(bool sticky);
void SetPopupHelpPersistent(bool persistent);
void SetPopupHelpDelay(int32_t delay);
void SetPopupHelpFont(int32_t font);
void SetPopupHelpColor(int32_t colour);
