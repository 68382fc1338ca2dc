// The main menu and the account login screen, the side buttons every login screen carries, the
// patch number of "verinfo" and the optional shard-list fetch before login ("GlobalQueue").
//
// Both screens cover the 640x480 area at (0, 0). The account screen lives as the main menu's
// child; it is hidden (not deleted) while a login is under way and shown again by the waiting
// boxes' buttons. Each exists at most once (Login().mainMenu, Login().acctLogin). Main thread.
#pragma once

#include "ui/Gump.h"

#include "ui/Controls.h"

#include <cstdint>
#include <string>

struct PixelBlock;
class StyledInputControlGump;
class InputControlGump;

class MainMenuGump : public Gump {
public:
    MainMenuGump();
    ~MainMenuGump() override;

    bool HitTest(int32_t x, int32_t y) override;
    void OnLeftButtonDown(int32_t, int32_t) override { BringToFront(0); }
    void OnLeftButtonUp(int32_t x, int32_t y) override { ReleaseCaptureOnUp(x, y); }
    void OnRightButtonUp(int32_t x, int32_t y) override { ReleaseCaptureOnUp(x, y); }
    void OnMouseOver(int32_t x, int32_t y) override;
    void OnEnterKey() override;
    void Update() override;
};

class AcctLoginGump : public Gump {
public:
    AcctLoginGump();
    ~AcctLoginGump() override;

    bool HitTest(int32_t x, int32_t y) override { return HitTestBounds(x, y); }
    void OnLeftButtonDown(int32_t, int32_t) override { BringToFront(0); }
    void OnLeftButtonUp(int32_t x, int32_t y) override { ReleaseCaptureOnUp(x, y); }
    void OnRightButtonUp(int32_t x, int32_t y) override { ReleaseCaptureOnUp(x, y); }
    void OnTabKey() override;
    void OnEnterKey() override;
    void OnEscapeKey() override;
    void OnChildSelected(Gump* child) override;
    void Update() override;
    static constexpr GumpKind kKind = GumpKind::AcctLogin;
    GumpKind Kind() const override { return kKind; }

    ButtonGump* loginButton = nullptr;
    StyledInputControlGump* accountField = nullptr;
    StyledInputControlGump* passwordField = nullptr;
};

// The login button's callback and the screen's Enter action.
void OnLoginButton(Gump* gump);
// The screen's Escape action: a fresh main menu, the connection dropped.
void ResetLoginScreen(Gump* gump);
// The patch number of "verinfo" (data folders), or -1.
int32_t ReadVerInfo();
// The same over the file's bytes (tests).
int32_t ParseVerInfo(std::string_view bytes);
// Reads "servers.txt" of the client folder, or fetches the list from the account host into
// "servers.tmp", and opens a shard connection per line. The number of lines used.
int32_t FetchServerList(Gump* gump);
// Opens a shard connection by name (logged in with the same account), or says one exists.
void ConnectToShard(const std::string& name);
// The English test of the rating button: "sLanguage" missing, or its first letters "enu".
bool IsEnglishUserLanguage(const char* value);

// Side-button callbacks.
void QuitFromLoginScreen(Gump* gump);
void ShowCredits(Gump* gump);
void ReplayIntro(Gump* gump);
void OpenAccountPage(Gump* gump);
void OpenRegistrationPage(Gump* gump);
void OpenSupportPage(Gump* gump);
void OpenRatingPage(Gump* gump);

// --- Helpers the login screens share
// Copies a composed picture into image 0 of the gump.
void StoreScreenImage(Gump* gump, const PixelBlock& picture);
// A click button attached to parent, with over art and tooltip (-1: none).
ButtonGump* AddScreenButton(Gump* parent, int32_t x, int32_t y, ButtonCallback callback, int32_t normal,
                            int32_t pressed, int32_t over, int32_t tooltip);
// A label: the size form of InputControlGump, not editable, holding text.
InputControlGump* AddScreenLabel(Gump* parent, const char* text, int32_t x, int32_t y, int32_t width,
                                 int32_t height, uint16_t font, uint16_t colour);
