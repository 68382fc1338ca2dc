// Plain file services of the configuration: reading a text file as lines the way the client's
// line reader splits them, replacing a file atomically, and turning outside names (account,
// shard, character) into one harmless path component. Paths are relative to the working
// directory, where the client keeps "qv.cfg" and the "Desktop" folders.
#pragma once

#include "core/DataFiles.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// One line of a text file: its text and the byte range it covers, line end included.
struct ConfigLine {
    std::string text;
    size_t begin = 0;
    size_t end = 0;
};

// Splits at CR, LF, CR LF or LF CR; two equal line-end characters in a row hold an empty line
// between them. Lines are kept whole, however long. No empty line follows a final line end.
std::vector<ConfigLine> SplitConfigLines(std::string_view bytes);

// The key and the value of a setting line. The key runs to the first blank, tab, line end,
// form feed or "="; the value starts after a run of those. With stopAtBlank the value also ends
// at a blank (the raw-value reader); otherwise blanks belong to it.
struct ConfigKeyValue {
    std::string_view key;
    std::string_view value;
};
ConfigKeyValue SplitConfigLine(std::string_view line, bool stopAtBlank);

// An outside name as one path component, distinct names giving distinct components: separators,
// the characters a Windows folder refuses, control characters, '%', each byte that is not part of
// a well-formed UTF-8 character, the dots of "." and ".." and a trailing space or dot become "%XX"
// (upper-case hex); an empty name becomes "%".
std::string SafePathComponent(std::string_view name);
std::string SafeCharacterFolderName(std::string_view name);

// The path of a per-character file: "Desktop/common/<file>" while settings are stored on the
// server (when serverVariant allows it), else "Desktop/<account>/<shard>/<character>/<file>";
// an account named "common" (any case) is "%43ommon" / "%63ommon", apart from the server's folder.
std::string CharacterFilePath(std::string_view fileName, bool serverVariant);
// True when a shard and a character are chosen, so that per-character files apply.
bool HasCharacterFolder();
