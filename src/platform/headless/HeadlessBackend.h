// The headless backend: no display, a scripted message queue, and a record of what the program
// showed (presented frames, message boxes). It is a product backend (--headless) as much as a
// test tool.
#pragma once

#include "platform/MessageQueue.h"
#include "platform/Platform.h"
#include "platform/SurfaceEmulation.h"

#include <atomic>
#include <deque>

namespace platform {

struct RecordedMessageBox {
    std::string text;
    std::string caption;
    MessageBoxIcon icon;
};

// What the window showed after one presentation: the window image as 16-bit pixels in the
// format they were presented in.
struct PresentedFrame {
    int32_t width = 0;
    int32_t height = 0;
    PixelFormat format = PixelFormat::Rgb555;
    bool fullScreen = false;
    std::vector<uint16_t> pixels;
};

class HeadlessBackend final : public Backend {
public:
    HeadlessBackend();

    bool CreateMainWindow(std::string_view title, int32_t clientWidth, int32_t clientHeight) override;
    void DestroyMainWindow() override;
    bool HasMainWindow() const override { return m_hasWindow; }
    bool HasPointingDevice() const override { return m_hasPointer; }
    // The headless program has no pointer; tests move one through SetCursorPosition.
    void SetHasPointingDevice(bool has) { m_hasPointer = has; }
    void SetTitle(std::string_view utf8Title) override { m_title = std::string(utf8Title); }
    void SetClientSize(int32_t x, int32_t y, int32_t width, int32_t height) override;
    void GetWindowPosition(int32_t& x, int32_t& y) const override;
    // As window systems do, a border change is ignored while the display is full screen.
    void SetPopupStyle(bool popup) override
    {
        if (!m_fullScreen)
            m_popup = popup;
    }
    bool HasKeyboardFocus() const override { return m_hasWindow; }

    bool PeekMessage(Message& out) override;
    void PostMessage(const Message& message) override;
    void WaitForMessages(uint32_t timeoutMs) override;
    void WaitForMessagesOrSockets(uint32_t timeoutMs, std::span<const WaitHandle> sockets) override;

    bool IsKeyDown(uint32_t virtualKey) const override;
    void GetCursorClientPosition(int32_t& x, int32_t& y) const override;
    void SetMouseCapture(bool) override {}
    void ShowSystemCursor(bool) override {}

    DesktopInfo GetDesktopInfo() const override { return m_desktop; }
    void ShowMessageBox(std::string_view text, std::string_view caption, MessageBoxIcon icon) override;
    std::optional<std::u16string> GetClipboardText() override { return m_clipboard; }

    void PresentToWindow(const uint16_t* pixels, int32_t width, int32_t height, PixelFormat format,
                         const CopyRect* rects, int32_t count) override;

    bool SetDisplayMode(int32_t width, int32_t height, int32_t bitsPerPixel) override;
    bool CreatePrimarySurface(bool pageFlip) override;
    bool HasPrimarySurface() const override { return m_surfaces.HasPrimary(); }
    uint32_t SurfaceRedMask() const override { return m_surface565 ? 0xF800u : 0x7C00u; }
    SurfaceStatus LockSurface(SurfaceLock& out) override;
    void UnlockSurface() override;
    void Flip() override;
    bool RestoreSurface() override;
    void ReleaseFullScreen() override;
    // Records the address instead of opening it; the result a test chose (1 by default).
    int64_t OpenAddress(const std::string& address) override
    {
        m_openedAddresses.push_back(address);
        return m_openAddressResult;
    }

    // Every message box is also printed on stderr (on by default: nobody sees a box without a
    // display); a test may turn the copy off.
    // tests only: a test sets up the state directly.
    void SetEchoMessageBoxes(bool echo) { m_echoBoxes = echo; }

