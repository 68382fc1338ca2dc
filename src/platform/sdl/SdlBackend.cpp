#include "platform/sdl/SdlBackend.h"

#include "platform/KeyNames.h"
#include "platform/MessageQueue.h"
#include "platform/PresentFilter.h"
#include "platform/SurfaceEmulation.h"
#include "platform/sdl/SdlLibrary.h"
#include "platform/sdl/SdlWindowSystem.h"
#include "platform/WindowFit.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

namespace platform {
namespace {

constexpr uint32_t kKeyDataContextAlt = 1u << 29;
constexpr uint32_t kKeyDataPreviousDown = 1u << 30;
constexpr uint32_t kKeyDataTransitionUp = 1u << 31;

void AppendUtf16(std::u16string& out, const char* utf8)
{
    const auto* p = reinterpret_cast<const unsigned char*>(utf8);
    while (*p != 0) {
        uint32_t c = *p;
        int extra = 0;
        if (c >= 0xF0) {
            c &= 0x07;
            extra = 3;
        } else if (c >= 0xE0) {
            c &= 0x0F;
            extra = 2;
        } else if (c >= 0xC0) {
            c &= 0x1F;
            extra = 1;
        } else if (c >= 0x80) {
            ++p; // a stray continuation byte
            continue;
        }
        ++p;
        for (int i = 0; i < extra; ++i, ++p) {
            if ((*p & 0xC0) != 0x80) {
                c = 0xFFFD;
                break;
            }
            c = (c << 6) | (*p & 0x3F);
        }
        if (c >= 0x10000) {
            c -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (c >> 10));
            out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
        } else {
            out += static_cast<char16_t>(c);
        }
    }
}

bool UserNamedRenderDriver()
{
    const char* named = std::getenv("SDL_RENDER_DRIVER");
    return named != nullptr && named[0] != '\0';
}

// The accelerated renderer drawing through a software rasteriser (no GPU behind the GL driver,
// as under a virtual X server) costs a core's share and a pool of threads for what the software
// renderer does with one copy.
bool IsSoftwareGlRenderer(SDL_Renderer* renderer)
{
    SDL_RendererInfo info{};
    if (Sdl().SDL_GetRendererInfo(renderer, &info) != 0 || info.name == nullptr)
        return false;
    if (std::string_view(info.name).substr(0, 6) != "opengl")
        return false;
    using GetString = const unsigned char* (*)(unsigned int);
    auto glGetString = reinterpret_cast<GetString>(Sdl().SDL_GL_GetProcAddress("glGetString"));
    if (glGetString == nullptr)
        return false;
    constexpr unsigned int kGlRenderer = 0x1F01;
    const unsigned char* name = glGetString(kGlRenderer);
    return name != nullptr && IsSoftwareRasteriser(reinterpret_cast<const char*>(name));
}

SDL_Renderer* CreateSoftwareRenderer(SDL_Window* window)
{
    // The window's own surface, not a GL texture behind it.
    Sdl().SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    return Sdl().SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
}

SDL_Renderer* CreateRenderer(SDL_Window* window)
{
    const bool named = UserNamedRenderDriver();
    if (!named && !HasGpuDevice("/dev/dri"))
        return CreateSoftwareRenderer(window);
    SDL_Renderer* renderer = Sdl().SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
    if (renderer != nullptr && !named && IsSoftwareGlRenderer(renderer)) {
        Sdl().SDL_DestroyRenderer(renderer);
        renderer = nullptr;
    }
    if (renderer == nullptr)
        renderer = CreateSoftwareRenderer(window);
    return renderer;
}

class SdlBackend final : public Backend {
public:
    SdlBackend() : m_keys(256, 0) {}
    ~SdlBackend() override
    {
        DestroyMainWindow();
        Sdl().SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    bool CreateMainWindow(std::string_view title, int32_t clientWidth, int32_t clientHeight) override
    {
        if (m_window != nullptr)
            return true;
        std::string text(title);
        m_window = Sdl().SDL_CreateWindow(text.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, clientWidth,
                                    clientHeight, SDL_WINDOW_RESIZABLE | SDL_WINDOW_SHOWN);
        if (m_window == nullptr)
            return false;
        m_renderer = CreateRenderer(m_window);
        if (m_renderer == nullptr) {
            Sdl().SDL_DestroyWindow(m_window);
            m_window = nullptr;
            return false;
        }
        Sdl().SDL_SetWindowMinimumSize(m_window, std::min(clientWidth, 640), std::min(clientHeight, 480));
        m_windowConnection = WindowSystemConnectionHandle(m_window);
        m_clientWidth = m_askedWidth = clientWidth;
        m_clientHeight = m_askedHeight = clientHeight;
        Sdl().SDL_StartTextInput();
        PostMessage({MessageType::Create});
        PostMessage({MessageType::Size, static_cast<uint32_t>(clientWidth), static_cast<uint32_t>(clientHeight)});
        PostMessage({MessageType::Activate, 1});
        return true;
    }

    void DestroyMainWindow() override
    {
        if (m_window == nullptr)
            return;
        ReleaseFullScreen();
        DestroyTexture(m_windowTexture);
        Sdl().SDL_StopTextInput();
        Sdl().SDL_DestroyRenderer(m_renderer);
        Sdl().SDL_DestroyWindow(m_window);
        m_renderer = nullptr;
        m_window = nullptr;
        m_windowConnection = -1;
        PostMessage({MessageType::Destroy});
    }

    bool HasMainWindow() const override { return m_window != nullptr; }

    void SetTitle(std::string_view utf8Title) override
    {
        if (m_window != nullptr)
            Sdl().SDL_SetWindowTitle(m_window, std::string(utf8Title).c_str());
    }

    void SetClientSize(int32_t x, int32_t y, int32_t width, int32_t height) override
    {
        if (m_window == nullptr)
            return;
        // (x, y) is where the window goes frame included (its title bar stays on screen); SDL
        // places the client area, so the frame's size is added. The window manager may add or
        // change the frame a little later (a border just switched on): the place is kept and
        // applied again whenever the frame's size changes in the next seconds.
        int currentWidth = 0, currentHeight = 0;
        Sdl().SDL_GetWindowSize(m_window, &currentWidth, &currentHeight);
        const bool askedChanged = width != m_askedWidth || height != m_askedHeight;
        m_askedWidth = width;
        m_askedHeight = height;
        Sdl().SDL_SetWindowSize(m_window, width, height);
        // A window that already has the size reports no change: the game hears of its new size
        // here instead (the user had given the window this size before the game asked for it).
        if (askedChanged && currentWidth == width && currentHeight == height)
            PostMessage({MessageType::Size, static_cast<uint32_t>(width), static_cast<uint32_t>(height)});
        m_placement = Placement{true, x, y, -1, -1, Sdl().SDL_GetTicks() + kPlacementFollowMs};
        FollowPlacement();
    }

    void FollowPlacement()
    {
        if (!m_placement.pending || m_window == nullptr)
            return;
        if ((Sdl().SDL_GetWindowFlags(m_window) & SDL_WINDOW_FULLSCREEN) != 0) {
            m_placement.pending = false;
            return;
        }
        int top = 0, left = 0, bottom = 0, right = 0;
        if (Sdl().SDL_GetWindowBordersSize(m_window, &top, &left, &bottom, &right) != 0)
            top = left = 0;
        if (left != m_placement.left || top != m_placement.top) {
            m_placement.left = left;
            m_placement.top = top;
            Sdl().SDL_SetWindowPosition(m_window, m_placement.x + left, m_placement.y + top);
        }
        if (static_cast<int32_t>(Sdl().SDL_GetTicks() - m_placement.until) >= 0)
            m_placement.pending = false;
    }

    void GetWindowPosition(int32_t& x, int32_t& y) const override
    {
        x = y = 0;
        if (m_window == nullptr)
            return;
        // SDL places the client area; the window's corner is the frame's, as SetClientSize takes it.
        Sdl().SDL_GetWindowPosition(m_window, &x, &y);
        int top = 0, left = 0, bottom = 0, right = 0;
        if ((Sdl().SDL_GetWindowFlags(m_window) & SDL_WINDOW_FULLSCREEN) == 0 &&
            Sdl().SDL_GetWindowBordersSize(m_window, &top, &left, &bottom, &right) == 0) {
            x -= left;
            y -= top;
        }
    }

    void SetPopupStyle(bool popup) override
    {
        // SDL ignores a border change while the window is full screen; the wanted style is kept
        // and applied again once full screen is left.
        m_popup = popup;
        if (m_window != nullptr)
            Sdl().SDL_SetWindowBordered(m_window, popup ? SDL_FALSE : SDL_TRUE);
    }

    bool HasKeyboardFocus() const override { return m_window != nullptr && Sdl().SDL_GetKeyboardFocus() == m_window; }

    bool PeekMessage(Message& out) override
    {
        PumpEvents();
        if (!m_queue.Take(out))
            return false;
        SetCurrentEventModifiers(out.modifiers);
        return true;
    }

    void WaitForMessages(uint32_t timeoutMs) override
    {
        if (!m_queue.IsEmpty())
            return;
        if (m_window == nullptr) {
            m_queue.WaitFor(timeoutMs);
            return;
        }
        // Window events wake the wait; a message posted from another thread waits for the
        // timeout, which is at most one frame.
        Sdl().SDL_WaitEventTimeout(nullptr, static_cast<int>(std::min<uint32_t>(timeoutMs, 1000)));
    }

    void WaitForMessagesOrSockets(uint32_t timeoutMs, std::span<const WaitHandle> sockets) override
    {
        if (!m_queue.IsEmpty())
            return;
        if (m_window == nullptr) {
            m_queue.WaitFor(timeoutMs, sockets);
            return;
        }
        if (m_windowConnection < 0) {
            // Without the window system's handle a wait cannot cover the sockets too.
            WaitForMessages(sockets.empty() ? timeoutMs : std::min<uint32_t>(timeoutMs, 1));
            return;
        }
        // What the window system has sent is taken first; then its connection, the posted
        // messages and the sockets are waited on together.
        Sdl().SDL_PumpEvents();
        if (Sdl().SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT) == SDL_TRUE)
            return;
        m_queue.WaitFor(timeoutMs, sockets, m_windowConnection);
    }

