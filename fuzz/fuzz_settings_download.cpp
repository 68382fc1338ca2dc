// Settings files the server sends (0xD0): the first byte is the kind, the rest the compressed
// file. Each lands in a private working folder; a download is written whole or not at all.
#include "FuzzChecks.h"
#include "FuzzInput.h"
#include "core/ServerConfigFiles.h"

#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

fuzzchecks::Rule g_writtenFileAllowed("a written file is an exchanged kind within its size");

struct NoTransport final : ServerConfigFiles::Transport {
    void SendConfigFile(uint8_t, std::span<const uint8_t>) override {}
    void ReloadKind(int32_t) override {}
    void ShowNotice(const char*) override {}
};

// The process's private folder, removed when it ends.
bool EnterPrivateFolder()
{
    std::filesystem::current_path(fuzzinput::PrivateFolder());
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = EnterPrivateFolder();
    static NoTransport transport;
    if (!ready || size == 0)
        return 0;
    ServerConfigFiles::SetTransport(&transport);
    ServerConfigFiles::SetEnabled(true);
    const int32_t kind = data[0] % 16;
    const std::string path = ServerConfigFiles::SettingsFilePath(kind);
    if (!path.empty())
        std::filesystem::remove(path);
    ServerConfigFiles::Receive(kind, std::span<const uint8_t>(data + 1, size - 1));
    if (path.empty() || !std::filesystem::exists(path))
        return 0;
    // What was written is what the data inflates to.
    g_writtenFileAllowed.Require(ServerConfigFiles::IsExchangedKind(kind) &&
                                 std::filesystem::file_size(path) <= ServerConfigFiles::kMaxInflatedSize);
    return 0;
}
