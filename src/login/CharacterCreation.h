// Character creation: the profession screen, the appearance screen and the town choice that end
// in the creation packet 0x00. The character-selection screen opens it with its New button, with
// a double click on an empty row, and at once when the account has no character. Main thread
// only.
#pragma once

// Hides the character-selection screen and shows the profession screen, the first of creation.
void OpenProfessionGump();
// After the profession: the appearance screen (name, gender, hair and colours).
void OpenAppearanceScreen();
// After an accepted name: the town map, or the creation sent at once after a preset profession.
void OpenTownChoice();

#include <cstdint>
class Gump;
// A town number 0-8 drawn among the starting locations the server sent (all nine without a list).
int32_t DrawStartingTown();
// The location index 0x00 carries for a town: the list's entry (the first one for a town past
// the list or on a hole), 0xFF without a list.
uint8_t StartingLocationByte(int32_t town);
// The lowest key not used by the character list's rows, 0 without the list.
int32_t FreeCharacterSlot();
// Copies the appearance into the creation choices, takes the slot, remembers the name and sends
// 0x00 for the town; owner owns the waiting box.
void ApplyCharacterCreation(int32_t town, Gump* owner);

#include <optional>
#include <string>
// The description of town n from the "citytext" table: the paragraphs of block n + 1 (blocks end
// with an entry ".END" in any case; the first block belongs to no town), joined by blank lines.
// None without the table, past its end, or for an empty block.
std::optional<std::u16string> ReadCityText(int32_t town);