    void PostMessage(const Message& message) override
    {
        Message stamped = message;
        if (stamped.modifiers == 0 && CarriesModifiers(stamped.type))
            stamped.modifiers = static_cast<uint8_t>((IsKeyDown(vk::Shift) ? kModifierShift : 0) |
                                                     (IsKeyDown(vk::Control) ? kModifierControl : 0) |
                                                     (IsKeyDown(vk::Menu) ? kModifierAlt : 0));
        m_queue.Post(stamped);
    }

    bool IsKeyDown(uint32_t virtualKey) const override { return virtualKey < m_keys.size() && m_keys[virtualKey] != 0; }

    void GetCursorClientPosition(int32_t& x, int32_t& y) const override
    {
        x = m_cursorX.load();
        y = m_cursorY.load();
    }

    void SetMouseCapture(bool capture) override { Sdl().SDL_CaptureMouse(capture ? SDL_TRUE : SDL_FALSE); }
    void ShowSystemCursor(bool show) override { Sdl().SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE); }

    DesktopInfo GetDesktopInfo() const override
    {
        DesktopInfo info;
        SDL_DisplayMode mode;
        if (Sdl().SDL_GetDesktopDisplayMode(0, &mode) == 0) {
            info.width = mode.w;
            info.height = mode.h;
            // A 24-bit colour mode keeps its pixels in 32 bits, as the desktop reports it elsewhere.
            info.bitsPerPixel = SDL_BYTESPERPIXEL(mode.format) * 8;
        }
        return info;
    }

