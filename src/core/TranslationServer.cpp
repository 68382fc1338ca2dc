#include "core/TranslationServer.h"

#include "core/Placeholder.h"

// The client refuses every request meanwhile, so nothing is lost by not starting it.
void TranslationServer::Start(std::string_view) { VELMORA_PLACEHOLDER("translation client"); }
void TranslationServer::Poll() { VELMORA_PLACEHOLDER("translation client"); }

void TranslationServer::Enable() { VELMORA_PLACEHOLDER("translation client"); }
void TranslationServer::SetAutomatic(bool) { VELMORA_PLACEHOLDER("translation client"); }
void TranslationServer::SetText(int32_t, const std::string&) { VELMORA_PLACEHOLDER("translation client"); }
void TranslationServer::SetAddress(uint32_t, uint16_t) { VELMORA_PLACEHOLDER("translation client"); }
