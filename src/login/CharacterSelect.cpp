/*
 * Shows the account's characters and lets the player play, create or delete one, with dialogs for
 * a slot password and for confirming a deletion. Filled rows are packed from the top without gaps,
 * and rowKeys links each row to its slot in Login().slots, so a row number and a key are different
 * things. Login().loginGump points to the current list; gumps can vanish between calls, so it is
 * tested with IsValidObject before use. The list is hidden while a dialog, message or request is
 * in front, and the dialogs' destructors show it again, so code that goes on to play or delete
 * must hide it after deleting the dialog. The packet handlers at the end report a refused deletion
 * or refill the rows.
 */
#include "login/CharacterSelect.h"
#include "core/Session.h"
#include "login/CharacterCreation.h"

#include "login/LoginFlow.h"
#include "login/LoginScreens.h"
#include "login/LoginState.h"

#include "core/Memory.h"
#include "core/CharacterData.h"
#include "core/Config.h"
#include "core/ConfigKeys.h"
#include "core/ServerConfigFiles.h"
#include "graphics/AsciiFonts.h"
#include "graphics/BackBuffer.h"
#include "graphics/GumpArt.h"
#include "graphics/GumpComposition.h"
#include "graphics/Spans.h"
#include "graphics/SurfacePrimitives.h"
#include "graphics/UnicodeFonts.h"
#include "net/GameConnection.h"
#include "net/Packet.h"
#include "net/PacketBuilders.h"
#include "ui/Controls.h"
#include "ui/Cursor.h"
#include "ui/GumpManager.h"
#include "ui/Dialogs.h"
#include "ui/TextEntry.h"

#include <algorithm>
#include <cstdio>

namespace {

// Gump 2600 is the art passed to the frame drawing of the list and the delete dialog; both place
// their contents by its size.
int32_t FrameWidth()
{
    int32_t w = 0, h = 0;
    GetGumpSize(2600, &w, &h);
    return w;
}

int32_t FrameHeight()
{
    int32_t w = 0, h = 0;
    GetGumpSize(2600, &w, &h);
    return h;
}

// A message owned by the gump (its button shows the gump again).
void ShowOwnedMessage(const char* text, Gump* owner)
{
    ShowMessage(text, owner, 1, 0, 0, 0);
}

void RememberPlayed(LoginGump* gump, const std::string& name, int32_t key)
{
    // The session keeps the slot key, while both configurations store the row, which
    // PlayDefaultCharacter reads back as a row. With only slots 0 and 2 filled, the second
    // character has key 2 but row 1.
    SetCharacterName(name);
    Login().currentCharacterSlot = key;
    const std::string row = std::to_string(gump->selectedRow);
    WriteConfigKey(ConfigKey::PlayerName, name);
    WriteConfigKey(ConfigKey::DefaultChar, row);
    WriteGlobalConfigKey(ConfigKey::PlayerName, name);
    WriteGlobalConfigKey(ConfigKey::DefaultChar, row);
    SpeechStyle& style = GetSpeechStyle();
    // A key outside the stored slots leaves the current hues as they are.
    if (key >= 0 && key < static_cast<int32_t>(kCharacterSlots)) {
        style.currentSpeechHue = style.speechHues[static_cast<size_t>(key)];
        style.currentEmoteHue = style.emoteHues[static_cast<size_t>(key)];
    }
}

void ShowLoginGumpAgain()
{
    if (Login().loginGump != nullptr && IsValidObject(Login().loginGump))
        Login().loginGump->m_visible = 1;
}

} // namespace

// --- LoginGump

