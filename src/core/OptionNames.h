// The names of the user options, one list per table, in table order (the order decides which row
// a prefix finds first). Each list expands to the rows of its table (core/Options.cpp) and to the
// enumerators code uses to reach a row without spelling its name.
#pragma once

// Columns are name, starting value and default. A row whose whole name begins another row's name
// must stand first: "TranslationServer" precedes "TranslationServerAutomatic", or the shorter name
// would reach the longer row. Part of a name finds the earliest match, so "PopupHelp" means
// PopupHelpEnabled. Do not put a // comment inside a list, since the line continuation would make
// it swallow the rows that follow.
#define VELMORA_BOOL_OPTIONS(X) \
    X(Sound, 1, 1) \
    X(Music, 1, 1) \
    X(Footsteps, 1, 1) \
    X(AllowPathfind, 1, 1) \
    X(HoldTabForCombat, 1, 1) \
    X(OffsetGumps, 1, 1) \
    X(AutoArrangeMinimized, 1, 1) \
    X(AssumePlayAsGhost, 0, 0) \
    X(UseCircleTrans, 0, 0) \
    X(ScaleBarkTimes, 1, 1) \
    X(FrameSkipping, 0, 0) \
    X(NotorietyQuery, 1, 1) \
    X(ShowIntroAnim, 0, 0) \
    X(OrderCacheOnStartup, 0, 0) \
    X(SaveJournal, 0, 0) \
    X(JournalSaveUnicode, 0, 0) \
    X(RememberAcctPW, 0, 0) \
    X(GlobalQueue, 0, 0) \
    X(FilterPWOn, 0, 0) \
    X(ObscenityFilter, 1, 1) \
    X(FullScreen, 0, 0) \
    X(UseToolTips, 1, 1) \
    X(PopupHelpEnabled, 1, 1) \
    X(PopupHelpSticky, 0, 0) \
    X(PopupHelpPersistant, 1, 1) \
    X(TranslationServer, 0, 0) \
    X(TranslationServerAutomatic, 1, 1) \
    X(ColoredLighting, 1, 1) \
    X(ShadedFonts, 0, 0) \
    X(ShowIncomingNames, 1, 1) \
    X(StatReport, 1, 1) \
    X(DarkNights, 0, 0) \
    X(AlwaysRun, 0, 0) \
    X(NewbieDesktop, 0, 0) \
    X(TreeCanopies, 0, 0) \
    X(Desolation, 1, 1) \
    X(CombatMusic, 1, 1) \
    X(ColorOutOfRange, 1, 1) \
    X(ShiftForContext, 0, 0) \
    X(DisableMenubar, 0, 0) \
    X(ItemPropsIcon, 1, 1) \
    X(CollectMetrics, 1, 1) \
    X(ObjectHandles, 1, 1) \
    X(IgnoreGuildChat, 0, 0) \
    X(IgnoreAllianceChat, 0, 0)

// Columns are name, value, override flag, override value and default. The override flag starts at
// 0 in each row, so the value column counts until a setter stores an override. The named lookups
// reach these rows by the name with "$" appended, such as "PageFlip$".
#define VELMORA_ADVANCED_OPTIONS(X) \
    X(Sound8Bit, 0, 0, 0, 0) \
    X(ReverseSpeakers, 0, 0, 0, 0) \
    X(UnicodeSpeech, 0, 0, 0, 0) \
    X(MouseThread, 1, 0, 0, 1) \
    X(PageFlip, 1, 0, 0, 1) \
    X(GDIFullScreen, 0, 0, 0, 0) \
    X(Use565, 0, 0, 0, 0) \
    X(EnableMessenger, 1, 0, 0, 1) \
    X(QVMessengerPing, 1, 0, 0, 1)

// PartyMessageColor starts at 368 rather than its default, so a fresh "qv.cfg" carries the line.
#define VELMORA_COLOR_OPTIONS(X) \
    X(ChatColorInput, 31710, 31710, false) \
    X(ChatColorMenuOption, 32736, 32736, false) \
    X(ChatColorName, 15840, 15840, false) \
    X(ChatColorText, 32736, 32736, false) \
    X(ChatColorMutedName, 15, 15, false) \
    X(ChatColorMutedText, 31, 31, false) \
    X(ChatColorOpsName, 15375, 15375, false) \
    X(ChatColorOpsText, 31775, 31775, false) \
    X(ChatColorSelfName, 15855, 15855, false) \
    X(ChatColorSelfText, 32767, 32767, false) \
    X(ChatColorSystemMessage, 992, 992, false) \
    X(ChatColorTextBackground, 0, 0, false) \
    X(ChatColorInputBackground, 0, 0, false) \
    X(ChatColorUserListBackground, 0, 0, false) \
    X(ChatColorConferenceMenuBackground, 3171, 3171, false) \
    X(ChatColorCommandMenuBackground, 3171, 3171, false) \
    X(ChatColorDialogBackground, 0, 0, false) \
    X(ToolTipTextColor, 32767, 32767, false) \
    X(HighlightColorInnocent, 89, 89, true) \
    X(HighlightColorFriend, 63, 63, true) \
    X(HighlightColorCanAttack, 946, 946, true) \
    X(HighlightColorCriminal, 946, 946, true) \
    X(HighlightColorEnemy, 144, 144, true) \
    X(HighlightColorMurderer, 34, 34, true) \
    X(PopupHelpTextColor, 32767, 32767, false) \
    X(PartyMessageColor, 368, 144, true) \
    X(GuildChatColor, 63, 63, true) \
    X(AllianceChatColor, 89, 89, true)

// Columns are name, starting value and default. Each table is searched on its own, so the same
// word can mean different rows: "Sound" is a whole name among the on/off options but finds
// SoundVol here.
#define VELMORA_INT_OPTIONS(X) \
    X(SkillReportDiff, 10, 10) \
    X(SoundVol, 255, 255) \
    X(MusicVol, 255, 255) \
    X(BarkTimeModifier, 100, 100) \
    X(CircleTransRadius, 64, 64) \
    X(ToolTipPreDelay, 1000, 1000) \
    X(PopupHelpPreDelay, 1000, 1000) \
    X(QuestionFlags, 0, 0) \
    X(HouseCacheSize, 300, 300)

// Same columns and row type as the integer list, but a table and an enumeration of its own.
// "ToolTip" finds ToolTipFont here and ToolTipPreDelay among the integers.
#define VELMORA_FONT_OPTIONS(X) \
    X(ChatFontNumber, 2, 2) \
    X(BarkFontNumber, 0, 0) \
    X(PopupHelpTextFont, 1, 1) \
    X(ToolTipFont, 1, 1)

// Columns are name, starting text and default text. The ItemPropsMode texts must be ones that
// ItemPropsModeFromText knows; "Follow Mouse" gives mode 2.
#define VELMORA_STRING_OPTIONS(X) \
    X(FullScreenRes, "640x480", "640x480") \
    X(GamePlayWindowSize, "640x480", "640x480") \
    X(Language, "English", "English") \
    X(ItemPropsMode, "Follow Mouse", "Follow Mouse")
