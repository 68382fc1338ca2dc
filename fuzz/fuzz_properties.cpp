// Object properties on arbitrary bytes: byte 0 picks the packet (0 the reply 0xD6, 1 the
// revision 0xDC, 2 the body of 0xBF 0x10, 3 the transfer log 0xDB written in a private folder);
// the rest is the packet after its header. The cache holds lists from earlier inputs; after each
// input the title and tooltip texts of a few serials are built.
#include "FuzzChecks.h"
#include "FuzzInput.h"

#include "core/Session.h"
#include "gumps/character/ObjectProperties.h"

#include <cstdint>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

fuzzchecks::Rule g_cacheBounded("property cache within its limit");

void EnterPrivateFolder()
{
    static bool entered = [] {
        // The transfer log is written to the working directory.
        return chdir(fuzzinput::PrivateFolder().c_str()) == 0;
    }();
    (void)entered;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    EnterPrivateFolder();
    SetFeatureFlags(0x20);
    std::vector<uint8_t> packet;
    static const uint8_t kIds[] = {0xD6, 0xDC, 0xBF, 0xDB};
    uint8_t branch = data[0] % 4;
    packet.push_back(kIds[branch]);
    if (branch != 1 && branch != 2) {
        size_t total = size + 2;
        packet.push_back(static_cast<uint8_t>(total >> 8));
        packet.push_back(static_cast<uint8_t>(total));
    }
    packet.insert(packet.end(), data + 1, data + size);
    switch (branch) {
    case 0: HandleObjectProperties(packet); break;
    case 1: HandleItemRevision(packet); break;
    case 2: HandlePropertyOrItemText(std::span<const uint8_t>(packet).subspan(1)); break;
    case 3: HandleTransferLog(packet); break;
    }
    std::u16string text;
    for (uint32_t serial : {0u, 0x40000001u, 0x7FFFFFFFu}) {
        FormatPropertyTitle(serial, text, true, (data[0] & 4) != 0);
        BuildPropertyTooltip(serial, text, true, (data[0] & 8) != 0);
    }
    g_cacheBounded.Require(PropertyCacheSize() <= 30000);
    return 0;
}
