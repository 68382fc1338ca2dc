/*
 * Builds the main menu with the account login screen as its child, takes the player from there
 * into a login, and supplies the start-up videos with what they need from the client.
 * CreateMainMenu replaces any earlier menu; the new one resets display and world state, then
 * builds the account screen, and Login() holds the pointers through which the functions here find
 * both. The button, the Enter key and automatic login meet in OnLoginButton, which checks the
 * name, stores the account and either opens shard connections or starts the normal one.
 * MainMenuGump::Update polls that connection. A finished video sequence comes back through
 * ShowMainMenu.
 */
#include "login/LoginScreens.h"

#include "gumps/interaction/InteractionGumps.h"
#include "core/Session.h"

#include "login/CharacterSelect.h"
#include "login/LoginFlow.h"
#include "login/LoginState.h"
#include "core/SystemInfo.h"
#include "login/ServerList.h"

#include "core/Memory.h"
#include "core/Config.h"
#include "core/ConfigKeys.h"
#include "core/FileManager.h"
#include "core/Language.h"
#include "core/StringTable.h"
#include "core/WString.h"
#include "core/Options.h"
#include "core/ProgramState.h"
#include "graphics/BackBuffer.h"
#include "graphics/GumpArt.h"
#include "graphics/GumpComposition.h"
#include "graphics/Screen.h"
#include "graphics/Spans.h"
#include "graphics/SurfacePrimitives.h"
#include "graphics/TextStyle.h"
#include "graphics/UnicodeFonts.h"
#include "login/VideoGump.h"
#include "media/Music.h"
#include "net/GameConnection.h"
#include "net/PacketBuilders.h"
#include "platform/Platform.h"
#include "services/Browser.h"
#include "ui/WindowServices.h"
#include "ui/Cursor.h"
#include "ui/Desktop.h"
#include "ui/GumpManager.h"
#include "ui/TextEntry.h"
#include "world/View.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <utility>

namespace {

// Kept outside the gump because each return to the login screens builds a new MainMenuGump: a
// member would be reset and would log in again. SetAutoLoginForThisRun clears it.
bool g_autoLoginDone = false;


constexpr const char* kAccountPage = "https://www.velmora-online.example/account";
constexpr const char* kRegistrationPage = "https://www.velmora-online.example/register";
constexpr const char* kSupportPage = "https://www.velmora-online.example/support";
constexpr const char* kRatingPage = "https://www.velmora-online.example/rating";

void OpenPage(const char* address) { LaunchBrowser(0, address, ""); }

// The version the program prints with --version (app/ClientStartup).
std::string VersionLine()
{
    char text[96];
    const int32_t patch = ReadVerInfo();
    // Patch 0 is a real number and is printed; only the -1 of ReadVerInfo gives "Unknown".
    if (patch >= 0)
        std::snprintf(text, sizeof text, "QV Version %s (Patch %d)", ClientVersionString(), patch);
    else
        std::snprintf(text, sizeof text, "QV Version %s (Patch Unknown)", ClientVersionString());
    return text;
}

StyledInputControlGump* AddLoginField(Gump* parent, int32_t y, int32_t marginY, int32_t tooltip)
{
    auto* field = new StyledInputControlGump(328, y, 210, 30, 0, 16, 5, 847, 1, 0, 0);
    field->marginX = 7;
    field->marginY = static_cast<uint8_t>(marginY);
    field->overTextColor = 696;
    field->highlightTextColor = 35;
    field->m_tooltipTextId = tooltip;
    // The drawing comes after the margins and colours are set, so that the field's picture shows
    // them. A caller that changes the field later must call Redraw again, as the account screen
    // does for the password field.
    field->Redraw();
    AttachGump(field, parent);
    return field;
}

} // namespace

// --- Shared helpers

void StoreScreenImage(Gump* gump, const PixelBlock& picture)
{
    // The block's rows are m_stride pixels apart and the picture's rows picture.width apart, so
    // the gump must have its m_stride before this call; both constructors set it to 640 first.
    // Without a block the gump is left without the picture.
    uint16_t* block = gump->EnsureImageBlock(0, picture.width, picture.height);
    if (block != nullptr)
        CopyPixelRows(picture.height, picture.width, GumpBlockPixels(block), picture.pixels.data(), gump->m_stride,
                      picture.width);
}

