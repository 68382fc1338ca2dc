// The help services: the topic index and the context-help window that F1 opens.
#pragma once

#include "ui/Gump.h"

#include <cstdint>
#include <deque>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class Gump;
class TextButtonGump;

void LoadHelpIndex();
// Reads an index file at a path (tests and fuzzing); false when it cannot be opened.
// tests only: a test sets up the state directly.
bool LoadHelpIndexFile(const char* path);
// Opens a help topic in the context-help window; without force and without an open window the
// menu bar's help button blinks instead. Topic 0 does nothing.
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

// The popup help's state and font, from the options.
void SetPopupHelpShown(bool shown);
void SetPopupHelpFirstUse(bool firstUse);
void SetPopupHelpSticky(bool sticky);
void SetPopupHelpPersistent(bool persistent);
void SetPopupHelpDelay(int32_t delay);
void SetPopupHelpFont(int32_t font);
void SetPopupHelpColor(int32_t colour);

// --- Help index, pages and history
// "helpindx.dat" lists topics by localized message numbers (title, keywords, text) with their
// related topics; pages are HTML built on demand from the index, a topic, its related topics,
// the recently seen topics and search results. The recent topics keep at most 16 ids and the
// history at most 31 pages, newest first.

enum class HelpPageKind : int32_t { Index = 0, Topic = 1, Related = 2, Search = 3 };
struct HelpPageRecord {
    HelpPageKind kind = HelpPageKind::Index;
    int32_t topic = 0;
    std::u16string text; // the search text
};
struct HelpTopic {
    int32_t title = 0, keyword = 0, text = 0;
    bool listed = true;
    std::vector<int32_t> related;
};

// Start-up: reads the index and starts the history with the index page.
void InitHelp();
// Records a page: a topic page also becomes the newest recent topic. Builds nothing.
void OpenHelpPage(const HelpPageRecord& record);
// Drops the newest page (while two or more are kept) and writes the new newest; else the index.
void HelpBack(std::u16string& text);
void BuildHelpPage(const HelpPageRecord& record, std::u16string& text);
void BuildTopicPage(int32_t topic, std::u16string& text);
void BuildRelatedTopicsPage(int32_t topic, std::u16string& text);
void BuildHelpIndexPage(std::u16string& text);
void BuildRecentTopicsPage(std::u16string& text);
void BuildSearchResultsPage(std::u16string& text);
// Fills the search results with the topics whose title, keywords or text hold a word of the
// text; returns how many it found.
int32_t SearchHelp(std::u16string_view text);
// 0xBF 0x17 (the fields after the sub-command): kind 1 opens a topic, 2 stops the help button's
// blinking, 3 places the help window on a 3 x 3 grid, 4 locks its dragging, 5 its right-click close.
void HandleHelpRequest(std::span<const uint8_t> body);
// Stops the blinking of the menu bar's help button.
void ClearHelpWaiting();
// The menu bar's help button (null when the bar goes); it blinks while a topic waits.
void SetHelpButton(TextButtonGump* button);
// Start-up: the handler of 0xBF 0x17.
void RegisterHelpHandlers();

// tests only: tests reach this step alone; the program reaches it inside a larger one or through a sibling.
const std::map<int32_t, HelpTopic>& HelpTopics();
// tests only: lets a test read what the program keeps.
const std::deque<int32_t>& RecentHelpTopics();
// tests only: tests reach this step alone; the program reaches it inside a larger one or through a sibling.
const std::deque<HelpPageRecord>& HelpHistory();
// tests only: tests reach this step alone; the program reaches it inside a larger one or through a sibling.
const std::vector<int32_t>& HelpSearchResults();
// Forgets the index, the recent topics, the history and the results; deletes the window (tests).
// tests only: a test puts the state in place that the program reaches on its own.
void ResetHelpForTesting();

// The one help window: a 400 x 300 frame with the page view and the Back, Index, Recent and
// Search buttons.
class HtmlGump;
class UnicodeInputControl;
class ContextHelpGump final : public Gump {
public:
    ContextHelpGump();
    ~ContextHelpGump() override;

    static constexpr GumpKind kKind = GumpKind::ContextHelp;
    GumpKind Kind() const override { return kKind; }
    bool ScreenClampSize(int32_t& width, int32_t& height) const override
    {
        width = 400, height = 300;
        return true;
    }
    void Draw(const ScreenRect& clip) override;
    bool HitTest(int32_t x, int32_t y) override { return HitTestBounds(x, y); }
    void OnLeftButtonDown(int32_t x, int32_t y) override;
    void OnLeftButtonUp(int32_t x, int32_t y) override;
    void OnRightButtonUp(int32_t x, int32_t y) override;
    void OnMouseDrag(int32_t x, int32_t y) override;
    void OnEnterKey() override { OnButton(3); }
    void OnButton(int32_t id) override;

    // Shows a page: plain text colour, blue links, scrolled to the top.
    void ShowText(std::u16string_view page);
    // A "?RelatedTopics", "?Index" or "?N" link of the shown page.
    void OnLink(std::u16string_view target);

    HtmlGump* view = nullptr;
    bool movable = true;
    bool noRightClose = false;
    int32_t dragging = 0;
    int32_t searchX = 0, searchY = 0;
    TextButtonGump* buttons[4] = {};
    UnicodeInputControl* searchEntry = nullptr;
};