    // --- Test hooks
    // Replaces the idle wait: the hook gets the milliseconds the caller would wait (a test moves
    // its clock on by them). Without a hook the wait is real.
    // tests only: a test sets up the state directly.
    void SetWaitHook(std::function<void(uint32_t timeoutMs)> hook) { m_waitHook = std::move(hook); }
    // tests only: a test sets up the state directly.
    void SetDesktop(DesktopInfo info) { m_desktop = info; }
    // tests only: a test sets up the state directly.
    void SetKeyDown(uint32_t virtualKey, bool down);
    // tests only: a test sets up the state directly.
    void SetCursorPosition(int32_t x, int32_t y);
    // The user drags the window to a client area of width x height: the position-changing
    // message, then the size message, as the window system reports them.
    // tests only: a test sets up the state directly.
    void UserResize(int32_t width, int32_t height);
    // tests only: a test sets up the state directly.
    void SetClipboardText(std::optional<std::u16string> text) { m_clipboard = std::move(text); }
    // tests only: a test sets up the state directly.
    void SetSurfaceFormat565(bool is565) { m_surface565 = is565; }
    // The next lock reports a lost surface until RestoreSurface is called.
    // tests only: a test makes the failure a real system can give.
    void LoseSurface() { m_surfaces.MarkLost(); }
    // tests only: a test makes the failure a real system can give.
    void FailDisplayModes(bool fail) { m_failModes = fail; }
    // tests only: a test makes the failure a real system can give.
    void FailPrimarySurface(bool fail) { m_failPrimary = fail; }
    // Keep at most this many frames (oldest dropped); 0 keeps none. Default 8.
    // tests only: a test sets up the state directly.
    void SetFrameHistory(size_t count) { m_frameHistory = count; }

    // tests only: tests reach this step alone; the program reaches it inside a larger one or through a sibling.
    const std::vector<RecordedMessageBox>& MessageBoxes() const { return m_boxes; }
    // tests only: a test sets up the state directly.
    void ClearMessageBoxes() { m_boxes.clear(); }
    // tests only: tests reach this step alone; the program reaches it inside a larger one or through a sibling.
    const std::vector<std::string>& OpenedAddresses() const { return m_openedAddresses; }
    // tests only: a test sets up the state directly.
    void SetOpenAddressResult(int64_t result) { m_openAddressResult = result; }
    const std::deque<PresentedFrame>& Frames() const { return m_frames; }
    // tests only: lets a test read what the program keeps.
    uint64_t PresentCount() const { return m_presentCount; }
    // tests only: lets a test read what the program keeps.
    uint64_t FlipCount() const { return m_flipCount; }
    const std::string& Title() const { return m_title; }
    // tests only: lets a test read what the program keeps.
    bool IsPopup() const { return m_popup; }
    bool IsFullScreen() const { return m_fullScreen; }
    // The size of the image the last windowed frame was made from: the window shows it 1:1 when
    // it equals the client area's.
    // tests only: lets a test read what the program keeps.
    int32_t ImageWidth() const { return m_imageWidth; }
    // tests only: lets a test read what the program keeps.
    int32_t ImageHeight() const { return m_imageHeight; }
    // tests only: lets a test read what the program keeps.
    int32_t ClientWidth() const { return m_clientWidth; }
    // tests only: lets a test read what the program keeps.
    int32_t ClientHeight() const { return m_clientHeight; }
    // tests only: lets a test read what the program keeps.
    int32_t DisplayWidth() const { return m_surfaces.Width(); }
    // tests only: lets a test read what the program keeps.
    int32_t DisplayHeight() const { return m_surfaces.Height(); }
    bool IsPageFlipping() const { return m_surfaces.IsPageFlipping(); }

private:
    void RecordFrame(PresentedFrame frame);
    void RecordSurface(const std::vector<uint16_t>& surface);

    MessageQueue m_queue;
    std::vector<std::string> m_openedAddresses;
    int64_t m_openAddressResult = 1;
    bool m_hasWindow = false;
    bool m_hasPointer = true;
    std::string m_title;
    bool m_popup = false;
    int32_t m_windowX = 0, m_windowY = 0;
    int32_t m_clientWidth = 0, m_clientHeight = 0;
    int32_t m_imageWidth = 0, m_imageHeight = 0;
    std::vector<uint8_t> m_keys;
    std::atomic_int32_t m_cursorX{0}, m_cursorY{0};
    DesktopInfo m_desktop{1024, 768, 32};
    std::optional<std::u16string> m_clipboard;
    std::vector<RecordedMessageBox> m_boxes;
    bool m_echoBoxes = true;
    std::function<void(uint32_t)> m_waitHook;

    PresentedFrame m_window;        // the window image the copies land in
    std::deque<PresentedFrame> m_frames;
    size_t m_frameHistory = 8;
    uint64_t m_presentCount = 0;
    uint64_t m_flipCount = 0;

    // Full screen
    bool m_failModes = false, m_failPrimary = false, m_surface565 = false;
    bool m_fullScreen = false;
    SurfaceEmulation m_surfaces;
};

} // namespace platform