LoginGump::LoginGump()
{
    m_debugName = "Login gump";
    m_width = 640;
    m_height = 480;
    m_stride = 640;
    m_tooltipTextId = -1;
    const int32_t w = FrameWidth(), h = FrameHeight();
    // The screen is opened anew with every character list; one kept canvas saves allocating and
    // clearing a whole screen each time.
    static PixelBlock picture;
    // The canvas outlives the gump, so it has to be reset before each drawing or the previous
    // screen's picture would still be in it.
    ResetPixelBlock(picture, 640, 480);
    DrawGumpFrameOrnamented(160, 70, 2 * w + 320, 2 * h + 300, 2600, picture, false);
    const bool serverSettings = ServerConfigFiles::IsEnabled();
    if (serverSettings) {
        const std::u16string label = LocalizedText(1043323);
        DrawUnicodeText(picture.pixels.data(), picture.width, label.c_str(), 230, 420, 0x7BDE,
                        ScreenRect{0, 0, picture.width, picture.height});
    }
    StoreScreenImage(this, picture);
    AddScreenLabel(this, "Character Selection", w + 220, h + 60, 320, 30, 2, 847);
    // All six rows are created here, empty and hidden, at heights 150 to 350. AddCharacterName and
    // RemoveCharacterName only change their text and visibility, so the pointers in rows stay the
    // same.
    for (int32_t i = 0; i < 6; ++i) {
        auto* row = new StyledInputControlGump(w + 180, 150 + 40 * i, 280, 30, 0, 30, 5, 902, 0, 1, 0);
        row->overTextColor = 696;
        row->highlightTextColor = 35;
        row->marginX = 22;
        row->marginY = 0;
        row->m_tooltipTextId = 100023;
        row->m_visible = 0;
        row->Redraw();
        AttachGump(row, this);
        rows[static_cast<size_t>(i)] = row;
    }
    // The remembered slot may lie beyond the six rows, so it is clamped before it is used as an
    // index. This is a first guess: ShowLoginGump moves the selection when the row turns out to
    // have no name.
    selectedRow = std::clamp(Login().currentCharacterSlot, 0, 5);
    // Set directly, because SelectRow returns at once for a row that is already selected.
    rows[static_cast<size_t>(selectedRow)]->highlighted = 1;
    rows[static_cast<size_t>(selectedRow)]->Redraw();
    newButton = AddScreenButton(this, w + 180, 395, NewCharacter, 5533, 5535, 5534, 100025);
    AddScreenButton(this, w + 398, 395, AskDeleteCharacter, 5530, 5532, 5531, 100024);
    playButton = AddScreenButton(this, 610, 445, PlayCharacter, 5540, 5542, 5541, 100027);
    backButton = AddScreenButton(this, 586, 445, ConnectToLoginServer, 5537, 5539, 5538, 100026);
    // The check box exists only while server settings are enabled, so its users have to test the
    // pointer.
    if (serverSettings) {
        resendCheckBox =
            new ToggleControlGump(200, 420, 210, 211, 1, 902, nullptr, ServerConfigFiles::ResendFlag() ? 1 : 0, 0, 0);
        AttachGump(resendCheckBox, this);
    }
    AddLoginScreenButtons(this);
    // A list made where a deleted one stood must not inherit its count.
    CountRows();
}

LoginGump::~LoginGump()
{
    // Cleared only when it still points here: by the time an old list is destroyed, the pointer
    // may be null or belong to another list.
    if (Login().loginGump == this)
        Login().loginGump = nullptr;
}

void LoginGump::OnMouseOver(int32_t, int32_t)
{
    SetStandardCursor(0);
}

void LoginGump::OnKeyDown(int32_t key)
{
    // Hidden under a dialog or the creation screens it may still hold the keyboard: what is
    // typed there is not for the list.
    if (m_visible == 0)
        return;
    // Escape reaches the focus gump as a key too.
    if (key == 13)
        OnEnterKey();
    else if (key == 27)
        OnEscapeKey();
}

void LoginGump::OnEscapeKey() { ReturnToMainMenu(this); }