    void ShowMessageBox(std::string_view text, std::string_view caption, MessageBoxIcon icon) override
    {
        std::string body(text), title(caption);
        // A box may be missed (another desktop, a window behind): the terminal keeps a copy.
        std::fprintf(stderr, "%s\n", FormatMessageBoxLine(text, caption).c_str());
        std::fflush(stderr);
        uint32_t flags = icon == MessageBoxIcon::Error     ? SDL_MESSAGEBOX_ERROR
                         : icon == MessageBoxIcon::Warning ? SDL_MESSAGEBOX_WARNING
                                                           : SDL_MESSAGEBOX_INFORMATION;
        Sdl().SDL_ShowSimpleMessageBox(flags, title.c_str(), body.c_str(), m_window);
    }

    std::optional<std::u16string> GetClipboardText() override
    {
        if (Sdl().SDL_HasClipboardText() != SDL_TRUE)
            return std::nullopt;
        char* text = Sdl().SDL_GetClipboardText();
        if (text == nullptr)
            return std::nullopt;
        std::u16string out;
        AppendUtf16(out, text);
        Sdl().SDL_free(text);
        return out;
    }

    void PresentToWindow(const uint16_t* pixels, int32_t width, int32_t height, PixelFormat format,
                         const CopyRect* rects, int32_t count) override
    {
        if (m_renderer == nullptr || m_fullScreen || width <= 0 || height <= 0)
            return;
        // The window shows the frame at the game's own size, scaled to fill the window as far as
        // its shape allows (a resized or maximised window), the rest black.
        if (m_frameWidth != width || m_frameHeight != height) {
            m_frameWidth = width;
            m_frameHeight = height;
            m_windowImage.assign(static_cast<size_t>(width) * height, 0);
        }
        for (int32_t i = 0; i < count; ++i) {
            const CopyRect& r = rects[i];
            // Clip the copy against both images once, then copy whole rows.
            int32_t sx = r.srcX, sy = r.srcY, dx = r.dstX, dy = r.dstY, w = r.width, h = r.height;
            if (sx < 0) { dx -= sx; w += sx; sx = 0; }
            if (sy < 0) { dy -= sy; h += sy; sy = 0; }
            if (dx < 0) { sx -= dx; w += dx; dx = 0; }
            if (dy < 0) { sy -= dy; h += dy; dy = 0; }
            w = std::min({w, width - sx, width - dx});
            h = std::min({h, height - sy, height - dy});
            if (w <= 0 || h <= 0)
                continue;
            for (int32_t row = 0; row < h; ++row)
                std::copy_n(pixels + static_cast<size_t>(sy + row) * width + sx, w,
                            m_windowImage.begin() + static_cast<ptrdiff_t>(dy + row) * width + dx);
        }
        if (!m_presentFilter.ShouldShow(m_windowImage.data(), width, height, format, IsMinimized()))
            return;
        uint32_t sdlFormat = format == PixelFormat::Rgb565 ? SDL_PIXELFORMAT_RGB565 : SDL_PIXELFORMAT_RGB555;
        if (!EnsureTexture(m_windowTexture, sdlFormat, width, height)) {
            m_presentFilter.Invalidate();
            return;
        }
        Sdl().SDL_UpdateTexture(m_windowTexture.texture, nullptr, m_windowImage.data(), width * 2);
        int outputWidth = 0, outputHeight = 0;
        if (Sdl().SDL_GetRendererOutputSize(m_renderer, &outputWidth, &outputHeight) != 0) {
            outputWidth = m_clientWidth;
            outputHeight = m_clientHeight;
        }
        const FitRect fit = FitFrameToWindow(outputWidth, outputHeight, width, height);
        const SDL_Rect target{fit.x, fit.y, fit.width, fit.height};
        Sdl().SDL_RenderClear(m_renderer);
        Sdl().SDL_RenderCopy(m_renderer, m_windowTexture.texture, nullptr,
                             fit.width > 0 && fit.height > 0 ? &target : nullptr);
        Sdl().SDL_RenderPresent(m_renderer);
    }

