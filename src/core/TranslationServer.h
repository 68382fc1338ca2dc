// The client of the local translation server.
#pragma once

namespace TranslationServer {
void Poll();
}
