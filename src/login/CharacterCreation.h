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
