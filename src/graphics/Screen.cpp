#include "graphics/Screen.h"

#include "core/Options.h"
#include "core/ProgramState.h"
#include "graphics/BackBuffer.h"
#include "graphics/ColorTables.h"
#include "graphics/ScreenRect.h"
#include "platform/Platform.h"

#include <algorithm>
#include <cstdio>
#include <vector>

int32_t DeathFadeCounter = 0;

namespace {

// The display surfaces of full screen; the platform layer holds the surfaces themselves.
struct DisplaySurfaces {
    bool entered = false;   // the display was taken over (it has to be given back)
    bool pageFlip = false;
    bool surface565 = false;
    bool active = false;    // frames go to the surface
};
DisplaySurfaces g_surfaces;
std::vector<PresentObserver*> g_presentObservers;

// The image size of the last windowed frame; 0 before the first, which the window was made for.
int32_t g_windowFrameWidth = 0, g_windowFrameHeight = 0;

// A window shows the game 1:1: when the image takes a new size (the game area changed, the login
// screens came back, full screen was left), the client area is given that size before the frame
// goes out. A size the user gives the window afterwards shows the frame scaled, until the next
// change of the image's size.
void FitWindowToImage(platform::Backend& backend)
{
    if (BackBuffer.width == g_windowFrameWidth && BackBuffer.height == g_windowFrameHeight)
        return;
    const bool first = g_windowFrameWidth == 0;
    g_windowFrameWidth = BackBuffer.width;
    g_windowFrameHeight = BackBuffer.height;
    if (first || !backend.HasMainWindow())
        return;
    // The screen is the image's size from here, also when the window already had that size and
    // reports no change.
    ScreenWidth = BackBuffer.width;
    ScreenHeight = BackBuffer.height;
    int32_t x = 0, y = 0;
    backend.GetWindowPosition(x, y);
    SetWindowClientSize(x, y, BackBuffer.width, BackBuffer.height);
}

// Display modes beyond this are refused as unparsable: the back buffer is sized from them.
constexpr int32_t kMaxModeSide = 8192;

bool ParseResolution(const std::string& text, int32_t& width, int32_t& height)
{
    int w = 0, h = 0;
    if (std::sscanf(text.c_str(), "%dx%d", &w, &h) != 2)
        return false;
    if (w <= 0 || h <= 0 || w > kMaxModeSide || h > kMaxModeSide)
        return false;
    width = w;
    height = h;
    return true;
}

uint16_t ConvertForSurface(uint16_t v, bool image565, bool surface565)
{
    if (image565 == surface565)
        return v;
    return surface565 ? Convert555To565(v) : Convert565To555(v);
}

// The "GDIFullScreen" path: the window's four copies, made into the locked surface, with the
// format conversion GDI would make.
void CopyRectsToSurface(const SurfaceView& surface, bool image565)
{
    platform::CopyRect rects[4];
    int32_t count = ComputeRingCopyRects(RingStartOffset(), BackBuffer.width, BackBuffer.height, rects);
    int32_t visibleWidth = std::min(surface.width, surface.pitch);
    for (int32_t i = 0; i < count; ++i) {
        const platform::CopyRect& r = rects[i];
        int32_t rows = std::min(r.height, surface.height - r.dstY);
        int32_t cols = std::min(r.width, visibleWidth - r.dstX);
        for (int32_t row = 0; row < rows; ++row) {
            const uint16_t* in = BackBuffer.pixels + static_cast<size_t>(r.srcY + row) * BackBuffer.width + r.srcX;
            uint16_t* out = surface.pixels + static_cast<size_t>(r.dstY + row) * surface.pitch + r.dstX;
            for (int32_t col = 0; col < cols; ++col)
                out[col] = ConvertForSurface(in[col], image565, g_surfaces.surface565);
        }
    }
}

// The lock and row-copy path: the ring from S to its end, then from its start.
void CopyRingToSurface(const SurfaceView& surface, bool image565)
{
    int32_t n = BackBuffer.width * BackBuffer.height;
    int32_t start = RingStartOffset();
    if (image565 && !g_surfaces.surface565) {
        // A 5-6-5 image on a 5-5-5 surface: the rows are converted back one by one.
        for (int32_t i = 0; i < n; ++i) {
            int32_t d = i, row = d / BackBuffer.width, col = d % BackBuffer.width;
            if (row < surface.height && col < std::min(surface.width, surface.pitch))
                surface.pixels[static_cast<size_t>(row) * surface.pitch + col] =
                    Convert565To555(BackBuffer.pixels[(start + i) % n]);
        }
        return;
    }
    auto copy = (!image565 && g_surfaces.surface565) ? CopyRingSpan555To565 : CopyRingSpan;
    copy(surface, BackBuffer.pixels, BackBuffer.width, n, 0, start, n - start);
    if (start > 0)
        copy(surface, BackBuffer.pixels, BackBuffer.width, n, n - start, 0, start);
}

void PresentToSurface(platform::Backend& backend, bool image565)
{
    platform::SurfaceLock lock;
    platform::SurfaceStatus status = backend.LockSurface(lock);
    if (status == platform::SurfaceStatus::Lost) {
        backend.RestoreSurface();
        return;
    }
    if (status != platform::SurfaceStatus::Ok || lock.pixels == nullptr)
        return;
    SurfaceView surface{lock.pixels, lock.pitchBytes / 2, lock.width, lock.height};
    if (GetOption(AdvancedOpt::GDIFullScreen))
        CopyRectsToSurface(surface, image565);
    else
        CopyRingToSurface(surface, image565);
    backend.UnlockSurface();
    if (g_surfaces.pageFlip)
        backend.Flip();
}

} // namespace