ButtonGump* AddScreenButton(Gump* parent, int32_t x, int32_t y, ButtonCallback callback, int32_t normal,
                            int32_t pressed, int32_t over, int32_t tooltip)
{
    auto* button = new ButtonGump(x, y, ButtonGump::kClick, 0, callback, normal, pressed, 0);
    button->overArt = over;
    button->m_tooltipTextId = tooltip;
    AttachGump(button, parent);
    return button;
}

InputControlGump* AddScreenLabel(Gump* parent, const char* text, int32_t x, int32_t y, int32_t width,
                                 int32_t height, uint16_t font, uint16_t colour)
{
    auto* label = new InputControlGump(x, y, static_cast<uint16_t>(width), static_cast<uint16_t>(height), 2, 16,
                                       font, colour, 0, 0, 0);
    label->maxLength = InputControlGump::kMaxText;
    label->SetText(text);
    label->m_tooltipTextId = -1;
    label->Redraw();
    AttachGump(label, parent);
    return label;
}

// An unset or empty value and the plain "C" and "POSIX" locales count as English. Otherwise "en"
// must be the whole language part: "en_GB.UTF-8" passes because '_' follows, while "eng" fails on
// its third letter.
bool IsEnglishUserLanguage(const char* value)
{
    if (value == nullptr || value[0] == 0 || std::strcmp(value, "C") == 0 || std::strcmp(value, "POSIX") == 0)
        return true;
    // The three-letter form needs its own test, since its 'u' would fail the check of the third
    // character below.
    if (strncasecmp(value, "enu", 3) == 0)
        return true;
    return strncasecmp(value, "en", 2) == 0 && (value[2] == 0 || value[2] == '_' || value[2] == '.');
}

// Runs inside the constructors of both screens, so a screen must have its debug name before the
// call. The intro button depends on the kind and the rating button on the first 14 characters of
// the name, which is the full length of "AcctLogin gump"; the main menu therefore gets neither.
void AddLoginScreenButtons(Gump* screen)
{
    AddScreenButton(screen, 14, 146, OpenAccountPage, 5519, 5521, 5520, 100000);
    AddScreenButton(screen, 555, 4, QuitFromLoginScreen, 5513, 5515, 5514, 100011);
    AddScreenButton(screen, 14, 205, OpenRegistrationPage, 5522, 5524, 5523, 100001);
    AddScreenButton(screen, 14, 354, OpenSupportPage, 5525, 5527, 5526, 100002);
    if (screen->IsKind(GumpKind::AcctLogin))
        AddScreenButton(screen, 14, 306, ReplayIntro, 5510, 5512, 5511, 100005);
    AddScreenButton(screen, 14, 330, ShowCredits, 5507, 5509, 5508, 100006);
    if (std::strncmp(GetDebugName(screen), "AcctLogin gump", 14) == 0 && IsEnglishUserLanguage(std::getenv("LANG")))
        AddScreenButton(screen, 50, 383, OpenRatingPage, 9013, 9013, 9013, -1);
}

// --- MainMenuGump

MainMenuGump::MainMenuGump()
{
    m_debugName = "MainMenu gump";
    // Containers the last desktop still waits to reopen belong to the world that was left.
    ClearContainerOpenQueue();
    m_width = 640;
    m_height = 480;
    m_stride = 640;
    SetInWorld(false);
    SetInGame(false);
    GameAreaCorner.x = 0;
    GameAreaCorner.y = 0;
    // The login screens are 640 x 480 whatever the game area was: the image shrinks with them
    // (it only grows otherwise), and the window follows it.
    SetBackBufferSize(640, 480);
    // The screen size, the back buffer and the game area are changed together, because the drawing
    // that follows takes 640 x 480 for granted.
    ScreenWidth = 640;
    ScreenHeight = 480;
    SetGameAreaSize(640, 480);
    InvalidateWholeView();
    // Full screen is left and entered again, so that its mode becomes the screens' 640 x 480.
    if (DisplayModes& modes = GetDisplayModes(); GetOption(BoolOpt::FullScreen) && modes.IsFullScreen()) {
        modes.ToggleScreenMode();
        modes.ToggleScreenMode();
    }
    ResetGdiDC();
    if (!GetOption(BoolOpt::FullScreen))
        SetWindowClientSize(0, 0, 640, 480);
    InvalidateWholeView();

    ClearViewArea();
    // Each of these screens is opened anew at every return to it; one kept canvas each saves
    // allocating and clearing a whole screen every time.
    static PixelBlock picture;
    ResetPixelBlock(picture, 640, 480);
    // The order of drawing is the stacking order: the tiles fill the canvas first, and the two
    // gumps then cover parts of them.
    DrawTiledGumpArea(3604, picture);
    DrawGump(SpanCopyOpaque, 5500, 0, 0, picture.pixels.data(), picture.width, picture.height);
    DrawGump(SpanCopyOpaque, 5536, 0, 4, picture.pixels.data(), picture.width, picture.height);
    StoreScreenImage(this, picture);

    // The constructor creates both input fields and enters the screen in Login().acctLogin, so the
    // fields can be filled as soon as it returns.
    auto* acct = new AcctLoginGump;
    const ConfigSettings& s = GetConfigSettings();
    if (!s.accountName.empty()) {
        acct->accountField->SetText(s.accountName.c_str());
        acct->accountField->Redraw();
    }
    // The password is filled in only while the option is on. OnLoginButton switches it off, so a
    // menu built after a login starts with an empty password unless the option was set again.
    if (GetOption(BoolOpt::RememberAcctPW)) {
        acct->passwordField->SetText(s.accountPassword.c_str());
        acct->passwordField->Redraw();
    }
    AttachGump(acct, this);
    AddLoginScreenButtons(this);
}

