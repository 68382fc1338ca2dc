// The writers of the option tables. Both keep every line of the existing file that is not an
// option (account lines, comments, keys set only by hand) in front of a separator line, then
// write the options: every on/off option, and of the other kinds those that differ from their
// defaults. Files are replaced atomically; a file that does not exist is not created.
#pragma once

#include <string>

// The separator between kept lines and the written options.
inline constexpr char kOptionSeparatorLine[] = ";------------------------------";

// Rewrites "qv.cfg" in the working directory.
void SaveConfig();
// SaveConfig, the character's hue file, then the per-character "qv.cfg" when it exists.
void SaveCharacterConfig();

// The separator and the option lines as the writers produce them (CR LF line ends). The
// per-character form leaves out the account-password rows.
std::string FormatOptionSection(bool perCharacter);
