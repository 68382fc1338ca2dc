// The client of the local translation server. It is built but never connects, so every request
// is refused; the options still configure it.
#pragma once

#include <cstdint>
#include <string>

namespace TranslationServer {
void Poll();
void Enable();
void SetAutomatic(bool automatic);
// One of the translator settings, by its configuration key.
void SetText(int32_t keyCode, const std::string& value);
void SetAddress(uint32_t address, uint16_t port);
} // namespace TranslationServer