// The entry is cleared only if it still names this menu, so that a late delete cannot wipe out the
// entry of a newer one.
MainMenuGump::~MainMenuGump()
{
    if (Login().mainMenu == this)
        Login().mainMenu = nullptr;
}

bool MainMenuGump::HitTest(int32_t x, int32_t y)
{
    return m_visible != 0 && m_minimised == 0 && HitTestBounds(x, y);
}

void MainMenuGump::OnMouseOver(int32_t, int32_t) { SetCursorKind(17); }

void MainMenuGump::OnEnterKey()
{
    if (Login().acctLogin != nullptr)
        OnLoginButton(Login().acctLogin);
}

void MainMenuGump::Update()
{
    PollLoginConnect();
    LoginState& state = Login();
    if (state.closeCombinedChooser) {
        state.closeCombinedChooser = false;
        // The pointer is taken out of the login state before the delete, so nothing that runs
        // during the delete can find the dying chooser there. A chooser that is already gone is
        // skipped.
        Gump* chooser = std::exchange(state.combinedChooser, nullptr);
        if (chooser != nullptr && IsValidObject(chooser))
            delete chooser;
    }
    for (Gump* child = m_firstChild; child != nullptr && IsValidObject(child);) {
        // The next child is read first because an Update may delete its own gump. If the saved
        // sibling was deleted meanwhile, the validity test ends the walk for this round.
        Gump* next = child->m_next;
        child->Update();
        child = next;
    }
    // Automatic login presses the login button once per run, when there is an account to use.
    LoginState& login = Login();
    // Only the account name is required; an empty password does not hold the login back. A screen
    // hidden by HideAcctLogin does not trigger it.
    if (GetConfigSettings().autoLogIn != 0 && !g_autoLoginDone && login.acctLogin != nullptr &&
        login.acctLogin->m_visible != 0 && login.acctLogin->accountField->text[0] != 0) {
        // Set before the press, so that a refused name or a failed login is not tried again at the
        // next update.
        g_autoLoginDone = true;
        OnLoginButton(login.acctLogin);
    }
}

// --- AcctLoginGump