void LoginGump::Update()
{
    // The Back button's connect is polled here too, should no main menu be up.
    PollLoginConnect();
    // The poll can finish a connection attempt and this gump may be gone afterwards, so no member
    // is touched before this test.
    if (!IsValidObject(this))
        return;
    // Shown again (a closed dialog, a dismissed message, the list after a deletion) with the
    // keyboard free: Enter plays, as when the list first showed.
    if (m_visible != 0 && ModalGump == nullptr && GetKeyboardFocusGump() == nullptr)
        SetFocusGump(this);
    for (Gump* child = m_firstChild; child != nullptr && IsValidObject(child);) {
        // Taken before the call, since a child may remove itself during its own update.
        Gump* next = child->m_next;
        child->Update();
        child = next;
    }
}

std::string LoginGump::RowName(int32_t row) const
{
    // An empty string stands for a row without a character; the play, delete and double-click
    // paths all test for it instead of comparing row numbers.
    if (row < 0 || row >= rowCount)
        return {};
    return rows[static_cast<size_t>(row)]->text;
}

void LoginGump::SelectRow(int32_t row)
{
    // Empty rows can be selected too; only numbers outside 0 to 5 and the current row are ignored.
    if (row < 0 || row > 5 || row == selectedRow)
        return;
    // The old row has to lose its highlight before selectedRow is overwritten, as nothing else
    // remembers which row it was.
    rows[static_cast<size_t>(selectedRow)]->highlighted = 0;
    rows[static_cast<size_t>(selectedRow)]->Redraw();
    rows[static_cast<size_t>(row)]->highlighted = 1;
    rows[static_cast<size_t>(row)]->Redraw();
    selectedRow = row;
}

void LoginGump::OnChildSelected(Gump* child)
{
    for (int32_t i = 0; i < 6; ++i)
        if (rows[static_cast<size_t>(i)] == child)
            SelectRow(i);
}

void LoginGump::OnChildActivated(Gump* child)
{
    OnChildSelected(child);
    // A double click on a row without a name starts creation instead of reporting that there is
    // nobody to play.
    if (RowName(selectedRow).empty()) {
        NewCharacter(this);
        return;
    }
    // Only a double click takes the box into the flag; Play and Enter leave the flag as it is.
    if (ServerConfigFiles::IsEnabled() && resendCheckBox != nullptr && IsValidObject(resendCheckBox))
        ServerConfigFiles::SetResendFlag(resendCheckBox->isOn != 0);
    PlayCharacter(this);
}

void LoginGump::AddCharacterName(const std::string& name, int32_t key)
{
    // New names go to the first unused row, so both the account's slot count and the six existing
    // rows limit how many fit. Names beyond that are dropped without a message.
    if (name.empty() || rowCount >= GetCharacterSlotCount() || rowCount >= 6)
        return;
    StyledInputControlGump* row = rows[static_cast<size_t>(rowCount)];
    row->SetText(name.c_str());
    row->m_visible = 1;
    row->m_tooltipTextId = 100022;
    row->Redraw();
    rowKeys[static_cast<size_t>(rowCount)] = key;
    ++rowCount;
    CountRows();
    // With every slot in use there is no room for another character, so New disappears until
    // RemoveCharacterName frees one.
    if (rowCount >= GetCharacterSlotCount())
        newButton->m_visible = 0;
}

void LoginGump::RemoveCharacterName(int32_t key)
{
    int32_t i = 0;
    while (i < rowCount && rowKeys[static_cast<size_t>(i)] != key)
        ++i;
    // A key that no row holds changes nothing, which lets HandleCharacterListUpdate call this for
    // every slot.
    if (i >= rowCount)
        return;
    // Later rows move up one place to close the gap. Removing key 1 from keys 0, 1, 2 copies row 2
    // into row 1, then empties row 2 and leaves 0, 2, -1. The selection stays at its row number
    // and does not follow a character.
    for (int32_t j = i; j < rowCount - 1; ++j) {
        rows[static_cast<size_t>(j)]->SetText(rows[static_cast<size_t>(j + 1)]->text);
        rows[static_cast<size_t>(j)]->m_tooltipTextId = 100022;
        rows[static_cast<size_t>(j)]->Redraw();
        rowKeys[static_cast<size_t>(j)] = rowKeys[static_cast<size_t>(j + 1)];
    }
    StyledInputControlGump* last = rows[static_cast<size_t>(rowCount - 1)];
    last->SetText("");
    last->m_tooltipTextId = 100023;
    last->m_visible = 0;
    last->Redraw();
    rowKeys[static_cast<size_t>(rowCount - 1)] = -1;
    --rowCount;
    CountRows();
    if (rowCount < GetCharacterSlotCount())
        newButton->m_visible = 1;
}

