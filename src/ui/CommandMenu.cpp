/*
 * Lays out a popup list of commands as one pre-drawn image and turns clicks and keys into row
 * choices. Build measures and paints the current level; a click or key finds a row and passes it
 * to ChooseRow, which either swaps in the submenu and rebuilds, or deletes the menu and then runs
 * the callback. g_open points at the menu opened last and is cleared by its destructor.
 */
#include "ui/CommandMenu.h"

#include "core/Memory.h"
#include "graphics/BackBuffer.h"
#include "graphics/ColorTables.h"
#include "graphics/ScreenRect.h"
#include "graphics/SurfacePrimitives.h"
#include "graphics/TextStyle.h"
#include "graphics/UnicodeFonts.h"
#include "ui/GumpManager.h"

#include <algorithm>

namespace {

constexpr int32_t kRowHeight = 18;
constexpr int32_t kSeparatorHeight = 7;
constexpr uint16_t kBackground = 0x1084, kText = 0x7FFF, kRule = 0x4210, kGreyed = 0x3DEF;

CommandMenuGump* g_open = nullptr;

std::u16string Label(const CommandMenuItem& item)
{
    std::u16string out;
    // Drops the markers and widens each byte unsigned, so 0xE9 becomes U+00E9 and not a
    // sign-extended value.
    for (char c : item.text)
        if (c != '&')
            out.push_back(static_cast<unsigned char>(c));
    if (!item.submenu.empty())
        out += u" >";
    return out;
}

// Takes the character after the first '&' in upper case, so "&find" gives 'F'. 0 means no key,
// which OnKeyDown refuses to match.
char16_t KeyLetter(const CommandMenuItem& item)
{
    size_t at = item.text.find('&');
    if (at == std::string::npos || at + 1 >= item.text.size())
        return 0;
    char c = item.text[at + 1];
    return static_cast<char16_t>(c >= 'a' && c <= 'z' ? c - 32 : c);
}

int32_t RowHeight(const CommandMenuItem& item) { return item.separator ? kSeparatorHeight : kRowHeight; }

uint16_t Screen(uint16_t c) { return IsUse565() ? Convert555To565(c) : c; }

// Searches depth first and leaves in path one row index per level: for a command second in the
// submenu of row 1, path is {1, 1}. A greyed row hides its whole submenu, a row with a submenu
// never matches by its own id, and the first of duplicate ids wins.
bool FindPath(const std::vector<CommandMenuItem>& items, int32_t id, std::vector<size_t>& path)
{
    for (size_t i = 0; i < items.size(); ++i) {
        if (items[i].separator || items[i].greyed)
            continue;
        path.push_back(i);
        if (items[i].submenu.empty() ? items[i].id == id : FindPath(items[i].submenu, id, path))
            return true;
        path.pop_back();
    }
    return false;
}

} // namespace

CommandMenuGump::CommandMenuGump(std::vector<CommandMenuItem> items, int32_t x, int32_t y,
                                 CommandMenuCallback callback, void* context)
    : m_items(std::move(items)), m_callback(callback), m_context(context)
{
    m_debugName = "command menu";
    m_x = x;
    m_y = y;
    Build();
}

CommandMenuGump::~CommandMenuGump()
{
    if (g_open == this)
        g_open = nullptr;
    ReleaseModalGump(this);
}