AcctLoginGump::AcctLoginGump()
{
    m_debugName = "AcctLogin gump";
    m_artId = 1040;
    m_width = 640;
    m_height = 480;
    m_stride = 640;
    // CreateMainMenu must clear this entry before it builds the menu, not after, or it would erase
    // the pointer stored here.
    Login().acctLogin = this;
    static PixelBlock picture;
    ResetPixelBlock(picture, 640, 480);
    DrawGumpFrameOrnamented(128, 288, 451, 157, 5054, picture, false);
    DrawGump(SpanCopyOpaque, 1418, 286, 45, picture.pixels.data(), picture.width, picture.height);
    StoreScreenImage(this, picture);

    AddScreenLabel(this, "Log in to Velmora Online", 250, 303, 320, 30, 2, 847);
    AddScreenLabel(this, "A demonstration client: any account works on the demo shard.", 200, 453, 360, 30, 6,
                   1153);
    AddScreenLabel(this, VersionLine().c_str(), 200, 419, 360, 30, 9, 847);
    AddScreenLabel(this, "Account Name", 180, 343, 160, 30, 2, 847);
    AddScreenLabel(this, "Password", 180, 383, 140, 30, 2, 847);
    // The y values 343 and 383 repeat those of the two labels, which keeps each field in line with
    // its caption; move them together.
    accountField = AddLoginField(this, 343, 0, 100009);
    passwordField = AddLoginField(this, 383, 2, 100010);
    passwordField->password = 1;
    passwordField->highlighted = 1;
    // AddLoginField has already drawn the field as plain, unselected text, so it is drawn again
    // now that both flags are set.
    passwordField->Redraw();
    ReleaseFocus();
    // The focus goes to the field that is marked highlighted. OnTabKey and OnChildSelected move
    // the highlight between the two fields on the assumption that exactly one has it.
    SetFocusGump(passwordField);

    // With the option off, opening the screen is enough to blank the stored password in the global
    // settings; no login is needed for that.
    if (!GetOption(BoolOpt::RememberAcctPW)) {
        SetAccountPasswordRemembered(false);
        WriteGlobalConfigKey(ConfigKey::RememberAcctPW, "no");
        WriteGlobalConfigKey(ConfigKey::AcctPassword, "");
        WriteGlobalConfigKey(ConfigKey::NumPassTries, "-1");
    } else {
        SetAccountPasswordRemembered(true);
    }
    loginButton = AddScreenButton(this, 610, 445, OnLoginButton, 5540, 5542, 5541, 100008);
    loginButton->flashOffFrames = 12;
    loginButton->flashOnFrames = 6;
    AddLoginScreenButtons(this);
}

AcctLoginGump::~AcctLoginGump()
{
    if (Login().acctLogin == this)
        Login().acctLogin = nullptr;
}

void AcctLoginGump::Update()
{
    // The button flashes with its over art only while both fields hold text. The value is worked
    // out again at every update, so emptying a field stops it.
    loginButton->flashArt = accountField->text[0] != 0 && passwordField->text[0] != 0 ? 5541 : 0;
    for (Gump* child = m_firstChild; child != nullptr && IsValidObject(child);) {
        Gump* next = child->m_next;
        child->Update();
        child = next;
    }
}

void AcctLoginGump::OnTabKey()
{
    BringToFront(0);
    // The focus must be read before ReleaseFocus, or the account field would never be recognised
    // as the one being left.
    Gump* focus = GetKeyboardFocusGump();
    ReleaseFocus();
    // Anything other than the account field counts as the password field. From the account field
    // Tab leads to the password; from the password field, or with the focus elsewhere, it leads to
    // the account field.
    StyledInputControlGump* from = focus == accountField ? accountField : passwordField;
    StyledInputControlGump* to = from == accountField ? passwordField : accountField;
    from->highlighted = 0;
    from->Redraw();
    to->highlighted = 1;
    SetFocusGump(to);
    to->Redraw();
}

void AcctLoginGump::OnEnterKey() { OnLoginButton(this); }
void AcctLoginGump::OnEscapeKey() { ResetLoginScreen(this); }

void AcctLoginGump::OnChildSelected(Gump* child)
{
    if (child != accountField && child != passwordField)
        return;
    auto* chosen = static_cast<StyledInputControlGump*>(child);
    // A field that already has the highlight needs no change, which saves drawing both again.
    if (chosen->highlighted != 0)
        return;
    StyledInputControlGump* other = chosen == accountField ? passwordField : accountField;
    chosen->highlighted = 1;
    other->highlighted = 0;
    chosen->Redraw();
    other->Redraw();
}

// --- Login button and Escape

namespace {

// The login packets (0x80, 0x91) carry the account name in a 30-byte field ending with 0: a
// longer name would reach the server cut.
constexpr size_t kMaxAccountNameLength = 29;

// The account login is on its way: the account is remembered, the password is not.
void AfterAccountLoginSent()
{
    // The callback gets no gump, so the name comes from the settings, where OnLoginButton put it
    // before the connection was started.
    const ConfigSettings& s = GetConfigSettings();
    WriteConfigKey(ConfigKey::AcctID, s.accountName);
    WriteConfigKey(ConfigKey::RememberAcctPW, "no");
    WriteConfigKey(ConfigKey::AcctPassword, "");
}

} // namespace