void LoginGump::CountRows()
{
    // The count is stored together with the list it belongs to, so this has to run after each
    // change of rowCount.
    Login().countedList = this;
    Login().countedRows = rowCount;
}

void LoginGump::SelectFirstUnlessNamed()
{
    // Filled rows start at the top, so with at least one character row 0 has a name.
    if (rowCount > 0 && RowName(selectedRow).empty())
        SelectRow(0);
}

void LoginGump::PlayDefaultCharacter()
{
    int32_t row = GetConfigSettings().defaultChar;
    // The stored row may come from a longer list. Out of range it falls back to the first row, and
    // with no characters at all PlayCharacter shows its message.
    if (row < 0 || row >= rowCount)
        row = 0;
    SelectRow(row);
    PlayCharacter(this);
}

void LoginGump::PlayCharacter(Gump* gump)
{
    auto* self = static_cast<LoginGump*>(gump);
    if (self == nullptr || !IsValidObject(self))
        return;
    ReleaseFocus();
    const std::string name = self->RowName(self->selectedRow);
    if (name.empty()) {
        // Hidden first, so that the message stands alone; its button brings the list back.
        self->m_visible = 0;
        ShowOwnedMessage("No character to login with.", self);
        return;
    }
    const int32_t key = self->rowKeys[static_cast<size_t>(self->selectedRow)];
    // The key is checked against the slot range before it is used as an index. A slot with a
    // password takes the detour through PlayCharGump, and nothing is remembered or sent until
    // LoginWithSelectedCharacter accepts what was typed.
    const bool hasPassword = key >= 0 && key < kCharacterSlotCount && !Login().slots[static_cast<size_t>(key)].password.empty();
    if (hasPassword) {
        auto* prompt = new PlayCharGump(name, "");
        AttachGump(prompt, nullptr);
        self->m_visible = 0;
        return;
    }
    RememberPlayed(self, name, key);
    self->m_visible = 0;
    SendPlayCharacter(name, "", key);
}

void LoginGump::NewCharacter(Gump*)
{
    // The New button is hidden on a full list, but a double click on an empty row also ends up
    // here, so the limit is tested again.
    if (GetCharacterCount() >= GetCharacterSlotCount()) {
        ShowMessage("You already have the maximum number of characters.", nullptr, 1, 0, 0, 0);
        return;
    }
    OpenProfessionGump();
}

void LoginGump::AskDeleteCharacter(Gump* gump)
{
    auto* self = static_cast<LoginGump*>(gump);
    if (self == nullptr || !IsValidObject(self))
        return;
    // The name only fills the question. DeleteCharacter reads the selected row again when the
    // player confirms.
    const std::string name = self->RowName(self->selectedRow);
    self->m_visible = 0;
    if (name.empty()) {
        ShowOwnedMessage("No character to delete.", self);
        return;
    }
    auto* question = new DeleteCharGump(name, "");
    AttachGump(question, nullptr);
    // The hidden list must not keep the keyboard: Enter there would play the character.
    SetFocusGump(question);
}

ToggleControlGump* ResendCheckBox()
{
    LoginGump* list = Login().loginGump;
    return list != nullptr && IsValidObject(list) ? list->resendCheckBox : nullptr;
}

