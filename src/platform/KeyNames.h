// The keyboard's key names and scan-code translation as Windows gives them for the US layout:
// the names GetKeyNameText returns (the ones "keynames.txt" lists, one per scan code) and the
// virtual-key code MapVirtualKey gives a scan code (MAPVK_VSC_TO_VK: left and right keys alike,
// the keypad as its non-numeric keys). Saved macro files name keys this way, so these tables
// must match a Windows install for a file to load back unchanged. Pure tables; any thread.
#pragma once

#include <cstdint>
#include <string_view>

namespace platform {

// Scan codes 0-88 are the keys macros bind.
inline constexpr int32_t kKeyNameScanCodes = 89;

// The key name for key data (scan code in bits 16-23, bit 24 the extended-key flag; bit 25 and
// the other bits are ignored), as GetKeyNameText gives it; empty for a key without a name.
std::string_view GetKeyNameText(uint32_t keyData);
// The virtual-key code of a scan code, 0 when the key has none.
uint32_t MapScanCodeToVirtualKey(uint32_t scanCode);
// The scan code of a virtual-key code, 0 when no key of scan code 1-88 gives it.
// tests only: tests reach this step alone; the program reaches it inside a larger one or through a sibling.
uint32_t MapVirtualKeyToScanCode(uint32_t virtualKey);
// The scan-code bits of key data (the scan code in bits 16-23, the extended-key flag in bit 24)
// for a key given by its USB keyboard usage, the numbering SDL's scancodes follow; 0 for a key
// that has no scan code a macro can name. A window system that reports keys by usage must turn
// them into these bits, or the names of keys (and the macros saved by name) come out wrong.
uint32_t ScanKeyDataFromUsbUsage(uint32_t usage);

} // namespace platform
