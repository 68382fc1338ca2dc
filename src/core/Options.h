// The user options, read and set by name. Six static tables hold them, one per kind of value:
// on/off, advanced on/off, colour, integer, font and text. A name matches the first row whose
// name it begins (prefix match, exact case, table order); a name ending in "$" is looked up,
// without the "$", in the advanced table. A name that matches no row reads as 0, false or the
// empty text and changes nothing. The modules that act on an option (screen mode, sound, popup
// help...) hear the setters through core/ConfigObserver.h. Lookups walk at most 45 rows.
#pragma once

#include "core/OptionNames.h"

#include <cstdint>
#include <string>
#include <string_view>

// Every option by enumerator, for code: a misspelt option does not compile. Lookups by name stay
// for the text that comes from files, the options gump and the server.
#define X(name, ...) name,
enum class BoolOpt : uint8_t { VELMORA_BOOL_OPTIONS(X) Count };
enum class AdvancedOpt : uint8_t { VELMORA_ADVANCED_OPTIONS(X) Count };
enum class ColorOpt : uint8_t { VELMORA_COLOR_OPTIONS(X) Count };
enum class IntOpt : uint8_t { VELMORA_INT_OPTIONS(X) Count };
enum class FontOpt : uint8_t { VELMORA_FONT_OPTIONS(X) Count };
enum class StringOpt : uint8_t { VELMORA_STRING_OPTIONS(X) Count };
#undef X

// An advanced option reads its override once it was overridden.
bool GetOption(BoolOpt option);
bool GetOption(AdvancedOpt option);
int32_t GetOption(ColorOpt option);
int32_t GetOption(IntOpt option);
int32_t GetOption(FontOpt option);
std::string GetOption(StringOpt option);
void SetOption(BoolOpt option, bool value);
void SetOption(ColorOpt option, int32_t value);
void SetOption(IntOpt option, int32_t value);
void SetOption(FontOpt option, int32_t value);
void SetOption(StringOpt option, std::u16string_view value);

bool IsBoolOption(std::u16string_view name);
// For an advanced row, its override value once it was overridden.
bool GetBoolOption(std::u16string_view name);
bool GetBoolOptionDefault(std::u16string_view name);
// An advanced name ("...$") sets the row's override and marks the advanced options changed when
// the value differs from what the option read before.
void SetBoolOption(std::u16string_view name, bool value);

// Rows, and the names "%SpeechHue", "%EmoteHue", "%PartyMessageColor", "%GuildChatColor" and
// "%AllianceChatColor".
bool IsColorOption(std::u16string_view name);
int32_t GetColorOption(std::u16string_view name);
// For "%SpeechHue" and "%EmoteHue" a random hue from 1 to 1000.
int32_t GetColorOptionDefault(std::u16string_view name);
void SetColorOption(std::u16string_view name, int32_t value);

int32_t GetIntOption(std::u16string_view name);
int32_t GetIntOptionDefault(std::u16string_view name);
void SetIntOption(std::u16string_view name, int32_t value);

int32_t GetFontOption(std::u16string_view name);
int32_t GetFontOptionDefault(std::u16string_view name);
void SetFontOption(std::u16string_view name, int32_t value);

// The 8-bit value text of a text option.
std::string GetStringOption(std::u16string_view name);
std::string GetStringOptionDefault(std::u16string_view name);
// The text is narrowed to its low bytes.
void SetStringOption(std::u16string_view name, std::u16string_view value);

// The width and height of a "<width>x<height>" text (GamePlayWindowSize); false when the text
// does not start so.
[[nodiscard]] bool ParseWindowSize(std::string_view text, int32_t& width, int32_t& height);
// "At Icon" 0, "Always Up" 1, "Follow Mouse" 2, "Single Click" 3 (leading characters, any
// case); -1 for other texts (ItemPropsMode).
int32_t ItemPropsModeFromText(std::string_view text);

// Set when an advanced option was changed to a new value; the options gump clears it before it
// applies its changes and tells the player that a restart is needed when it is set afterwards.
bool AdvancedOptionsChanged();
void ClearAdvancedOptionsChanged();

// Makes a character name usable as a folder name: with none of \ / : * ? " < > | . in it only a
// final blank becomes "_"; otherwise the pieces between those characters (empty ones dropped)
// are joined, each followed by "_", and a final blank becomes "_".
// tests only: tests reach this step alone; the program reaches it inside a larger one or through a sibling.
void SanitizeFileName(std::string& name);

// Every table, the advanced overrides and the text options back to their start values (tests).
// tests only: a test puts the state in place that the program reaches on its own.
void ResetOptionTablesForTesting();