    bool SetDisplayMode(int32_t width, int32_t height, int32_t bitsPerPixel) override
    {
        if (m_window == nullptr || bitsPerPixel != 16 || width <= 0 || height <= 0)
            return false;
        // The requested mode is emulated by a full-screen window scaled from the mode's size:
        // the desktop's own mode never changes, so nothing needs restoring after a crash.
        if (Sdl().SDL_SetWindowFullscreen(m_window, SDL_WINDOW_FULLSCREEN_DESKTOP) != 0)
            return false;
        Sdl().SDL_RenderSetLogicalSize(m_renderer, width, height);
        m_surfaces.SetMode(width, height);
        m_fullScreen = true;
        return true;
    }

    bool CreatePrimarySurface(bool pageFlip) override
    {
        if (!m_fullScreen || m_surfaces.Width() <= 0)
            return false;
        if (!EnsureTexture(m_surfaceTexture, SDL_PIXELFORMAT_RGB555, m_surfaces.Width(), m_surfaces.Height()))
            return false;
        m_surfaceFilter.Invalidate();
        return m_surfaces.Create(pageFlip);
    }

    bool HasPrimarySurface() const override { return m_surfaces.HasPrimary(); }
    uint32_t SurfaceRedMask() const override { return 0x7C00u; }

    SurfaceStatus LockSurface(SurfaceLock& out) override
    {
        PumpEvents();
        return m_surfaces.Lock(out);
    }

    void UnlockSurface() override
    {
        if (const std::vector<uint16_t>* shown = m_surfaces.Unlock())
            ShowSurface(*shown);
    }

    void Flip() override
    {
        if (const std::vector<uint16_t>* shown = m_surfaces.Flip())
            ShowSurface(*shown);
    }

    bool RestoreSurface() override
    {
        if (!m_surfaces.HasPrimary())
            return false;
        DestroyTexture(m_surfaceTexture);
        m_surfaceFilter.Invalidate();
        if (!EnsureTexture(m_surfaceTexture, SDL_PIXELFORMAT_RGB555, m_surfaces.Width(), m_surfaces.Height()))
            return false;
        return m_surfaces.Restore();
    }