void SetWindowClientSize(int32_t x, int32_t y, int32_t width, int32_t height)
{
    platform::GetBackend().SetClientSize(x, y, width, height);
}

platform::CriticalSection& GetScreenLock()
{
    static platform::CriticalSection lock;
    return lock;
}

void AddPresentObserver(PresentObserver* observer)
{
    if (observer != nullptr &&
        std::find(g_presentObservers.begin(), g_presentObservers.end(), observer) == g_presentObservers.end())
        g_presentObservers.push_back(observer);
}

void RemovePresentObserver(PresentObserver* observer)
{
    g_presentObservers.erase(std::remove(g_presentObservers.begin(), g_presentObservers.end(), observer),
                             g_presentObservers.end());
}

void ForgetWindowFrameSize() { g_windowFrameWidth = g_windowFrameHeight = 0; }

uint16_t* PresentBackBuffer()
{
    platform::CriticalSectionGuard guard(GetScreenLock());
    // Every frame passes here: the list is walked as it is, without a copy (observers do not
    // register or leave while they hear).
    for (PresentObserver* observer : g_presentObservers)
        observer->BeforePresent();
    if (BackBuffer.pixels == nullptr)
        return nullptr;
    platform::Backend& backend = platform::GetBackend();
    bool image565 = IsUse565();
    if (!g_surfaces.active) {
        FitWindowToImage(backend);
        platform::CopyRect rects[4];
        int32_t count = ComputeRingCopyRects(RingStartOffset(), BackBuffer.width, BackBuffer.height, rects);
        backend.PresentToWindow(BackBuffer.pixels, BackBuffer.width, BackBuffer.height,
                                image565 ? platform::PixelFormat::Rgb565 : platform::PixelFormat::Rgb555, rects,
                                count);
    } else {
        PresentToSurface(backend, image565);
    }
    for (auto it = g_presentObservers.rbegin(); it != g_presentObservers.rend(); ++it)
        (*it)->AfterPresent();
    return BackBuffer.pixels;
}

void CreatePrimarySurface()
{
    platform::CriticalSectionGuard guard(GetScreenLock());
    platform::Backend& backend = platform::GetBackend();
    g_surfaces.entered = true;
    int32_t width = 640, height = 480;
    if (IsInWorld()) {
        ParseResolution(GetOption(StringOpt::FullScreenRes), width, height);
        if (!backend.SetDisplayMode(width, height, 16)) {
            width = 640;
            height = 480;
            if (!backend.SetDisplayMode(width, height, 16))
                return;
        }
    } else if (!backend.SetDisplayMode(width, height, 16)) {
        return;
    }

    SetBackBufferSize(width, height);
    GameAreaPositionX = 0;
    GameAreaPositionY = 0;
    ResetGdiDC();

    g_surfaces.pageFlip = false;
    if (GetOption(AdvancedOpt::PageFlip) && backend.CreatePrimarySurface(true)) {
        g_surfaces.pageFlip = true;
    } else if (!backend.CreatePrimarySurface(false)) {
        backend.ShowMessageBox("Failed to create primary surface.", "Note!", platform::MessageBoxIcon::None);
        return;
    }
    g_surfaces.surface565 = backend.SurfaceRedMask() == 0xF800;
    g_surfaces.active = true;
}

void ReleaseDirectDraw()
{
    platform::CriticalSectionGuard guard(GetScreenLock());
    if (g_surfaces.entered) {
        platform::GetBackend().ReleaseFullScreen();
        g_surfaces.entered = false;
        g_surfaces.pageFlip = false;
    }
    g_surfaces.active = false;
}

bool IsDirectDrawActive() { return g_surfaces.active; }
bool IsPageFlipping() { return g_surfaces.active && g_surfaces.pageFlip; }
