// The effect of every configuration key.
// The modules above core that act on a key hear it through core/ConfigObserver.h once the key's
// option or setting holds its new value.
#include "core/CharacterData.h"
#include "core/Config.h"
#include "core/ConfigProblems.h"
#include "core/ConfigObserver.h"
#include "core/TranslationServer.h"
#include "core/Session.h"
#include "core/ConfigKeys.h"
#include "core/FileManager.h"
#include "core/FilterPassword.h"
#include "core/OptionTables.h"
#include "core/PasswordStore.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <strings.h>

namespace {

// Set once a GDIFullScreen line has been applied. From then on PageFlip leaves that option alone,
// so the explicit key wins in either order of the two lines. ResetConfigSettings clears it through
// ResetConfigReadMarks.
bool g_gdiFullScreenRead = false;

bool Equals(const std::string& value, const char* text) { return strcasecmp(value.c_str(), text) == 0; }

// Only these two words, in any case, count as on. "true" and "1" are off for the keys that use
// this; TrueYesOnNumber is the wider test.
bool OnYes(const std::string& value) { return Equals(value, "on") || Equals(value, "yes"); }

// Reads the leading number: "12abc" gives 12 and "abc" gives 0. Where long has 64 bits a larger
// number is held at the 32-bit limit instead of wrapping, so "99999999999" becomes 2147483647.
int32_t Number(const std::string& value)
{
    long n = std::strtol(value.c_str(), nullptr, 10);
    if (n > INT32_MAX)
        return INT32_MAX;
    if (n < INT32_MIN)
        return INT32_MIN;
    return static_cast<int32_t>(n);
}

// Any number but 0 is true, negative ones included. Other words convert to 0 and are therefore
// false.
bool TrueYesOnNumber(const std::string& value)
{
    return Equals(value, "true") || OnYes(value) || Number(value) != 0;
}

// Not the opposite of TrueYesOnNumber: a word such as "maybe" is neither, and "00" is not the
// exact "0" this asks for. Each key decides what such text does.
bool FalseNoOffZero(const std::string& value)
{
    return Equals(value, "false") || Equals(value, "no") || Equals(value, "off") || value == "0";
}

// The option of the key's own name: an on/off row, else an advanced row.
void SetNamedBool(const char* name, bool value)
{
    // The names are compared as text, so a key handled here needs an option row of exactly the
    // same name, with the same case.
    for (BoolOption& row : BoolOptions())
        if (std::string_view(row.name) == name) {
            row.value = value ? 1 : 0;
            return;
        }
    AdvancedBoolOptionRow(name).value = value ? 1 : 0;
}

uint32_t PackAddress(int a, int b, int c, int d)
{
    return (static_cast<uint32_t>(a & 0xFF) << 24) | (static_cast<uint32_t>(b & 0xFF) << 16) |
           (static_cast<uint32_t>(c & 0xFF) << 8) | static_cast<uint32_t>(d & 0xFF);
}

// Both outputs are written even when the text matches only in part, with 0 for what was not read.
// Text that might not match has to be tested first if the outputs hold a default worth keeping.
bool ParseDotted(const std::string& value, uint32_t& address, uint16_t& port)
{
    int a = 0, b = 0, c = 0, d = 0, p = 0;
    int got = std::sscanf(value.c_str(), "%d.%d.%d.%d,%d", &a, &b, &c, &d, &p);
    address = PackAddress(a, b, c, d);
    port = static_cast<uint16_t>(p);
    return got == 5;
}

// A server address the client can connect to; one that names no such place is refused with its
// line, never cut down to another address or port.
bool IsUsableServerAddress(int32_t code, const std::string& value)
{
    // An empty problem means usable. Otherwise the line is reported through RefuseConfigLine,
    // which adds the file and line being read.
    const std::string problem = ServerAddressProblem(value);
    if (problem.empty())
        return true;
    RefuseConfigLine(ConfigKeyName(code), value, problem);
    return false;
}

// Appends one server in file order, without looking for duplicates; entries beyond
// kMaxLoginServers are dropped without a report.
void AddLoginServer(std::vector<LoginServerEntry>& list, const std::string& value)
{
    if (list.size() >= kMaxLoginServers)
        return;
    LoginServerEntry entry;
    if (IsDottedAddressWithPort(value))
        ParseDotted(value, entry.address, entry.port);
    else
        entry.host = value;
    list.push_back(std::move(entry));
}

void ApplySecret(std::string& destination, const std::string& value)
{
    // A value that cannot be decrypted leaves the earlier one in place, so a damaged line does not
    // blank a password already held.
    if (std::optional<std::string> clear = UnprotectSecret(value))
        destination = std::move(*clear);
}

// A search path from the player's file. Names are appended to it, so it gets a final separator;
// one that does not fit the file manager's list is skipped rather than ending the client.
void AddConfiguredSearchPath(std::string path)
{
    // The path must not be empty, because back() needs a last character; ApplyConfigText does not
    // pass on empty values.
    if (path.back() != '/' && path.back() != '\\')
        path += '/';
    // Tested after the separator was added, so the length compared is the one handed over. The
    // longest path accepted has kSearchPathCapacity - 1 characters.
    if (path.size() >= kSearchPathCapacity || GetSearchPathCount() >= kMaxSearchPaths)
        return;
    AddSearchPath(std::string_view(path));
}

// The highlight codes must stay consecutive and in the order of highlightColors, since code minus
// this value is the index into that array.
constexpr int32_t kHighlightFirst = ConfigKey::HighlightColorInnocent;

} // namespace