    void ReleaseFullScreen() override
    {
        m_surfaces.Release();
        DestroyTexture(m_surfaceTexture);
        if (m_fullScreen && m_window != nullptr) {
            Sdl().SDL_SetWindowFullscreen(m_window, 0);
            Sdl().SDL_RenderSetLogicalSize(m_renderer, 0, 0);
            // The border asked for while full screen was ignored by SDL: give it now.
            Sdl().SDL_SetWindowBordered(m_window, m_popup ? SDL_FALSE : SDL_TRUE);
        }
        m_fullScreen = false;
        m_presentFilter.Invalidate();
    }

private:
    struct Texture {
        SDL_Texture* texture = nullptr;
        uint32_t format = 0;
        int32_t width = 0, height = 0;
    };

    bool EnsureTexture(Texture& t, uint32_t format, int32_t width, int32_t height)
    {
        if (t.texture != nullptr && t.format == format && t.width == width && t.height == height)
            return true;
        DestroyTexture(t);
        t.texture = Sdl().SDL_CreateTexture(m_renderer, format, SDL_TEXTUREACCESS_STREAMING, width, height);
        if (t.texture == nullptr)
            return false;
        t.format = format;
        t.width = width;
        t.height = height;
        return true;
    }

    static void DestroyTexture(Texture& t)
    {
        if (t.texture != nullptr)
            Sdl().SDL_DestroyTexture(t.texture);
        t = {};
    }

    void ShowSurface(const std::vector<uint16_t>& surface)
    {
        if (m_surfaceTexture.texture == nullptr || surface.empty())
            return;
        if (!m_surfaceFilter.ShouldShow(surface.data(), m_surfaces.Width(), m_surfaces.Height(), PixelFormat::Rgb555,
                                        IsMinimized()))
            return;
        Sdl().SDL_UpdateTexture(m_surfaceTexture.texture, nullptr, surface.data(), m_surfaces.Width() * 2);
        Sdl().SDL_RenderClear(m_renderer);
        Sdl().SDL_RenderCopy(m_renderer, m_surfaceTexture.texture, nullptr, nullptr);
        Sdl().SDL_RenderPresent(m_renderer);
    }

    void SetKey(uint32_t vk, bool down)
    {
        if (vk < m_keys.size())
            m_keys[vk] = down ? 1 : 0;
        // The generic modifier codes follow either side's key.
        if (vk == 0xA0 || vk == 0xA1)
            m_keys[0x10] = (m_keys[0xA0] | m_keys[0xA1]);
        if (vk == 0xA2 || vk == 0xA3)
            m_keys[0x11] = (m_keys[0xA2] | m_keys[0xA3]);
        if (vk == 0xA4 || vk == 0xA5)
            m_keys[0x12] = (m_keys[0xA4] | m_keys[0xA5]);
    }

    static uint32_t GenericModifier(uint32_t vk)
    {
        if (vk == 0xA0 || vk == 0xA1)
            return 0x10;
        if (vk == 0xA2 || vk == 0xA3)
            return 0x11;
        if (vk == 0xA4 || vk == 0xA5)
            return 0x12;
        return vk;
    }

    void TranslateKey(const SDL_KeyboardEvent& key, bool down)
    {
        uint32_t sided = VirtualKeyFromSdl(key.keysym.sym, key.keysym.scancode);
        if (sided == 0)
            return;
        uint32_t vk = GenericModifier(sided);
        bool wasDown = IsKeyDown(sided);
        SetKey(sided, down);
        bool alt = IsKeyDown(0x12);
        // SDL numbers keys by USB usage; key data carries the keyboard's own scan code.
        uint32_t data = 1u | ScanKeyDataFromUsbUsage(static_cast<uint32_t>(key.keysym.scancode));
        if (alt)
            data |= kKeyDataContextAlt;
        if (!down) {
            data |= kKeyDataPreviousDown | kKeyDataTransitionUp;
            PostMessage({MessageType::KeyUp, vk, data});
            return;
        }
        if (wasDown || key.repeat != 0)
            data |= kKeyDataPreviousDown;
        bool system = alt || vk == 0x79; // F10 is a system key, as Alt combinations are
        PostMessage({system ? MessageType::SysKeyDown : MessageType::KeyDown, vk, data});
        // A keypad direction key walks or types by the text that follows it (see PumpEvents).
        if (const int32_t walk = KeypadWalkingCode(key.keysym.scancode); walk != 0 && !alt) {
            m_keypadWalk = walk;
            return;
        }
        // The control characters that text input does not deliver.
        if (!alt && (vk == 0x08 || vk == 0x09 || vk == 0x0D || vk == 0x1B))
            PostMessage({MessageType::Char, vk});
        // Ctrl with a letter types its control character (Ctrl+A is 1), which text input does not
        // deliver either.
        else if (!alt && IsKeyDown(0x11) && vk >= 'A' && vk <= 'Z')
            PostMessage({MessageType::Char, vk - 'A' + 1});
    }

