/*
 * Plays the part of a window system in memory: window calls change the stored state and post the
 * messages that go with it, which the caller gets back through PeekMessage. Pictures reach one
 * shared frame history by two ways. Windowed ones are copied row by row into a window image that
 * lasts between calls; full-screen ones come from the emulated surfaces, when an unlock or a flip
 * makes one visible. Full screen needs SetDisplayMode before CreatePrimarySurface, because no
 * surface can be created without a mode.
 */
#include "platform/headless/HeadlessBackend.h"
#include "platform/headless/PresentedRows.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace platform {

namespace {
// Rows changed by the latest PresentToWindow, one count for the whole process; full-screen frames
// leave it as it was.
int32_t g_rowsWritten = 0;
} // namespace

int32_t LastPresentedRowsWritten() { return g_rowsWritten; }

HeadlessBackend::HeadlessBackend() : m_keys(256, 0) {}

std::unique_ptr<HeadlessBackend> CreateHeadlessBackend()
{
    return std::make_unique<HeadlessBackend>();
}

bool HeadlessBackend::CreateMainWindow(std::string_view title, int32_t clientWidth, int32_t clientHeight)
{
    m_hasWindow = true;
    m_title = std::string(title);
    m_clientWidth = clientWidth;
    m_clientHeight = clientHeight;
    PostMessage({MessageType::Create});
    PostMessage({MessageType::Size, static_cast<uint32_t>(clientWidth), static_cast<uint32_t>(clientHeight)});
    PostMessage({MessageType::Activate, 1});
    return true;
}

void HeadlessBackend::DestroyMainWindow()
{
    // A repeated call posts nothing, so each created window gets at most one Destroy.
    if (!m_hasWindow)
        return;
    m_hasWindow = false;
    PostMessage({MessageType::Destroy});
}

void HeadlessBackend::SetClientSize(int32_t x, int32_t y, int32_t width, int32_t height)
{
    m_windowX = x;
    m_windowY = y;
    // A move alone posts no message; only a changed size does.
    if (width != m_clientWidth || height != m_clientHeight) {
        m_clientWidth = width;
        m_clientHeight = height;
        PostMessage({MessageType::Size, static_cast<uint32_t>(width), static_cast<uint32_t>(height)});
    }
}

// Unlike SetClientSize, this posts both messages even when the size stays the same.
void HeadlessBackend::UserResize(int32_t width, int32_t height)
{
    m_clientWidth = width;
    m_clientHeight = height;
    PostMessage({MessageType::PositionChanging, static_cast<uint32_t>(width), static_cast<uint32_t>(height)});
    PostMessage({MessageType::Size, static_cast<uint32_t>(width), static_cast<uint32_t>(height)});
}

void HeadlessBackend::GetWindowPosition(int32_t& x, int32_t& y) const
{
    x = m_windowX;
    y = m_windowY;
}

bool HeadlessBackend::PeekMessage(Message& out)
{
    if (!m_queue.Take(out))
        return false;
    // The modifiers travel with the message, so its handler sees the keys as they were at posting,
    // not as they are when the queue is read.
    SetCurrentEventModifiers(out.modifiers);
    return true;
}

void HeadlessBackend::PostMessage(const Message& message)
{
    Message stamped = message;
    // Modifiers set by the poster are kept. Otherwise the keys held now are stamped on the types
    // that carry them: Shift and Alt held give kModifierShift | kModifierAlt.
    if (stamped.modifiers == 0 && CarriesModifiers(stamped.type))
        stamped.modifiers = static_cast<uint8_t>((IsKeyDown(vk::Shift) ? kModifierShift : 0) |
                                                 (IsKeyDown(vk::Control) ? kModifierControl : 0) |
                                                 (IsKeyDown(vk::Menu) ? kModifierAlt : 0));
    m_queue.Post(stamped);
}

void HeadlessBackend::WaitForMessages(uint32_t timeoutMs)
{
    // A message already queued ends the wait before it starts, so the hook is not called and a
    // test's clock does not move.
    if (!m_queue.IsEmpty())
        return;
    if (m_waitHook)
        m_waitHook(timeoutMs);
    else
        m_queue.WaitFor(timeoutMs);
}

void HeadlessBackend::WaitForMessagesOrSockets(uint32_t timeoutMs, std::span<const WaitHandle> sockets)
{
    if (!m_queue.IsEmpty())
        return;
    // A test's clock decides how time passes.
    if (m_waitHook)
        m_waitHook(timeoutMs);
    else
        m_queue.WaitFor(timeoutMs, sockets);
}

bool HeadlessBackend::IsKeyDown(uint32_t virtualKey) const
{
    // Codes past the table's 256 entries read as up, and SetKeyDown ignores them.
    return virtualKey < m_keys.size() && m_keys[virtualKey] != 0;
}

void HeadlessBackend::SetKeyDown(uint32_t virtualKey, bool down)
{
    if (virtualKey < m_keys.size())
        m_keys[virtualKey] = down ? 1 : 0;
}

void HeadlessBackend::GetCursorClientPosition(int32_t& x, int32_t& y) const
{
    x = m_cursorX.load();
    y = m_cursorY.load();
}

void HeadlessBackend::SetCursorPosition(int32_t x, int32_t y)
{
    m_cursorX = x;
    m_cursorY = y;
}