void DeleteLoginGump()
{
    LoginGump* gump = Login().loginGump;
    // Cleared before the delete, so whatever runs during destruction finds no current list.
    Login().loginGump = nullptr;
    if (gump != nullptr && IsValidObject(gump))
        delete gump;
}

void ShowLoginGump(LoginGump* gump)
{
    // The current list is deleted before the new one takes its place, so the argument must be a
    // newly made gump and not the one already showing.
    DeleteLoginGump();
    Login().loginGump = gump;
    // The remembered row may name no character in this list (a shard that placed the new
    // character elsewhere, one deleted from another client): the first one is selected then, so
    // Enter plays rather than finding nobody.
    gump->SelectFirstUnlessNamed();
    AttachGump(gump, nullptr);
    SetFocusGump(gump);
}

void ReturnToMainMenu(Gump*)
{
    // The list may be the very gump whose key or button led here, so nothing after this call may
    // use it. That is why the parameter is left unnamed.
    DeleteLoginGump();
    SendPacket(BuildLogoutNotice());
    CreateMainMenu();
    // Disconnect sends what is queued (the notice) before it closes.
    AbandonLogin();
}

// --- PlayCharGump

PlayCharGump::PlayCharGump(const std::string& name, const std::string&)
{
    m_debugName = "PlayChar gump";
    m_artId = 1140;
    GetGumpSize(1140, &m_width, &m_height);
    m_stride = m_width;
    m_x = m_restoredX = m_minimisedX = 121;
    m_y = m_restoredY = m_minimisedY = 102;
    // Art that reports no size would give an empty picture, so each side is at least one pixel.
    PixelBlock picture(static_cast<uint16_t>(std::max(m_width, 1)), static_cast<uint16_t>(std::max(m_height, 1)));
    DrawGump(SpanCopyOpaque, 1140, 0, 0, picture.pixels.data(), picture.width, picture.height);
    ScreenRect box{0, 0, picture.width, picture.height};
    if (IsAsciiFontLoaded(2)) {
        DrawAsciiText(60, 125, 2, 902, "Password", picture.pixels.data(), picture.width, box);
        char question[64];
        // Names from the list update are cut to 29 characters, so this text takes at most 38 and
        // fits; snprintf would cut anything longer.
        std::snprintf(question, sizeof question, "Play as %s?", name.c_str());
        DrawAsciiTextWrapped(60, 50, 2, 902, question, std::max(picture.width - 120, 1), picture.pixels.data(),
                             picture.width, box, 0, 0, false);
    }
    StoreScreenImage(this, picture);
    passwordField = new InputControlGump(60, 130, 1141, 0, 0, 30, 1, 902, 1, 0, 0);
    passwordField->overArt = 1142;
    passwordField->highlightArt = 1143;
    passwordField->marginX = 12;
    passwordField->marginY = 5;
    passwordField->password = 1;
    passwordField->highlighted = 1;
    passwordField->Redraw();
    AttachGump(passwordField, this);
    SetFocusGump(passwordField);
    AddScreenButton(this, 117, 190, LoginWithSelectedCharacter, 1147, 1148, 1149, -1);
    AddScreenButton(this, 204, 190, CloseOwnerGump, 1144, 1145, 1146, -1);
}

// Runs however the dialog closes, so cancelling needs no code of its own to bring the list back.
PlayCharGump::~PlayCharGump() { ShowLoginGumpAgain(); }

void PlayCharGump::OnRightButtonUp(int32_t x, int32_t y)
{
    // The capture is released while the gump still exists; after the delete no member may be used.
    ReleaseCaptureOnUp(x, y);
    delete this;
}

void PlayCharGump::OnEnterKey() { LoginWithSelectedCharacter(this); }

