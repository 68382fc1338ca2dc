// Arbitrary bytes as "qv.cfg": read and applied, then rewritten by the option writer.
#include "core/Config.h"
#include "core/OptionWriters.h"
#include "core/PasswordStore.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

static std::string g_folder;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (g_folder.empty()) {
        char folder[] = "/tmp/velmora-fuzz-config-XXXXXX";
        if (mkdtemp(folder) == nullptr || chdir(folder) != 0)
            std::abort();
        g_folder = folder;
        std::atexit([] { std::error_code ec; std::filesystem::remove_all(g_folder, ec); });
        SetSecretKeyFileForTesting(g_folder + "/secret.key");
        SetHostResolverForTesting([](const std::string&, std::vector<uint32_t>&) { return false; });
    }
    if (FILE* file = std::fopen("qv.cfg", "wb")) {
        if (size > 0)
            std::fwrite(data, 1, size, file);
        std::fclose(file);
    }
    ReadConfigFile("qv.cfg", true);
    ApplyConfigText(std::string_view(reinterpret_cast<const char*>(data), size), false, false);
    SaveConfig();
    return 0;
}