    void PumpEvents()
    {
        if (m_window == nullptr)
            return;
        FollowPlacement();
        SDL_Event event;
        while (Sdl().SDL_PollEvent(&event) != 0) {
            // A keypad direction key's text comes right after its key event, or not at all. The
            // window system makes a digit of it with NumLock on, and nothing with it off, where the
            // key walks (its walking code, as a character). SDL's own NumLock flag is not asked: it
            // counts the NumLock presses it saw, and differs from the window system's lock after a
            // press it missed or the window system's own handling of the lock, and then the digits
            // went unwritten or walked.
            bool dropText = false;
            if (const int32_t walk = std::exchange(m_keypadWalk, 0); walk != 0) {
                const bool digit = event.type == SDL_TEXTINPUT && event.text.text[0] >= '0' &&
                                   event.text.text[0] <= '9' && event.text.text[1] == '\0';
                if (!digit) {
                    PostMessage({MessageType::Char, static_cast<uint32_t>(walk)});
                    dropText = true;
                }
            }
            switch (event.type) {
            case SDL_QUIT:
                PostMessage({MessageType::Close});
                break;
            case SDL_WINDOWEVENT:
                HandleWindowEvent(event.window);
                break;
            case SDL_KEYDOWN:
            case SDL_KEYUP:
                TranslateKey(event.key, event.type == SDL_KEYDOWN);
                break;
            case SDL_TEXTINPUT: {
                // Alt combinations are system characters: the window never types them.
                if (IsKeyDown(0xA4) || dropText)
                    break;
                std::u16string units;
                AppendUtf16(units, event.text.text);
                for (char16_t unit : units)
                    PostMessage({MessageType::Char, unit});
                break;
            }
            case SDL_MOUSEMOTION: {
                int32_t x = event.motion.x, y = event.motion.y;
                ToFramePoint(x, y);
                m_cursorX = x;
                m_cursorY = y;
                PostMessage({MessageType::MouseMove, 0, 0, x, y});
                break;
            }
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP: {
                bool down = event.type == SDL_MOUSEBUTTONDOWN;
                MessageType type;
                if (event.button.button == SDL_BUTTON_LEFT)
                    type = down ? MessageType::LeftButtonDown : MessageType::LeftButtonUp;
                else if (event.button.button == SDL_BUTTON_RIGHT)
                    type = down ? MessageType::RightButtonDown : MessageType::RightButtonUp;
                else
                    break;
                int32_t x = event.button.x, y = event.button.y;
                ToFramePoint(x, y);
                m_cursorX = x;
                m_cursorY = y;
                PostMessage({type, 0, 0, x, y});
                break;
            }
            case SDL_RENDER_TARGETS_RESET:
            case SDL_RENDER_DEVICE_RESET:
                m_surfaces.MarkLost();
                DestroyTexture(m_windowTexture);
                m_presentFilter.Invalidate();
                m_surfaceFilter.Invalidate();
                break;
            default:
                break;
            }
        }
        // A direction key last in the queue had no text: it walks.
        if (const int32_t walk = std::exchange(m_keypadWalk, 0); walk != 0)
            PostMessage({MessageType::Char, static_cast<uint32_t>(walk)});
    }

    // A window point in the coordinates of the frame shown in it. Full screen needs none: SDL's
    // logical size already gives points in the mode's coordinates.
    void ToFramePoint(int32_t& x, int32_t& y) const
    {
        if (m_fullScreen || m_frameWidth <= 0 || m_frameHeight <= 0 || m_clientWidth <= 0 || m_clientHeight <= 0)
            return;
        WindowPointToFrame(FitFrameToWindow(m_clientWidth, m_clientHeight, m_frameWidth, m_frameHeight), m_frameWidth,
                           m_frameHeight, x, y);
    }