void OnLoginButton(Gump* gump)
{
    auto* acct = static_cast<AcctLoginGump*>(gump);
    if (acct == nullptr || !IsValidObject(acct) || !acct->IsKind(GumpKind::AcctLogin))
        return;
    // A name the login packet cannot carry whole is refused before it is used or stored: the
    // server would see another account, and the settings would keep the cut name for good.
    if (std::strlen(acct->accountField->text) > kMaxAccountNameLength) {
        // With the limit of 29, a name of 29 characters goes on and one of 30 ends here, before
        // any setting or login state has changed.
        char text[160];
        std::snprintf(text, sizeof text,
                      "That account name is too long: an account name has at most %zu characters.",
                      kMaxAccountNameLength);
        ShowLoginMessage(text, acct, false, false);
        return;
    }
    ConfigSettings& s = GetConfigSettings();
    s.accountLastName.clear();
    SetAccountName(acct->accountField->text);
    Login().accountPassword = acct->passwordField->text;
    // A login switches the remembered password off.
    SetOption(BoolOpt::RememberAcctPW, false);
    SetAccountPasswordRemembered(false);

    // The option is read before it is cleared, because it holds for one login only. If the list
    // yields at least one server, the normal connection is not started; with none, the login goes
    // on as if the option had been off.
    const bool globalQueue = GetOption(BoolOpt::GlobalQueue);
    SetOption(BoolOpt::GlobalQueue, false);
    WriteConfigKey(ConfigKey::GlobalQueue, "off");
    if (globalQueue && FetchServerList(acct) > 0)
        return;

    StartLoginConnection(acct, AfterAccountLoginSent);
}

void ResetLoginScreen(Gump*)
{
    // This deletes the menu that the calling account screen is attached to, so a caller must not
    // touch that screen afterwards.
    CreateMainMenu();
    AbandonLogin();
}

// --- Screen singletons

void CreateMainMenu()
{
    LoginState& login = Login();
    // The old menu goes first, while its destructor can still clear its own entry. The validity
    // test covers an entry whose gump was already deleted elsewhere.
    if (login.mainMenu != nullptr && IsValidObject(static_cast<Gump*>(login.mainMenu)))
        delete login.mainMenu;
    login.mainMenu = nullptr;
    login.acctLogin = nullptr;
    auto* menu = new MainMenuGump;
    login.mainMenu = menu;
    AttachGump(menu, nullptr);
}

void HideAcctLogin()
{
    if (Login().acctLogin != nullptr)
        Login().acctLogin->m_visible = 0;
}

Gump* AcctLoginOwner() { return Login().acctLogin; }

void ShowMainMenu()
{
    // An existing pair of screens is kept, along with any text typed into it, and only the focus
    // moves. If either is missing, both are built anew.
    LoginState& login = Login();
    if (login.mainMenu != nullptr && login.acctLogin != nullptr) {
        SetFocusGump(login.acctLogin->passwordField);
        return;
    }
    CreateMainMenu();
}

void SetAutoLoginForThisRun(bool on)
{
    GetConfigSettings().autoLogIn = on ? 1 : 0;
    // Arms the automatic login again, even if it has already been used in this run.
    g_autoLoginDone = false;
}

// --- verinfo

int32_t ParseVerInfo(std::string_view bytes)
{
    size_t at = 0;
    while (at < bytes.size()) {
        size_t end = bytes.find('\n', at);
        if (end == std::string_view::npos)
            end = bytes.size();
        // Lines are read with a bound of 128 bytes.
        std::string_view line = bytes.substr(at, std::min<size_t>(end - at, 127));
        // The step goes by the real end of the line, not the shortened one: of a 200-character
        // line the first 127 are examined and the rest is skipped, not read as a new line. Without
        // a final newline this lands past the end and stops the loop.
        at = end + 1;
        for (const EditionText& edition : kEditionTexts) {
            const char* code = edition.text;
            const size_t n = std::strlen(code);
            // The first line that begins with an edition code decides the result. If its number is
            // malformed the answer is -1, and later lines are not tried.
            if (line.size() < n || line.compare(0, n, code) != 0)
                continue;
            // strtol needs a terminating 0, which a string_view does not promise, hence the copy.
            std::string rest(line.substr(n));
            if (rest.empty() || rest[0] != ' ')
                return -1;
            char* stop = nullptr;
            const long value = std::strtol(rest.c_str() + 1, &stop, 10);
            // An unmoved stop means there were no digits. Negative values are refused because -1
            // means "unknown", and the upper bound lets the value fit into int32_t. Text after the
            // digits is accepted, so " 42" followed by a carriage return still gives 42.
            if (stop == rest.c_str() + 1 || value < 0 || value > 0x7FFFFFFF)
                return -1;
            return static_cast<int32_t>(value);
        }
    }
    return -1;
}

