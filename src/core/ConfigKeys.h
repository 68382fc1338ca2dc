// The configuration key table: every key of "qv.cfg" and "login.cfg" has a numeric code, and
// every reader and writer goes through the table (name to code when reading, code to name when
// writing). Names compare without case. Lookups are a linear walk of 156 rows: cheap next to the
// file reads around them.
//
// Some keys name a host, a file or a search path, or hold a secret. Those are marked local-only:
// they may come from the player's own files but never from a settings file a server supplies.
#pragma once

#include <cstdint>
#include <string_view>

namespace ConfigKey {
enum Code : int32_t {
    CdRomDataPath = 0, CacheSize = 1, HdUsage = 2, PlayerName = 3, Password = 4, Sound = 5,
    SoundVol = 6, Music = 7, MusicVol = 8, ObscenityFilter = 9, ObsceneWord = 10,
    FilterPassword = 11, PageFlip = 12, GDIFullScreen = 13, FrameCounter = 14, SavePassword = 15,
    FullScreen = 16, FullScreenRes = 17, GamePlayWindowSize = 18, UserLanguageCodeString = 19,
    EditServer = 20, UserCentral = 21, ShowIntroAnim = 23, Use565 = 24, EnableMessenger = 25,
    QVMessengerPing = 26, AutoLogIn = 27, OrderCacheOnStartup = 28, OrderCache = 29,
    RememberAcctPW = 30, GlobalQueue = 31, LoginServerFile = 32, LoginServer = 33,
    BackupLoginServer = 34, AcctID = 35, AcctLastName = 36, AcctPassword = 37, NextLoginKey = 38,
    DefaultChar = 39, MouseThread = 40, Mouse = 41, UseVerData = 42, SaveJournal = 43,
    JournalSaveFile = 44, JournalSaveUnicode = 45, NotorietyQuery = 46, UseCircleTrans = 47,
    CircleTransRadius = 48, CircleTransPos = 49, FilterPWOn = 50, Footsteps = 51, ShowTips = 52,
    LastTip = 53, CurrentVer = 54, BarkTimeModifier = 55, ScaleBarkTimes = 56,
    CombatHueColor = 57, FrameSkipping = 58, AllowPathfind = 59, HoldTabForCombat = 60,
    OffsetGumps = 61, AutoArrangeMinimized = 62, UnicodeSpeech = 63, AltKeyModNum = 64,
    Sound8Bit = 65, ReverseSpeakers = 66, ChatColorSelfText = 67, ChatColorSelfName = 68,
    ChatColorOpsText = 69, ChatColorOpsName = 70, ChatColorMutedText = 71,
    ChatColorMutedName = 72, ChatColorText = 73, ChatColorName = 74, ChatColorMenuOption = 75,
    ChatColorInput = 76, ChatColorSystemMessage = 77, ChatColorConferenceMenuBackground = 78,
    ChatColorCommandMenuBackground = 79, ChatColorUserListBackground = 80,
    ChatColorTextBackground = 81, ChatColorInputBackground = 82, ChatColorDialogBackground = 83,
    ChatFontNumber = 84, ChatSpaceWidth = 85, ChatAntiAlias = 86, BarkFontNumber = 87,
    ProfileColor1 = 88, ProfileColor2 = 89, HighlightColorInnocent = 90,
    HighlightColorFriend = 91, HighlightColorCanAttack = 92, HighlightColorCriminal = 93,
    HighlightColorEnemy = 94, HighlightColorMurderer = 95, AssumePlayAsGhost = 96,
    UseToolTips = 97, ToolTipFont = 98, ToolTipPreDelay = 99, ToolTipTextColor = 100,
    PopupHelpEnabled = 101, PopupHelpPreDelay = 102, PopupHelpTextColor = 103,
    PopupHelpTextFont = 104, PopupHelpSticky = 105, PopupHelpPersistant = 106,
    PartyMessageColor = 107, CensorFlesh = 108, CensorBlood = 109, CensoredBloodColor = 110,
    OmitBlood = 111, TranslationServer = 112, TranslationServerIPAddress = 113,
    TranslationServerTranslatorName = 114, TranslationServerSystranNFWMarker = 115,
    TranslationServerSystranTopicalGlossaries = 116, TranslationServerSystranDocumentType = 117,
    TranslationServerAutomatic = 118, SpamLimit = 119, AllowWindowResize = 120,
    FileManagerAddSearchPath = 121, GMHelpQueueLinesPerRequest = 122,
    GMHelpQueueMaxCharactersPerLine = 123, ColoredLighting = 124, ShadedFonts = 125,
    ClientFirstLaunch = 126, SkillReportDiff = 127, ShowIncomingNames = 128, StatReport = 129,
    LastServerID = 130, DarkNights = 131, AlwaysRun = 132, NewbieDesktop = 133,
    SaveDesktop = 134, CancelGumpOpen = 135, FilterWeather = 136, Season = 137,
    NumPassTries = 138, TreeCanopies = 139, Desolation = 140, CombatMusic = 141,
    ClientLogin = 142, ColorOutOfRange = 143, RuntimeDebugMsg = 144, ShiftForContext = 145,
    QuestionFlags = 146, DisableMenubar = 147, ItemPropsMode = 148, ItemPropsIcon = 149,
    HouseCacheSize = 150, CollectMetrics = 151, ObjectHandles = 152, GuildChatColor = 153,
    IgnoreGuildChat = 154, AllianceChatColor = 155, IgnoreAllianceChat = 156,
    None = 157,
    // The service channel's own keys (after the table's end mark): its server ("host,port"), the
    // mail domain of messenger addresses and the host of the web start page.
    ServiceServer = 158, ServiceMailDomain = 159, ServiceStartPageHost = 160,
};
} // namespace ConfigKey

struct ConfigKeyRow {
    const char* name;  // null ends the table
    int32_t code;
    bool localOnly;    // names a host, file or search path, or holds a secret
};

// The rows in table order, ended by a row whose name is null.
extern const ConfigKeyRow ConfigKeyTable[];

// The code of a key name (any case), or ConfigKey::None.
int32_t FindConfigKey(std::string_view name);
// The name of the row that carries the code, or null.
const char* ConfigKeyName(int32_t code);
// True for keys a server-supplied settings file must never set.
bool IsConfigKeyLocalOnly(int32_t code);
