// Bytes as translation-server replies into the reply handling while requests are pending: the
// first byte picks how many requests wait, the rest is cut into replies whose first bytes often
// name one of them.
#include "core/TranslationServer.h"

#include <cstdint>
#include <vector>

namespace {

void Ignore(void*, int32_t, const char16_t*, const char16_t*) {}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    namespace ts = TranslationServer;
    ts::ResetForTesting();
    ts::Enable();
    ts::Start("enu");
    ts::SetConnectedForTesting(true);
    ts::SetSourceLanguage("deu");
    size_t i = 0;
    const int32_t requests = size > 0 ? data[i++] % 80 : 0;
    for (int32_t r = 0; r < requests; ++r)
        ts::RequestTranslation(r % 2 != 0 ? u"prefix: " : nullptr, u"text", Ignore, nullptr, r);
    while (i < size) {
        const size_t length = data[i++] % 64;
        std::vector<uint8_t> reply(data + i, data + std::min(size, i + length));
        i += reply.size();
        if (reply.size() >= 4 && requests > 0 && (reply[0] & 1) != 0) {
            const auto id = static_cast<uint32_t>(1 + reply[1] % requests);
            for (int b = 0; b < 4; ++b)
                reply[static_cast<size_t>(b)] = static_cast<uint8_t>(id >> (8 * b));
        }
        ts::HandleReply(reply);
    }
    ts::ResetForTesting();
    return 0;
}