int32_t ReadVerInfo()
{
    void* buffer = nullptr;
    const int32_t size = FileReadAll("verinfo", &buffer);
    // A missing and an empty file both give -1. The buffer belongs to this function, so each way
    // out frees it; free accepts null.
    if (buffer == nullptr || size <= 0) {
        std::free(buffer);
        return -1;
    }
    const int32_t patch = ParseVerInfo(std::string_view(static_cast<const char*>(buffer), static_cast<size_t>(size)));
    std::free(buffer);
    return patch;
}

// --- Side buttons

void QuitFromLoginScreen(Gump*)
{
    // The normal shutdown, not an abrupt exit: settings, connections and the exit handlers run.
    SetNetworkQuitting(true);
    platform::GetBackend().PostQuitMessage(0);
}

void ShowCredits(Gump*) { RunCreditsScreen(); }

void ReplayIntro(Gump*)
{
    // The notice has to go out before Disconnect, while there is still a connection to carry it.
    // The world and server flags are cleared before EnsureConnection, so that it finds the client
    // logged out.
    SendPacket(BuildLogoutNotice());
    Disconnect();
    SetInWorld(false);
    SetInGame(false);
    SetConnectionExpected(false);
    Login().onGameServer = false;
    EnsureConnection();
    OpenIntroSequenceGump(3, 1);
}

void OpenAccountPage(Gump*) { OpenPage(kAccountPage); }
void OpenRegistrationPage(Gump*) { OpenPage(kRegistrationPage); }
void OpenSupportPage(Gump*) { OpenPage(kSupportPage); }
void OpenRatingPage(Gump*) { OpenPage(kRatingPage); }

// --- The start-up videos in the program: their host ends the sequence in the main menu

namespace {

// Passes the video code's requests on to the client's globals. Several members share a name with a
// global and hide it, so the leading :: is essential: without it SetMusicEnabled or ShowMainMenu
// would call itself without end.
class ClientVideoHost final : public VideoSequenceHost {
public:
    bool MusicOption() override { return GetOption(BoolOpt::Music); }
    void SetMusicEnabled(bool enabled) override { ::SetMusicEnabled(enabled); }
    std::string VideoPath(const std::string& name) override
    {
        return ResolveFilePath(MakeExePath(("music\\" + name).c_str()));
    }
    // The smaller of the two sizes is reported, so that a frame fitted to it stays inside the
    // buffer: a screen width of 800 over a buffer 640 wide gives 640.
    int32_t ScreenWidth() override { return std::min(::ScreenWidth, ::BackBuffer.width); }
    int32_t ScreenHeight() override { return std::min(::ScreenHeight, ::BackBuffer.height); }
    uint16_t* BackBuffer() override { return ::BackBuffer.pixels; }
    void ClearBackBuffer() override { ::ClearBackBuffer(); }
    void DrawText(int32_t font, const std::u16string& text, int32_t x, int32_t y, int32_t wrapWidth,
                  bool centre) override
    {
        if (::BackBuffer.pixels == nullptr)
            return;
        // The selected font is shared with other text drawing, so the previous one is put back
        // afterwards.
        const int32_t previous = SetUnicodeFont(font);
        const ScreenRect clip{0, 0, 640, 480};
        DrawUnicodeTextWrapped(::BackBuffer.pixels, wrapWidth, ::BackBuffer.width, text.c_str(), x, y, 0xFFFF, clip,
                               centre);
        SetUnicodeFont(previous);
    }
    std::u16string Subtitle(int32_t id) override
    {
        StringTable* table = GetStringTable("intro", GetLanguageCode(), "intro", false, false, false);
        int32_t index = -1;
        // A missing table, line or text gives an empty subtitle rather than an error. The index is
        // only an output that FindByRange requires and is not used.
        const WString* line = table ? table->FindByRange(id, index) : nullptr;
        return line && line->GetText() ? std::u16string(line->GetText(), static_cast<size_t>(line->GetLength())) : std::u16string();
    }
    void ShowMainMenu() override { ::ShowMainMenu(); }
};

} // namespace

VideoSequenceHost& GetVideoHost()
{
    // One host serves the whole run, so the reference handed to a video gump stays valid however
    // long the gump lives.
    static ClientVideoHost host;
    return host;
}

void StartVideoSequence(bool showIntroAnim, bool firstLaunch)
{
    RunVideoGumpStep(GetVideoHost(), DescribeVideoStart(showIntroAnim, firstLaunch));
}

void OpenIntroSequenceGump(int32_t nextStep, int32_t skippable)
{
    new IntroSequenceGump(GetVideoHost(), nextStep, skippable != 0);
}
