// Until the translation client lands there is nothing to poll.
#include "core/TranslationServer.h"

void TranslationServer::Poll() {}