void ResetConfigReadMarks() { g_gdiFullScreenRead = false; }

// Carries out one key: first the checks that may ignore it, then the switch that stores the value,
// then the observers. A key stopped by the checks reaches neither the switch nor the observers.
// Values that a case ignores, such as DefaultChar=7, still get to the observers, so they should
// read the setting rather than trust the text.
void ApplyConfigKey(int32_t code, const std::string& value, bool mainFile)
{
    using namespace ConfigKey;
    ConfigSettings& s = GetConfigSettings();
    if (mainFile && (code == LoginServer || code == BackupLoginServer))
        return; // login servers come only from the login-server file
    const char* name = ConfigKeyName(code);
    // Checked before the switch, so a refused line leaves the earlier address as it was. The
    // parsing further down relies on this for octets up to 255 and ports from 1 to 65535.
    if ((code == LoginServer || code == BackupLoginServer || code == EditServer || code == UserCentral ||
         code == TranslationServerIPAddress) &&
        !IsUsableServerAddress(code, value))
        return;

    switch (code) {
    // On/yes keys that set the option of their own name.
    case Sound: case Music: case ObscenityFilter: case FullScreen: case ShowIntroAnim:
    case OrderCacheOnStartup: case RememberAcctPW: case JournalSaveUnicode: case NotorietyQuery:
    case UseCircleTrans: case FilterPWOn: case Footsteps: case ScaleBarkTimes: case FrameSkipping:
    case AllowPathfind: case HoldTabForCombat: case OffsetGumps: case AutoArrangeMinimized:
    case UnicodeSpeech: case Sound8Bit: case ReverseSpeakers: case AssumePlayAsGhost:
    case UseToolTips: case ColoredLighting: case ShadedFonts: case ShowIncomingNames:
    case StatReport: case DarkNights: case AlwaysRun: case NewbieDesktop: case TreeCanopies:
    case Desolation: case CombatMusic: case ShiftForContext: case DisableMenubar:
    case ItemPropsIcon: case CollectMetrics: case ObjectHandles:
        // The result is always stored, so any text other than "on" or "yes" switches the option
        // off.
        SetNamedBool(name, OnYes(value));
        break;

    // On/yes keys that set a setting of their own.
    case FrameCounter: s.frameCounter = OnYes(value); break;
    case AutoLogIn: s.autoLogIn = OnYes(value); break;
    case UseVerData: s.useVerData = OnYes(value); break;
    case ShowTips: s.showTips = OnYes(value); break;
    case ChatAntiAlias: s.chatAntiAlias = OnYes(value); break;
    case CensorFlesh: s.censorFlesh = OnYes(value); break;
    case CensorBlood: s.censorBlood = OnYes(value); break;
    case OmitBlood: s.omitBlood = OnYes(value); break;
    case ClientFirstLaunch: s.clientFirstLaunch = OnYes(value); break;
    case FilterWeather: s.filterWeather = OnYes(value); break;

    // True/yes/on/number keys.
    case EnableMessenger: case QVMessengerPing: case IgnoreGuildChat: case IgnoreAllianceChat:
        SetNamedBool(name, TrueYesOnNumber(value));
        break;
    case PopupHelpSticky:
        SetNamedBool(name, TrueYesOnNumber(value));
        break;
    // Qualified because the using directive brings in a key of the same name as the scope used in
    // the calls below; the bare name would be ambiguous as a case label. In front of "::" only
    // scopes and types are looked up, so the calls need no prefix.
    case ConfigKey::TranslationServer:
        SetNamedBool(name, TrueYesOnNumber(value));
        if (TrueYesOnNumber(value))
            TranslationServer::Enable();
        break;
    case TranslationServerAutomatic:
        SetNamedBool(name, TrueYesOnNumber(value));
        TranslationServer::SetAutomatic(TrueYesOnNumber(value));
        break;

    // Other on/off keys.
    case HdUsage: s.hdUsageMax = Equals(value, "max"); break;
    // Sets two options from one key: "on" gives flip 1 and GDI 0, "gdi" gives 0 and 1, "off" gives
    // 0 and 0. The GDI half applies only while no GDIFullScreen line has been applied.
    case PageFlip:
        if (!g_gdiFullScreenRead)
            OptionRow(AdvancedOpt::GDIFullScreen).value = 0;
        if (OnYes(value)) {
            OptionRow(AdvancedOpt::PageFlip).value = 1;
        } else {
            OptionRow(AdvancedOpt::PageFlip).value = 0;
            if (Equals(value, "gdi") && !g_gdiFullScreenRead)
                OptionRow(AdvancedOpt::GDIFullScreen).value = 1;
        }
        break;
    case GDIFullScreen:
        g_gdiFullScreenRead = true;
        OptionRow(AdvancedOpt::GDIFullScreen).value = OnYes(value);
        break;
    case Use565:
        // The shifts and masks of the colour arithmetic are the constant 5-5-5 ones
        // (graphics/ColorTables.h); the key switches only the screen's format.
        OptionRow(AdvancedOpt::Use565).value = OnYes(value);
        break;
    case OrderCache: {
        bool startup = false;
        size_t pos = 0;
        // Takes the comma-separated items one by one; a single "startup" among them is enough and
        // the others have no effect. Items are not trimmed, so a blank before the word prevents
        // the match. A comma at the end yields one empty item and then the loop stops.
        while (pos <= value.size()) {
            size_t comma = value.find(',', pos);
            std::string item = value.substr(pos, comma == std::string::npos ? std::string::npos : comma - pos);
            startup = startup || Equals(item, "startup");
            if (comma == std::string::npos)
                break;
            pos = comma + 1;
        }
        // The same option that the OrderCacheOnStartup key sets, so of the two lines the later one
        // decides.
        OptionRow(BoolOpt::OrderCacheOnStartup).value = startup;
        break;
    }
    case GlobalQueue:
        // This key can only switch the option on; any other value leaves it as it is.
        if (OnYes(value))
            OptionRow(BoolOpt::GlobalQueue).value = 1;
        break;
    case MouseThread:
        OptionRow(AdvancedOpt::MouseThread).value = OnYes(value) || Equals(value, "fast");
        break;
    // Sets the same option as MouseThread, but words other than "slow" and "fast" change nothing,
    // whereas MouseThread treats unknown words as off.
    case Mouse:
        if (Equals(value, "slow"))
            OptionRow(AdvancedOpt::MouseThread).value = 0;
        else if (Equals(value, "fast"))
            OptionRow(AdvancedOpt::MouseThread).value = 1;
        break;
    // The client's own options section writes "PopupHelpEnabled=on" when the player chose it, so
    // the line takes its value; clearing it for any value would turn popup help off on every
    // start. Naming it still marks popup help as configured (the popup text's language test).
    case PopupHelpEnabled: OptionRow(BoolOpt::PopupHelpEnabled).value = FalseNoOffZero(value) ? 0 : 1; break;
    // The reverse of the on/yes keys: everything counts as on unless it is one of the off words.
    case PopupHelpPersistant: OptionRow(BoolOpt::PopupHelpPersistant).value = FalseNoOffZero(value) ? 0 : 1; break;
    case AllowWindowResize:
        // Two separate tests, because text that is neither a yes nor a no has to keep the current
        // setting.
        if (TrueYesOnNumber(value))
            s.allowWindowResize = 1;
        if (FalseNoOffZero(value))
            s.allowWindowResize = 0;
        break;
    case ColorOutOfRange: OptionRow(BoolOpt::ColorOutOfRange).value = OnYes(value); break;
    case RuntimeDebugMsg:
        // Only "on" is accepted, not "yes", and no value switches the messages off again; that
        // takes a reset of the settings.
        if (Equals(value, "on"))
            s.runtimeDebugMsg = 1;
        break;

    // Number keys.
    case CacheSize: s.cacheSize = Number(value); break;
    case SoundVol: case MusicVol: case BarkTimeModifier: case QuestionFlags:
        IntOptionRow(name).value = Number(value);
        break;
    case LastTip: s.lastTip = Number(value); break;
    case CurrentVer: s.currentVer = Number(value); break;
    case AltKeyModNum: s.altKeyModNum = Number(value); break;
    case ChatSpaceWidth: s.chatSpaceWidth = Number(value); break;
    case SpamLimit: s.spamLimit = Number(value); break;
    case ClientLogin: s.clientLogin = Number(value); break;
    case ChatFontNumber: case BarkFontNumber: case PopupHelpTextFont:
        FontOptionRow(name).value = Number(value);
        break;
    case PartyMessageColor:
        ColorOptionRow(name).value = Number(value);
        // The speech style keeps its own copy of the hue in 16 bits, so the option and the copy
        // have to be set together. The value is a plain number here, not a colour for
        // ParseColorText.
        GetSpeechStyle().partySpeechHue = static_cast<uint16_t>(Number(value));
        break;
    case GuildChatColor: case AllianceChatColor:
        ColorOptionRow(name).value = Number(value);
        break;
    case NextLoginKey: s.nextLoginKey = static_cast<uint8_t>(Number(value)); break;
    case DefaultChar:
        // An out-of-range slot is ignored, not moved to the nearest one: 7 keeps the earlier
        // choice. Text without a number reads as 0 and does select slot 0.
        if (int32_t slot = Number(value); slot >= 0 && slot <= 4)
            s.defaultChar = slot;
        break;
    case CircleTransRadius: case HouseCacheSize:
        IntOptionRow(name).value = Number(value);
        break;
    // Here out-of-range values are pulled in instead of ignored: 7 becomes 2 and -1 becomes 0.
    case ToolTipFont: FontOptionRow(name).value = std::min(std::max(Number(value), 0), 2); break;
    case ToolTipPreDelay: case PopupHelpPreDelay:
        // A lower bound only: 20 becomes 100, while a large delay is kept.
        IntOptionRow(name).value = std::max(Number(value), 100);
        break;
    // An upper bound only: 250 becomes 100, while smaller and negative numbers pass.
    case SkillReportDiff: IntOptionRow(name).value = std::min(Number(value), 100); break;
    case LastServerID: s.lastServerId = std::max(Number(value), 0); break;

    // Colour keys.
    case CombatHueColor: s.combatHueColor = ParseColorText(value.c_str()); break;
    case ChatColorSelfText: case ChatColorSelfName: case ChatColorOpsText: case ChatColorOpsName:
    case ChatColorMutedText: case ChatColorMutedName: case ChatColorText: case ChatColorName:
    case ChatColorMenuOption: case ChatColorInput: case ChatColorSystemMessage:
    case ChatColorConferenceMenuBackground: case ChatColorCommandMenuBackground:
    case ChatColorUserListBackground: case ChatColorTextBackground: case ChatColorInputBackground:
    case ChatColorDialogBackground: case ToolTipTextColor: case PopupHelpTextColor:
        ColorOptionRow(name).value = ParseColorText(value.c_str());
        break;
    case ProfileColor1: s.profileColor1 = ParseColorText(value.c_str()); break;
    case ProfileColor2: s.profileColor2 = ParseColorText(value.c_str()); break;
    case CensoredBloodColor: s.censoredBloodColor = ParseColorText(value.c_str()); break;
    case HighlightColorInnocent: case HighlightColorFriend: case HighlightColorCanAttack:
    case HighlightColorCriminal: case HighlightColorEnemy: case HighlightColorMurderer:
        // Setting and option hold different forms of the value. For "16711680" the array gets the
        // 15-bit red 31744 with bit 0 set, 31745, while the option row keeps 16711680 as written.
        s.highlightColors[static_cast<size_t>(code - kHighlightFirst)] = ParseColorText(value.c_str()) | 1;
        ColorOptionRow(name).value = Number(value);
        break;

    // Text keys. Values are kept whole: a path or name is never cut to a buffer size.
    case CdRomDataPath: s.dataPath = value; break;
    // The tests for empty text in this group matter to direct callers, since ApplyConfigText has
    // already dropped empty values; they keep the name or default in place.
    case PlayerName: if (!value.empty()) s.playerName = value; break;
    case FullScreenRes: case GamePlayWindowSize: case ItemPropsMode: StringOptionRow(name).value = value; break;
    case LoginServerFile: s.loginServerFile = value; break;
    case AcctID: if (!value.empty()) s.accountName = value; break;
    case AcctLastName: if (!value.empty()) s.accountLastName = value; break;
    case JournalSaveFile:
        s.journalSaveFile = value;
        // Naming a file is also what switches journal saving on; the key has no value that
        // switches it off.
        OptionRow(BoolOpt::SaveJournal).value = 1;
        break;
    case FileManagerAddSearchPath: AddConfiguredSearchPath(value); break;
    case ServiceServer: s.serviceServer = value; break;
    case ServiceMailDomain: if (!value.empty()) s.serviceMailDomain = value; break;
    case ServiceStartPageHost: if (!value.empty()) s.serviceStartPageHost = value; break;
    case TranslationServerTranslatorName: case TranslationServerSystranNFWMarker:
    case TranslationServerSystranTopicalGlossaries: case TranslationServerSystranDocumentType:
        TranslationServer::SetText(code, value);
        break;

    // Secrets.
    case Password: if (!value.empty()) ApplySecret(s.password, value); break;
    // Stored as a salted hash, so there is no clear text to recover and ApplySecret cannot be used
    // for it.
    case FilterPassword: if (!value.empty()) ApplyStoredFilterPassword(value); break;
    case AcctPassword:
        // Depends on the remember switch being applied already, which ApplyConfigText ensures with
        // its first pass. A direct caller has to apply that key first, or the password is ignored.
        if (!value.empty() && IsAccountPasswordRemembered())
            ApplySecret(s.accountPassword, value);
        break;

    // Addresses.
    case EditServer:
        if (IsDottedAddressWithPort(value)) {
            ParseDotted(value, s.editServerAddress, s.editServerPort);
        } else {
            // A failed look-up leaves these zeros, so the earlier server is overwritten with
            // address 0, which CheckLoginServerNamed counts as no server. The look-up runs while
            // the file is being read and may hold up the reading.
            int32_t a = 0, b = 0, c = 0, d = 0, port = 0;
            ResolveHostPort(value, a, b, c, d, port);
            s.editServerAddress = PackAddress(a, b, c, d);
            s.editServerPort = static_cast<uint16_t>(port);
        }
        break;
    case UserCentral: ParseDotted(value, s.userCentralAddress, s.userCentralPort); break;
    case LoginServer:
        AddLoginServer(s.loginServers, value);
        // The first server added becomes the current one; later lines only extend the list, and a
        // choice already made is kept.
        if (s.currentLoginServer < 0 && !s.loginServers.empty())
            s.currentLoginServer = 0;
        break;
    case BackupLoginServer: AddLoginServer(s.backupLoginServers, value); break;
    case TranslationServerIPAddress: {
        // The loopback address and this port remain in use unless the value is a dotted address
        // with a port of four or five digits.
        uint32_t address = PackAddress(127, 0, 0, 1);
        uint16_t port = 28888;
        if (IsDottedAddressWithPort(value))
            ParseDotted(value, address, port);
        TranslationServer::SetAddress(address, port);
        break;
    }

    // Keys without an effect when read (UserLanguageCodeString is read through ReadConfigValue).
    default:
        break;
    }
    // Runs last, so an observer that reads the option or setting finds the new value. The text
    // passed along is the one from the line, before any clamping or conversion.
    NotifyConfigObservers([&](ConfigObserver& observer) { observer.OnConfigKeyApplied(code, value); });
}