void LoginWithSelectedCharacter(Gump* gump)
{
    auto* dialog = static_cast<PlayCharGump*>(gump);
    LoginGump* login = Login().loginGump;
    if (dialog == nullptr || !IsValidObject(dialog) || login == nullptr || !IsValidObject(login))
        return;
    // The dialog keeps no name or key of its own: both come from the row selected in the hidden
    // list at this moment.
    const std::string name = login->RowName(login->selectedRow);
    if (name.empty()) {
        dialog->m_visible = 0;
        ShowOwnedMessage("No character to login with.", dialog);
        return;
    }
    const int32_t key = login->rowKeys[static_cast<size_t>(login->selectedRow)];
    const std::string typed = dialog->passwordField != nullptr ? dialog->passwordField->text : "";
    // The play request carries no password, so the prompt would guard nothing unless the client
    // compares: the slot's password came with the list.
    if (key < 0 || key >= kCharacterSlotCount || typed != Login().slots[static_cast<size_t>(key)].password) {
        // The dialog is hidden and not deleted, so the message's button can show it again for
        // another try.
        dialog->m_visible = 0;
        ShowOwnedMessage("That character password is invalid.", dialog);
        return;
    }
    Login().currentCharacterPassword = typed;
    RememberPlayed(login, name, key);
    // The dialog's destructor makes the list visible, so hiding the list has to come after this.
    // The typed password was copied above and outlives the field.
    delete dialog;
    login->m_visible = 0;
    SendPlayCharacter(name, Login().currentCharacterPassword, key);
}

// --- DeleteCharGump

void CharacterDialog::OnKeyDown(int32_t key)
{
    if (key == 13)
        OnEnterKey();
    else if (key == 27)
        OnEscapeKey();
}

DeleteCharGump::DeleteCharGump(const std::string& name, const std::string&)
{
    m_debugName = "DeleteChar gump";
    const int32_t w = FrameWidth(), h = FrameHeight();
    m_width = 2 * w + 268;
    m_height = 2 * h + 124;
    m_stride = m_width;
    // Centred in the game area, whose size can differ from the 640 by 480 of the list.
    m_x = m_restoredX = m_minimisedX = GetGameAreaWidth() / 2 - m_width / 2;
    m_y = m_restoredY = m_minimisedY = GetGameAreaHeight() / 2 - m_height / 2;
    PixelBlock picture(static_cast<uint16_t>(m_width), static_cast<uint16_t>(m_height));
    DrawGumpFrame(2600, picture, false);
    if (IsAsciiFontLoaded(2)) {
        char question[64];
        std::snprintf(question, sizeof question, "Permanently delete %s?", name.c_str());
        // The area inside the frame: the frame art's size is left free on each side, which leaves
        // 268 by 124.
        ScreenRect box{w, h, w + 268, h + 124};
        DrawAsciiTextWrapped(60, 50, 2, 902, question, std::max(m_width - 120, 1), picture.pixels.data(),
                             picture.width, box, 0, 0, true);
    }
    StoreScreenImage(this, picture);
    int32_t bw = 0, bh = 0;
    GetGumpSize(1150, &bw, &bh);
    // The two buttons and a gap of two button widths make four widths, centred as one group. With
    // a dialog 308 wide and buttons 60 wide, x is 34 and the second button starts at 214, leaving
    // 34 on its right.
    const int32_t x = (m_width - 4 * bw) / 2;
    AddScreenButton(this, x, m_height - 2 * bh, DeleteCharacter, 1153, 1155, 1154, -1);
    AddScreenButton(this, x + 3 * bw, m_height - 2 * bh, CloseOwnerGump, 1150, 1152, 1151, -1);
}

DeleteCharGump::~DeleteCharGump() { ShowLoginGumpAgain(); }

void DeleteCharGump::OnRightButtonUp(int32_t x, int32_t y)
{
    ReleaseCaptureOnUp(x, y);
    delete this;
}

void DeleteCharGump::OnEnterKey() { DeleteCharacter(this); }

