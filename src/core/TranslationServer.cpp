#include "core/TranslationServer.h"

#include "core/Placeholder.h"

void TranslationServer::Poll() { VELMORA_PLACEHOLDER("translation client"); }

void TranslationServer::Enable() { VELMORA_PLACEHOLDER("translation client"); }
void TranslationServer::SetAutomatic(bool) { VELMORA_PLACEHOLDER("translation client"); }
void TranslationServer::SetText(int32_t, const std::string&) { VELMORA_PLACEHOLDER("translation client"); }
void TranslationServer::SetAddress(uint32_t, uint16_t) { VELMORA_PLACEHOLDER("translation client"); }
