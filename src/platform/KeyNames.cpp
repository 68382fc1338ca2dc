#include "platform/KeyNames.h"

namespace platform {

namespace {

struct KeyRow {
    const char* name;
    uint16_t virtualKey;
};

// Scan code order, US layout. The keypad's virtual keys are those of its non-numeric keys.
constexpr KeyRow kKeys[kKeyNameScanCodes] = {
    {"", 0},                // 0x00
    {"Esc", 0x1B},          {"1", '1'},      {"2", '2'},      {"3", '3'},
    {"4", '4'},             {"5", '5'},      {"6", '6'},      {"7", '7'},
    {"8", '8'},             {"9", '9'},      {"0", '0'},      {"-", 0xBD},
    {"=", 0xBB},            {"Backspace", 0x08}, {"Tab", 0x09}, // 0x0F
    {"Q", 'Q'},             {"W", 'W'},      {"E", 'E'},      {"R", 'R'},
    {"T", 'T'},             {"Y", 'Y'},      {"U", 'U'},      {"I", 'I'},
    {"O", 'O'},             {"P", 'P'},      {"[", 0xDB},     {"]", 0xDD},
    {"Enter", 0x0D},        {"Ctrl", 0x11},  {"A", 'A'},      {"S", 'S'}, // 0x1F
    {"D", 'D'},             {"F", 'F'},      {"G", 'G'},      {"H", 'H'},
    {"J", 'J'},             {"K", 'K'},      {"L", 'L'},      {";", 0xBA},
    {"'", 0xDE},            {"`", 0xC0},     {"Shift", 0x10}, {"\\", 0xDC},
    {"Z", 'Z'},             {"X", 'X'},      {"C", 'C'},      {"V", 'V'}, // 0x2F
    {"B", 'B'},             {"N", 'N'},      {"M", 'M'},      {",", 0xBC},
    {".", 0xBE},            {"/", 0xBF},     {"Right Shift", 0x10}, {"Num *", 0x6A},
    {"Alt", 0x12},          {"Space", 0x20}, {"Caps Lock", 0x14}, {"F1", 0x70},
    {"F2", 0x71},           {"F3", 0x72},    {"F4", 0x73},    {"F5", 0x74}, // 0x3F
    {"F6", 0x75},           {"F7", 0x76},    {"F8", 0x77},    {"F9", 0x78},
    {"F10", 0x79},          {"Pause", 0x90}, {"Scroll Lock", 0x91}, {"Num 7", 0x24},
    {"Num 8", 0x26},        {"Num 9", 0x21}, {"Num -", 0x6D}, {"Num 4", 0x25},
    {"Num 5", 0x0C},        {"Num 6", 0x27}, {"Num +", 0x6B}, {"Num 1", 0x23}, // 0x4F
    {"Num 2", 0x28},        {"Num 3", 0x22}, {"Num 0", 0x2D}, {"Num Del", 0x2E},
    {"Sys Req", 0x2C},      {"", 0},         {"", 0xE2},      {"F11", 0x7A},
    {"F12", 0x7B}, // 0x58
};

// The names extended keys (bit 24 of the key data) take instead.
std::string_view ExtendedName(uint32_t scan)
{
    switch (scan) {
    case 0x1C: return "Num Enter";
    case 0x1D: return "Right Ctrl";
    case 0x35: return "Num /";
    case 0x37: return "Prnt Scrn";
    case 0x38: return "Right Alt";
    case 0x45: return "Num Lock";
    case 0x47: return "Home";
    case 0x48: return "Up";
    case 0x49: return "Page Up";
    case 0x4B: return "Left";
    case 0x4D: return "Right";
    case 0x4F: return "End";
    case 0x50: return "Down";
    case 0x51: return "Page Down";
    case 0x52: return "Insert";
    case 0x53: return "Delete";
    default: return {};
    }
}

} // namespace

std::string_view GetKeyNameText(uint32_t keyData)
{
    uint32_t scan = (keyData >> 16) & 0xFF;
    if (scan >= static_cast<uint32_t>(kKeyNameScanCodes))
        return {};
    if (keyData & (1u << 24)) {
        std::string_view name = ExtendedName(scan);
        if (!name.empty())
            return name;
    }
    return kKeys[scan].name;
}

uint32_t MapScanCodeToVirtualKey(uint32_t scanCode)
{
    return scanCode < static_cast<uint32_t>(kKeyNameScanCodes) ? kKeys[scanCode].virtualKey : 0;
}

uint32_t ScanKeyDataFromUsbUsage(uint32_t usage)
{
    constexpr uint32_t kExtended = 0x100;
    // Usages 0x04-0x64 in order: the letters, the digits, the main block, the function keys,
    // the navigation block and the keypad. A scan code with 0x100 is an extended key.
    constexpr uint16_t kMain[0x65 - 0x04] = {
        0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32, // A-M
        0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C, // N-Z
        0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B,                   // 1-9, 0
        0x1C, 0x01, 0x0E, 0x0F, 0x39,             // Enter, Esc, Backspace, Tab, Space
        0x0C, 0x0D, 0x1A, 0x1B, 0x2B, 0x2B,       // - = [ ] \ and the non-US #
        0x27, 0x28, 0x29, 0x33, 0x34, 0x35, 0x3A, // ; ' ` , . / Caps Lock
        0x3B, 0x3C, 0x3D, 0x3E, 0x3F, 0x40, 0x41, 0x42, 0x43, 0x44, 0x57, 0x58, // F1-F12
        0x37 | kExtended, 0x46, 0x45,             // Print Screen, Scroll Lock, Pause
        0x52 | kExtended, 0x47 | kExtended, 0x49 | kExtended, // Insert, Home, Page Up
        0x53 | kExtended, 0x4F | kExtended, 0x51 | kExtended, // Delete, End, Page Down
        0x4D | kExtended, 0x4B | kExtended, 0x50 | kExtended, 0x48 | kExtended, // Right, Left, Down, Up
        0x45 | kExtended, 0x35 | kExtended, 0x37, 0x4A, 0x4E, 0x1C | kExtended, // Num Lock, / * - +, Enter
        0x4F, 0x50, 0x51, 0x4B, 0x4C, 0x4D, 0x47, 0x48, 0x49, 0x52, 0x53, // keypad 1-9, 0, .
        0x56,                                     // the non-US \ beside the left Shift
    };
    uint32_t scan = 0;
    if (usage >= 0x04 && usage <= 0x64)
        scan = kMain[usage - 0x04];
    else if (usage >= 0xE0 && usage <= 0xE6) {
        // Left Ctrl, Shift, Alt, (Windows key), right Ctrl, Shift, Alt.
        constexpr uint16_t kModifiers[7] = {0x1D, 0x2A, 0x38, 0, 0x1D | kExtended, 0x36, 0x38 | kExtended};
        scan = kModifiers[usage - 0xE0];
    }
    return (scan & 0xFF) << 16 | ((scan & kExtended) != 0 ? 1u << 24 : 0u);
}

uint32_t MapVirtualKeyToScanCode(uint32_t virtualKey)
{
    if (virtualKey == 0)
        return 0;
    for (uint32_t scan = 1; scan < static_cast<uint32_t>(kKeyNameScanCodes); ++scan)
        if (kKeys[scan].virtualKey == virtualKey)
            return scan;
    return 0;
}

} // namespace platform