    bool IsMinimized() const
    {
        return m_window == nullptr || (Sdl().SDL_GetWindowFlags(m_window) & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_HIDDEN)) != 0;
    }

    void HandleWindowEvent(const SDL_WindowEvent& window)
    {
        switch (window.event) {
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            // The window system may have lost what was shown: the next frame goes out whole.
            m_presentFilter.Invalidate();
            m_surfaceFilter.Invalidate();
            break;
        default:
            break;
        }
        switch (window.event) {
        case SDL_WINDOWEVENT_SIZE_CHANGED: {
            if (m_fullScreen)
                break; // the scaled full-screen window keeps the mode's size
            m_clientWidth = window.data1;
            m_clientHeight = window.data2;
            // The client area the game works in is the size the game last gave the window: a size
            // the user gives it shows the frame scaled (so a pointer in the black bars lies
            // outside the game's screen, where the system pointer shows). The frame's own size is
            // no guide: it may be a frame of the size the game is just leaving.
            const auto width = static_cast<uint32_t>(m_askedWidth), height = static_cast<uint32_t>(m_askedHeight);
            // The window procedure may size the window again (game-area minimum, steps of 4).
            if (window.data1 != m_askedWidth || window.data2 != m_askedHeight)
                PostMessage({MessageType::PositionChanging, width, height});
            PostMessage({MessageType::Size, width, height});
            break;
        }
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            PostMessage({MessageType::Activate, 1});
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            std::fill(m_keys.begin(), m_keys.end(), 0);
            PostMessage({MessageType::Activate, 0});
            break;
        case SDL_WINDOWEVENT_EXPOSED:
            PostMessage({MessageType::Paint});
            break;
        case SDL_WINDOWEVENT_CLOSE:
            PostMessage({MessageType::Close});
            break;
        default:
            break;
        }
    }

    SDL_Window* m_window = nullptr;
    // The last requested window place (frame included) while the frame may still change.
    struct Placement {
        bool pending = false;
        int32_t x = 0, y = 0;
        int left = -1, top = -1; // the frame sizes the place was last applied with
        uint32_t until = 0;
    };
    static constexpr uint32_t kPlacementFollowMs = 3000;
    Placement m_placement;
    int m_windowConnection = -1; // the X connection's handle, -1 elsewhere
    SDL_Renderer* m_renderer = nullptr;
    bool m_popup = false;
    PresentFilter m_presentFilter; // windowed frames
    PresentFilter m_surfaceFilter; // full-screen surfaces
    MessageQueue m_queue;
    std::vector<uint8_t> m_keys;
    std::atomic_int32_t m_cursorX{0}, m_cursorY{0};
    int32_t m_clientWidth = 0, m_clientHeight = 0;
    int32_t m_askedWidth = 0, m_askedHeight = 0; // the client size the game last gave the window
    int32_t m_keypadWalk = 0; // the walking code of a keypad key whose text is awaited

    Texture m_windowTexture;
    std::vector<uint16_t> m_windowImage;
    int32_t m_frameWidth = 0, m_frameHeight = 0; // the windowed frame last shown, 0 before the first

    bool m_fullScreen = false;
    SurfaceEmulation m_surfaces;
    Texture m_surfaceTexture;
};

} // namespace

