// An in-game command menu in place of a system popup menu: rows of commands, separators and
// submenus ("&" marks the letter that chooses a row by key). Choosing a submenu row shows that
// submenu in its place; choosing a command closes the menu and hands the command's id to the
// callback; a greyed row cannot be chosen. Escape or a right click closes it without a choice. One is open at a time; it is the
// modal gump while it lives. Main thread only.
#pragma once

#include "ui/Gump.h"

#include <cstdint>
#include <string>
#include <vector>

struct CommandMenuItem {
    CommandMenuItem(std::string label, int32_t command, std::vector<CommandMenuItem> items = {}, bool rule = false)
        : text(std::move(label)), id(command), submenu(std::move(items)), separator(rule)
    {
    }
    std::string text;   // "&Find Player"
    int32_t id = 0;     // the command given to the callback
    std::vector<CommandMenuItem> submenu = {};
    bool separator = false;
    // Drawn in grey and never chosen (by the mouse, a key or ChooseCommandMenuItem).
    bool greyed = false;
};
inline CommandMenuItem MenuSeparator() { return CommandMenuItem("", 0, {}, true); }

using CommandMenuCallback = void (*)(int32_t id, void* context);

class CommandMenuGump : public Gump {
public:
    CommandMenuGump(std::vector<CommandMenuItem> items, int32_t x, int32_t y, CommandMenuCallback callback,
                    void* context);
    ~CommandMenuGump() override;

    bool HitTest(int32_t x, int32_t y) override { return HitTestBounds(x, y); }
    void OnLeftButtonUp(int32_t x, int32_t y) override;
    void OnRightButtonUp(int32_t x, int32_t y) override;
    void OnKeyDown(int32_t key) override;
    void OnEscapeKey() override;
    bool IsClosable() override { return true; }

    // Chooses the row (of the current level): a submenu opens, a command closes the menu and
    // runs the callback. The menu may be deleted when it returns.
    void ChooseRow(size_t row);
    const std::vector<CommandMenuItem>& CurrentItems() const { return m_items; }

private:
    void Build();

    std::vector<CommandMenuItem> m_items;
    CommandMenuCallback m_callback = nullptr;
    void* m_context = nullptr;
};

// Opens a menu at the screen point (kept on the screen), closing any open one.
CommandMenuGump* OpenCommandMenu(std::vector<CommandMenuItem> items, int32_t x, int32_t y,
                                 CommandMenuCallback callback, void* context);
CommandMenuGump* GetOpenCommandMenu();
// Chooses the command with the id, opening the submenus on the way (a script's or a test's
// choice); false when the open menu has none.
// tests only: tests reach this step alone; the program reaches it inside a larger one or through a sibling.
bool ChooseCommandMenuItem(int32_t id);