void HeadlessBackend::ShowMessageBox(std::string_view text, std::string_view caption, MessageBoxIcon icon)
{
    m_boxes.push_back({std::string(text), std::string(caption), icon});
    if (m_echoBoxes) {
        // Nobody sees a box without a display: the terminal gets it instead.
        std::fprintf(stderr, "%s\n", FormatMessageBoxLine(text, caption).c_str());
        std::fflush(stderr);
    }
}

void HeadlessBackend::RecordFrame(PresentedFrame frame)
{
    // Counted before the history check, so the total goes on rising when frames are dropped or not
    // kept.
    ++m_presentCount;
    if (m_frameHistory == 0)
        return;
    m_frames.push_back(std::move(frame));
    // A loop, because the limit may have been lowered since the last frame: with 8 kept and a new
    // limit of 3, this push makes 9 and six are dropped.
    while (m_frames.size() > m_frameHistory)
        m_frames.pop_front();
}

void HeadlessBackend::PresentToWindow(const uint16_t* pixels, int32_t width, int32_t height, PixelFormat format,
                                      const CopyRect* rects, int32_t count)
{
    // The window image is as large as the client area, or the image when no size is known yet.
    int32_t windowWidth = m_clientWidth > 0 ? m_clientWidth : width;
    int32_t windowHeight = m_clientHeight > 0 ? m_clientHeight : height;
    // A new size starts from an image of zeros. With the size unchanged, pixels outside the
    // rectangles keep what earlier calls put there.
    if (m_window.width != windowWidth || m_window.height != windowHeight) {
        m_window.width = windowWidth;
        m_window.height = windowHeight;
        m_window.pixels.assign(static_cast<size_t>(windowWidth) * windowHeight, 0);
    }
    m_imageWidth = width;
    m_imageHeight = height;
    m_window.format = format;
    m_window.fullScreen = false;
    // Most frames change few rows, or none (an idle screen): a row already showing the image is
    // left alone, so the window image is read but written only where it changed.
    g_rowsWritten = 0;
    auto copyRow = [](uint16_t* to, const uint16_t* from, size_t pixels) {
        if (std::memcmp(to, from, pixels * sizeof(uint16_t)) == 0)
            return;
        std::memcpy(to, from, pixels * sizeof(uint16_t));
        ++g_rowsWritten;
    };
    for (int32_t i = 0; i < count; ++i) {
        const CopyRect& r = rects[i];
        // The columns that lie inside both images, then one copy per row.
        int32_t first = std::max({0, -r.srcX, -r.dstX});
        // With srcX -4, dstX 10 and width 100, an image 640 wide and a window 60 wide, first is 4
        // and last is min(100, 644, 50) = 50: 46 pixels land in columns 14 to 59.
        int32_t last = std::min({r.width, width - r.srcX, windowWidth - r.dstX});
        if (first >= last)
            continue;
        for (int32_t row = 0; row < r.height; ++row) {
            int32_t sy = r.srcY + row, dy = r.dstY + row;
            // Rows are clipped one at a time, so a rectangle partly above or below either image
            // still copies the rows that fit.
            if (sy < 0 || sy >= height || dy < 0 || dy >= windowHeight)
                continue;
            // first makes up for a negative srcX or dstX, so both sums stay within their row.
            copyRow(&m_window.pixels[static_cast<size_t>(dy) * windowWidth + r.dstX + first],
                    &pixels[static_cast<size_t>(sy) * width + r.srcX + first], static_cast<size_t>(last - first));
        }
    }
    // Only a kept frame needs its own copy of the window image.
    if (m_frameHistory == 0)
        ++m_presentCount;
    else
        RecordFrame(m_window);
}

bool HeadlessBackend::SetDisplayMode(int32_t width, int32_t height, int32_t bitsPerPixel)
{
    // A refused mode leaves the previous mode and the full-screen flag as they were.
    if (m_failModes || bitsPerPixel != 16 || width <= 0 || height <= 0)
        return false;
    m_surfaces.SetMode(width, height);
    m_fullScreen = true;
    return true;
}

bool HeadlessBackend::CreatePrimarySurface(bool pageFlip)
{
    return !m_failPrimary && m_surfaces.Create(pageFlip);
}

SurfaceStatus HeadlessBackend::LockSurface(SurfaceLock& out) { return m_surfaces.Lock(out); }

void HeadlessBackend::RecordSurface(const std::vector<uint16_t>& surface)
{
    PresentedFrame frame;
    frame.width = m_surfaces.Width();
    frame.height = m_surfaces.Height();
    frame.format = m_surface565 ? PixelFormat::Rgb565 : PixelFormat::Rgb555;
    frame.fullScreen = true;
    // The frame takes a copy, as the surface goes on being drawn into after it is recorded.
    frame.pixels = surface;
    RecordFrame(std::move(frame));
}

void HeadlessBackend::UnlockSurface()
{
    // Null while page flipping, so a drawn frame is recorded once, by Flip, and not at the unlock
    // as well.
    if (const std::vector<uint16_t>* shown = m_surfaces.Unlock())
        RecordSurface(*shown);
}

void HeadlessBackend::Flip()
{
    // A flip that shows no surface is neither counted nor recorded.
    if (const std::vector<uint16_t>* shown = m_surfaces.Flip()) {
        ++m_flipCount;
        RecordSurface(*shown);
    }
}

bool HeadlessBackend::RestoreSurface() { return m_surfaces.Restore(); }

void HeadlessBackend::ReleaseFullScreen()
{
    // The mode goes with the surfaces, so SetDisplayMode must be called again before the next
    // CreatePrimarySurface. The window image and the recorded frames stay.
    m_surfaces.Release();
    m_fullScreen = false;
}

} // namespace platform
