#include "platform/sdl/SdlBackend.h"

#include "fixtures/TempDir.h"

#include <gtest/gtest.h>

namespace {

// Where no GPU is present the window draws with the software renderer: a GL driver that only
// rasterises in software (as under a virtual X server) costs a core's share and eight threads.
TEST(SdlRendererChoice, AGpuIsAKernelDeviceNode)
{
    fixtures::TempDir none;
    EXPECT_FALSE(platform::HasGpuDevice(none / "dri")); // no such folder
    fixtures::TempDir empty;
    empty.WriteFile("dri/by-path.txt", "");
    EXPECT_FALSE(platform::HasGpuDevice(empty / "dri"));
    for (const char* node : {"renderD128", "card0"}) {
        fixtures::TempDir gpu;
        gpu.WriteFile(std::string("dri/") + node, "");
        EXPECT_TRUE(platform::HasGpuDevice(gpu / "dri")) << node;
    }
}

TEST(SdlRendererChoice, SoftwareRasterisersAreKnownByTheirGlNames)
{
    for (const char* name : {"llvmpipe (LLVM 15.0.6, 256 bits)", "softpipe", "Software Rasterizer",
                             "Mesa X11 swrast", "Gallium 0.4 on llvmpipe (LLVM 3.4, 128 bits)"})
        EXPECT_TRUE(platform::IsSoftwareRasteriser(name)) << name;
    for (const char* name : {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", "NVIDIA GeForce RTX 3060/PCIe/SSE2",
                             "AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49, 6.1.0)", ""})
        EXPECT_FALSE(platform::IsSoftwareRasteriser(name)) << name;
}

} // namespace