void CommandMenuGump::Build()
{
    SetTextStyle(0);
    // The 4 is a 2-pixel margin above and below the rows: two commands and a separator give 4 + 18
    // + 18 + 7 = 47.
    int32_t width = 40, height = 4;
    for (const CommandMenuItem& item : m_items) {
        height += RowHeight(item);
        if (!item.separator)
            width = std::max(width, GetUnicodeTextWidth(Label(item).c_str()) + 16);
    }
    RestoreTextStyle();
    m_width = m_stride = std::min(width, 600);
    m_height = std::min(height, 470);
    uint16_t* pixels = GumpBlockPixels(EnsureImageBlock(0, m_width, m_height));
    FillPixels(pixels, static_cast<size_t>(m_width) * m_height, Screen(kBackground));
    ScreenRect clip{0, 0, m_width, m_height};
    int32_t y = 2;
    SetTextStyle(0);
    for (const CommandMenuItem& item : m_items) {
        if (item.separator) {
            // The height is capped at 470, so a rule below the cap must be skipped here; text is
            // held in by clip.
            for (int32_t x = 4; x < m_width - 4 && y + 3 < m_height; ++x)
                pixels[static_cast<size_t>(y + 3) * m_width + x] = Screen(kRule);
        } else {
            std::u16string label = Label(item);
            DrawUnicodeText(pixels, m_width, label.c_str(), 8, y, Screen(item.greyed ? kGreyed : kText), clip);
        }
        y += RowHeight(item);
    }
    RestoreTextStyle();
    // Kept on the screen.
    m_x = std::clamp(m_x, 0, std::max(BackBuffer.width - m_width, 0));
    m_y = std::clamp(m_y, 0, std::max(BackBuffer.height - m_height, 0));
}

void CommandMenuGump::ChooseRow(size_t row)
{
    if (row >= m_items.size() || m_items[row].separator || m_items[row].greyed)
        return;
    if (!m_items[row].submenu.empty()) {
        // The submenu lives inside m_items, so it is copied out before the list that owns it is
        // replaced.
        std::vector<CommandMenuItem> next = m_items[row].submenu;
        m_items = std::move(next);
        Build();
        return;
    }
    // Copied to locals because the members die with the menu. Deleting first lets the callback
    // open another menu.
    int32_t id = m_items[row].id;
    CommandMenuCallback callback = m_callback;
    void* context = m_context;
    delete this;
    if (callback != nullptr)
        callback(id, context);
}

void CommandMenuGump::OnLeftButtonUp(int32_t, int32_t y)
{
    // Starts at Build's top margin, so a first command row covers y 2 to 19.
    int32_t top = 2;
    for (size_t i = 0; i < m_items.size(); ++i) {
        int32_t h = RowHeight(m_items[i]);
        if (y >= top && y < top + h) {
            ChooseRow(i);
            return;
        }
        top += h;
    }
}

void CommandMenuGump::OnRightButtonUp(int32_t, int32_t) { delete this; }
void CommandMenuGump::OnEscapeKey() { delete this; }

void CommandMenuGump::OnKeyDown(int32_t key)
{
    if (key == 27) {
        delete this;
        return;
    }
    char16_t letter = static_cast<char16_t>(key >= 'a' && key <= 'z' ? key - 32 : key);
    for (size_t i = 0; i < m_items.size(); ++i)
        if (!m_items[i].separator && KeyLetter(m_items[i]) == letter && letter != 0) {
            ChooseRow(i);
            return;
        }
}

CommandMenuGump* OpenCommandMenu(std::vector<CommandMenuItem> items, int32_t x, int32_t y,
                                 CommandMenuCallback callback, void* context)
{
    if (g_open != nullptr && IsValidObject(g_open))
        delete g_open;
    auto* menu = new CommandMenuGump(std::move(items), x, y, callback, context);
    AttachGump(menu, nullptr);
    SetModalGump(menu);
    SetFocusGump(menu);
    g_open = menu;
    return menu;
}

CommandMenuGump* GetOpenCommandMenu() { return g_open != nullptr && IsValidObject(g_open) ? g_open : nullptr; }

bool ChooseCommandMenuItem(int32_t id)
{
    CommandMenuGump* menu = GetOpenCommandMenu();
    std::vector<size_t> path;
    if (menu == nullptr || !FindPath(menu->CurrentItems(), id, path))
        return false;
    // Each submenu choice replaces the current level, so the next index in path applies to the new
    // rows.
    for (size_t row : path)
        menu->ChooseRow(row); // the last choice deletes the menu
    return true;
}
