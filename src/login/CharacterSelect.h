// Character selection: the LoginGump with up to six names, the character-password prompt
// (PlayCharGump) and the delete confirmation (DeleteCharGump), with the two packets that belong
// to the screen (0x85 refused deletion, 0x86 the list after a deletion).
//
// Rows 0 to count - 1 hold names and are visible; the rest are hidden, empty and keyed -1. The
// New button is hidden exactly while the rows are full (GetCharacterSlotCount). Each screen
// exists at most once (Login().loginGump). Main thread only.
#pragma once

#include "ui/Gump.h"
#include "core/Session.h"

#include <array>
#include <cstdint>
#include <string>

class ButtonGump;
class StyledInputControlGump;
class InputControlGump;
class ToggleControlGump;

class LoginGump : public Gump {
public:
    LoginGump();
    ~LoginGump() override;

    bool HitTest(int32_t x, int32_t y) override { return HitTestBounds(x, y); }
    void OnLeftButtonUp(int32_t x, int32_t y) override { ReleaseCaptureOnUp(x, y); }
    void OnRightButtonUp(int32_t x, int32_t y) override { ReleaseCaptureOnUp(x, y); }
    void OnMouseOver(int32_t x, int32_t y) override;
    void OnKeyDown(int32_t key) override;
    void OnEnterKey() override { PlayCharacter(this); }
    void OnEscapeKey() override;
    void OnChildSelected(Gump* child) override;
    void OnChildActivated(Gump* child) override;
    bool IsInGameArea() override { return true; }
    bool IsClosable() override { return false; }
    void Update() override;

    void AddCharacterName(const std::string& name, int32_t key);
    void RemoveCharacterName(int32_t key);
    int32_t RowCount() const { return rowCount; }
    // Selects the DefaultChar row (or the first) and plays it (automatic login).
    void PlayDefaultCharacter();
    // Moves the selection to the first row when the selected one names no character.
    void SelectFirstUnlessNamed();
    // Moves the selection up one row (not above the first).
    void SelectPreviousRow() { SelectRow(selectedRow > 0 ? selectedRow - 1 : 0); }

    // Button callbacks (called with the LoginGump).
    static void PlayCharacter(Gump* gump);
    static void NewCharacter(Gump* gump);
    static void AskDeleteCharacter(Gump* gump);

    int32_t selectedRow = 0;
    std::array<int32_t, 6> rowKeys{-1, -1, -1, -1, -1, -1};
    std::array<StyledInputControlGump*, 6> rows{};
    ButtonGump* playButton = nullptr;
    ButtonGump* backButton = nullptr;
    ButtonGump* newButton = nullptr;
    int32_t rowCount = 0;
    // While the settings are kept on the server: whether the server sends the downloaded settings
    // back at once; a double click on a character takes its state into that flag.
    ToggleControlGump* resendCheckBox = nullptr;

private:
    void SelectRow(int32_t row);
    // Tells the login state the named rows (GetCharacterCount) after a row came or went.
    void CountRows();
    // The text of row i ("" when hidden).
    std::string RowName(int32_t row) const;
    friend void LoginWithSelectedCharacter(Gump* gump);
    friend void DeleteCharacter(Gump* gump);
};

// The character list's resend check box, or null (no list, or settings kept here).
// tests only: tests find the box to press it; the list uses its own member.
ToggleControlGump* ResendCheckBox();

// The character screen's small dialogs: dragged by any point, closed by the right button or Esc.
class CharacterDialog : public Gump {
public:
    void OnLeftButtonDown(int32_t x, int32_t y) override { BeginDrag(dragging, x, y); }
    void OnLeftButtonUp(int32_t, int32_t) override { EndDrag(dragging); }
    void OnMouseDrag(int32_t x, int32_t y) override { DragMove(dragging, x, y); }
    void OnEscapeKey() override { OnRightButtonUp(0, 0); }
    // With the keyboard (the delete question has no field to take it): Enter answers, Escape
    // closes.
    void OnKeyDown(int32_t key) override;
    bool IsClosable() override { return false; }

    int32_t dragging = 0;
};

class PlayCharGump : public CharacterDialog {
public:
    PlayCharGump(const std::string& name, const std::string& unused);
    ~PlayCharGump() override;

    bool HitTest(int32_t x, int32_t y) override { return HitTestBounds(x, y); }
    void OnRightButtonUp(int32_t x, int32_t y) override;
    void OnEnterKey() override;

    InputControlGump* passwordField = nullptr;
};

class DeleteCharGump : public CharacterDialog {
public:
    DeleteCharGump(const std::string& name, const std::string& unused);
    ~DeleteCharGump() override;

    bool HitTest(int32_t, int32_t) override { return true; }
    void OnRightButtonUp(int32_t x, int32_t y) override;
    void OnEnterKey() override;
};

// OK of the PlayCharGump: the typed password must match the slot's (the server sent it with the
// list and the play request carries none), else "That character password is invalid.".
void LoginWithSelectedCharacter(Gump* gump);
// OK of the DeleteCharGump: "Deleting character... " and 0x83 with the selected slot.
void DeleteCharacter(Gump* gump);
// Escape on the LoginGump: 0x01, disconnect and a fresh main menu.
void ReturnToMainMenu(Gump* gump);

// Deletes the LoginGump singleton when it exists.
void DeleteLoginGump();
// Makes the gump the LoginGump singleton, attached at the top level with the keyboard focus.
void ShowLoginGump(LoginGump* gump);