uint32_t VirtualKeyFromSdl(int32_t keycode, int32_t scancode)
{
    if (keycode >= SDLK_a && keycode <= SDLK_z)
        return static_cast<uint32_t>('A' + (keycode - SDLK_a));
    if (keycode >= SDLK_0 && keycode <= SDLK_9)
        return static_cast<uint32_t>('0' + (keycode - SDLK_0));
    if (keycode >= SDLK_F1 && keycode <= SDLK_F12)
        return static_cast<uint32_t>(0x70 + (keycode - SDLK_F1));
    switch (scancode) {
    case SDL_SCANCODE_KP_1: return 0x61;
    case SDL_SCANCODE_KP_2: return 0x62;
    case SDL_SCANCODE_KP_3: return 0x63;
    case SDL_SCANCODE_KP_4: return 0x64;
    case SDL_SCANCODE_KP_5: return 0x65;
    case SDL_SCANCODE_KP_6: return 0x66;
    case SDL_SCANCODE_KP_7: return 0x67;
    case SDL_SCANCODE_KP_8: return 0x68;
    case SDL_SCANCODE_KP_9: return 0x69;
    case SDL_SCANCODE_KP_0: return 0x60;
    case SDL_SCANCODE_KP_MULTIPLY: return 0x6A;
    case SDL_SCANCODE_KP_PLUS: return 0x6B;
    case SDL_SCANCODE_KP_MINUS: return 0x6D;
    case SDL_SCANCODE_KP_PERIOD: return 0x6E;
    case SDL_SCANCODE_KP_DIVIDE: return 0x6F;
    case SDL_SCANCODE_KP_ENTER: return 0x0D;
    default: break;
    }
    switch (keycode) {
    case SDLK_BACKSPACE: return 0x08;
    case SDLK_TAB: return 0x09;
    case SDLK_RETURN: return 0x0D;
    case SDLK_PAUSE: return 0x13;
    case SDLK_CAPSLOCK: return 0x14;
    case SDLK_ESCAPE: return 0x1B;
    case SDLK_SPACE: return 0x20;
    case SDLK_PAGEUP: return 0x21;
    case SDLK_PAGEDOWN: return 0x22;
    case SDLK_END: return 0x23;
    case SDLK_HOME: return 0x24;
    case SDLK_LEFT: return 0x25;
    case SDLK_UP: return 0x26;
    case SDLK_RIGHT: return 0x27;
    case SDLK_DOWN: return 0x28;
    case SDLK_PRINTSCREEN: return 0x2C;
    case SDLK_INSERT: return 0x2D;
    case SDLK_DELETE: return 0x2E;
    case SDLK_NUMLOCKCLEAR: return 0x90;
    case SDLK_SCROLLLOCK: return 0x91;
    case SDLK_LSHIFT: return 0xA0;
    case SDLK_RSHIFT: return 0xA1;
    case SDLK_LCTRL: return 0xA2;
    case SDLK_RCTRL: return 0xA3;
    case SDLK_LALT: return 0xA4;
    case SDLK_RALT: return 0xA5;
    case SDLK_SEMICOLON: return 0xBA;
    case SDLK_EQUALS: return 0xBB;
    case SDLK_COMMA: return 0xBC;
    case SDLK_MINUS: return 0xBD;
    case SDLK_PERIOD: return 0xBE;
    case SDLK_SLASH: return 0xBF;
    case SDLK_BACKQUOTE: return 0xC0;
    case SDLK_LEFTBRACKET: return 0xDB;
    case SDLK_BACKSLASH: return 0xDC;
    case SDLK_RIGHTBRACKET: return 0xDD;
    case SDLK_QUOTE: return 0xDE;
    default: return 0;
    }
}

int32_t KeypadWalkingCode(int32_t scancode)
{
    switch (scancode) {
    case SDL_SCANCODE_KP_7: return -1;
    case SDL_SCANCODE_KP_8: return -2;
    case SDL_SCANCODE_KP_9: return -3;
    case SDL_SCANCODE_KP_4: return -4;
    case SDL_SCANCODE_KP_6: return -5;
    case SDL_SCANCODE_KP_1: return -6;
    case SDL_SCANCODE_KP_2: return -7;
    case SDL_SCANCODE_KP_3: return -8;
    default: return 0;
    }
}

bool HasGpuDevice(const std::filesystem::path& driFolder)
{
    // A GPU the kernel drives shows as a render node or a card node.
    std::error_code error;
    for (std::filesystem::directory_iterator it(driFolder, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (name.rfind("renderD", 0) == 0 || name.rfind("card", 0) == 0)
            return true;
    }
    return false;
}

bool IsSoftwareRasteriser(std::string_view glRenderer)
{
    std::string lower(glRenderer);
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const char* name : {"llvmpipe", "softpipe", "software rasterizer", "swrast", "swr ", "lavapipe"})
        if (lower.find(name) != std::string::npos)
            return true;
    return false;
}

std::unique_ptr<Backend> CreateSdlBackend()
{
    // Without a display server (and no driver chosen explicitly) video cannot start; not trying
    // spares the probing of every driver.
    auto set = [](const char* name) {
        const char* value = std::getenv(name);
        return value != nullptr && value[0] != '\0';
    };
    if (!set("DISPLAY") && !set("WAYLAND_DISPLAY") && !set("SDL_VIDEODRIVER"))
        return nullptr;
    std::string whyNot;
    if (!LoadSdlLibrary(&whyNot)) {
        std::fprintf(stderr, "velmora: no window: SDL cannot be loaded (%s); running without one\n",
                     whyNot.c_str());
        return nullptr;
    }
    // The program installs its own handlers for the termination signals.
    Sdl().SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (Sdl().SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        Sdl().SDL_Quit();
        return nullptr;
    }
    return std::make_unique<SdlBackend>();
}

} // namespace platform