void DeleteCharacter(Gump* gump)
{
    LoginGump* login = Login().loginGump;
    if (gump == nullptr || !IsValidObject(gump))
        return;
    // The list can have gone or lost the character while the question was open; then the question
    // is closed and no request is sent.
    if (login == nullptr || !IsValidObject(login) || login->RowName(login->selectedRow).empty()) {
        ShowMessage("No character to delete.", nullptr, 1, 0, 0, 0);
        delete gump;
        return;
    }
    const int32_t key = login->rowKeys[static_cast<size_t>(login->selectedRow)];
    // This shows the list again through the destructor, so the list is hidden once more after the
    // request is sent.
    delete gump;
    ShowLoginPopup("Deleting character... ", login, false, false, false, true);
    // The conditional yields a temporary string, and binding it to a const reference keeps it
    // alive to the end of the function. A key outside the slots sends an empty password.
    const std::string& password =
        key >= 0 && key < kCharacterSlotCount ? Login().slots[static_cast<size_t>(key)].password : std::string();
    SendPacket(BuildDeleteCharacter(password, static_cast<uint32_t>(key)));
    login->m_visible = 0;
}

// --- The screen's packets

void HandleDeleteResult(std::span<const uint8_t> packet)
{
    LoginGump* login = Login().loginGump;
    if (login == nullptr || !IsValidObject(login))
        return;
    PacketReader r(packet);
    const uint8_t reason = r.U8();
    // Tested after the read, because an empty packet only shows itself once a byte is asked for.
    if (!r.ok())
        return;
    static const char* const kReasons[] = {
        "That character password is invalid.",
        "That character does not exist.",
        "That character is being played right now.",
        "That character is not old enough to delete. The character must be 7 days old before it can be deleted.",
        "That character is currently queued for backup and cannot be deleted.",
    };
    // Reasons 0 to 4 pick a text from the table; 5 and above get the general one.
    const char* text = reason < std::size(kReasons) ? kReasons[reason] : "Couldn't carry out your request.";
    // The waiting box from DeleteCharacter is closed before the reason is shown. This handler
    // leaves the rows alone; HandleCharacterListUpdate is what rebuilds them.
    DeleteLoginPopup();
    login->m_visible = 0;
    ShowOwnedMessage(text, login);
}

void HandleCharacterListUpdate(std::span<const uint8_t> packet)
{
    LoginGump* login = Login().loginGump;
    if (login == nullptr || !IsValidObject(login))
        return;
    PacketReader r(packet);
    const uint8_t count = r.U8();
    if (!r.ok())
        return;
    // Every old row and slot is cleared before the new records are read, so a character missing
    // from the packet cannot linger.
    for (int32_t key = 0; key < kCharacterSlotCount; ++key) {
        login->RemoveCharacterName(key);
        Login().slots[static_cast<size_t>(key)] = CharacterSlot{};
    }
    Login().announcedSlotCount = count;
    // At least five records are expected even when the count is lower: a count of 3 reads up to
    // five, a count of 6 up to six. A record is two fields of 30 bytes, and a shorter rest ends
    // the loop.
    const int32_t records = count > 5 ? count : 5;
    for (int32_t i = 0; i < records && r.Remaining() >= 60; ++i) {
        // Both fields are read before any record is skipped, so the reader stays in step across
        // empty ones.
        std::string name = CutText(r.FixedText(30), 29);
        std::string password = CutText(r.FixedText(30), 29);
        if (i >= kCharacterSlotCount || name.empty())
            continue;
        CharacterSlot& slot = Login().slots[static_cast<size_t>(i)];
        // The record's position becomes the key, and empty records leave gaps. Names in records 0
        // and 2 get keys 0 and 2 but stand in rows 0 and 1.
        slot = {i, name, password};
        login->AddCharacterName(name, i);
    }
    DeleteLoginPopup();
    // DeleteCharacter left the list hidden while it waited for this answer. Once it is visible,
    // Update takes the keyboard back if nobody else holds it.
    login->m_visible = 1;
}
