// The client of the local translation server. It is built but never connects, so every request
// is refused; the options still configure it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace TranslationServer {
// Start-up, once the language is chosen: starts the client and hands it the language code.
void Start(std::string_view languageCode);
void Poll();
void Enable();
void SetAutomatic(bool automatic);
// One of the translator settings, by its configuration key.
void SetText(int32_t keyCode, const std::string& value);
void SetAddress(uint32_t address, uint16_t port);
} // namespace TranslationServer
