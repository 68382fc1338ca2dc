// The platform layer: every operating-system service the client uses, in the meaning the rest
// of the code expects (a Win32-shaped window with a message queue, tick counts, locks, a timer
// thread, a single-instance lock, a key-value store in place of the registry, message boxes,
// clipboard and the display surfaces).
//
// Two backends implement `Backend`: headless (in the library; tests, CI and --headless) and
// SDL2 (a library of its own that only the program links). The rest of the code reaches the
// active backend through `GetBackend()` and never includes a window-system header.
//
// Threads: everything here is for the main thread unless a declaration says otherwise.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <algorithm>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// ---------------------------------------------------------------------------------------------
// Time

// Milliseconds since an arbitrary start, 32 bits, wrapping. Thread-safe. Compare two readings by
// unsigned difference only.
uint32_t GetTickCount();

// The system time (UTC) in 100-nanosecond units since 1601-01-01, as Windows counts it.
uint64_t GetSystemTimeAsFileTime();

// The C library's calendar time in seconds.
int64_t GetCalendarSeconds();

// Tests replace the clocks; passing nullptr restores the real one. Not thread-safe: set before
// the code under test runs.
// tests only: a test puts the state in place that the program reaches on its own.
void SetTickSourceForTesting(std::function<uint32_t()> source);
// tests only: a test puts the state in place that the program reaches on its own.
void SetSystemTimeSourceForTesting(std::function<uint64_t()> source);
// tests only: a test puts the state in place that the program reaches on its own.
void SetCalendarSourceForTesting(std::function<int64_t()> source);

// Blocks the calling thread for at least the given milliseconds; 0 only gives up the rest of the
// time slice. Thread-safe. Product code waits only through this, so that a test passes the time
// on its own clocks instead of waiting.
void SleepMs(uint32_t milliseconds);

// Tests replace the wait (typically with one that moves their tick source on by the time asked
// for); passing nullptr restores the real one. Not thread-safe: set before the code under test
// runs, and the replacement runs on whichever thread waits.
// tests only: a test puts the state in place that the program reaches on its own.
void SetSleepForTesting(std::function<void(uint32_t milliseconds)> sleeper);

// ---------------------------------------------------------------------------------------------
// Locks and threads

// A recursive lock, as a Windows critical section is.
class CriticalSection {
public:
    CriticalSection();
    ~CriticalSection();
    CriticalSection(const CriticalSection&) = delete;
    CriticalSection& operator=(const CriticalSection&) = delete;
    void Enter();
    void Leave();

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

class CriticalSectionGuard {
public:
    explicit CriticalSectionGuard(CriticalSection& cs) : m_cs(cs) { m_cs.Enter(); }
    ~CriticalSectionGuard() { m_cs.Leave(); }
    CriticalSectionGuard(const CriticalSectionGuard&) = delete;
    CriticalSectionGuard& operator=(const CriticalSectionGuard&) = delete;

private:
    CriticalSection& m_cs;
};

// A periodic timer on a thread of its own, like the multimedia timer: the callback gets the
// timer id and the user value. Ids are never 0. StopPeriodicTimer waits until a running
// callback has returned, so it must not be called from inside the callback.
using TimerCallback = void (*)(uint32_t id, uintptr_t user);
uint32_t StartPeriodicTimer(uint32_t periodMs, TimerCallback callback, uintptr_t user);
void StopPeriodicTimer(uint32_t id);

// ---------------------------------------------------------------------------------------------
// Child processes

// Starts argv[0], found through PATH, with exactly these arguments: no shell ever reads them.
// workingFolder empty keeps the current folder. The process id; 0 when the program is not found
// (or argv is empty), -1 when starting failed.
int64_t SpawnProcess(const std::vector<std::string>& argv, const std::string& workingFolder);
struct ChildExit {
    int64_t pid = 0;
    int32_t status = 0; // the exit code, or -1 when a signal ended it
};
// Collects every child started by SpawnProcess that has ended, without waiting, so none is left
// behind as a zombie.
std::vector<ChildExit> ReapChildren();

// ---------------------------------------------------------------------------------------------
// Named objects between processes of the same user

enum class NamedLockResult { Created, AlreadyExists, Failed };

// A lock that lives while this process holds it (a lock file under the user's runtime folder:
// $VELMORA_RUNTIME_DIR when set, else $XDG_RUNTIME_DIR/velmora, else "run" in the user's own
// folder, never a shared folder that another user could create first).
// `Create` reports AlreadyExists when another live process holds the name, Failed when the lock
// could not be taken at all (FailureReason says why).
class NamedLock {
public:
    NamedLock() = default;
    ~NamedLock();
    NamedLock(const NamedLock&) = delete;
    NamedLock& operator=(const NamedLock&) = delete;
    NamedLockResult Create(std::string_view name);
    void Close();
    // True when some live process holds the name.
    static bool IsHeldElsewhere(std::string_view name);
    // After a Failed Create: what went wrong, naming the path ("" otherwise).
    const std::string& FailureReason() const { return m_failure; }

private:
    int m_fd = -1;
    std::string m_failure;
};

// Tests point the runtime folder (named locks) and the settings store at a temporary folder.
// tests only: a test puts the state in place that the program reaches on its own.
void SetRuntimeDirectoryForTesting(std::string path);

// ---------------------------------------------------------------------------------------------
// The user's own folders

// The folder of the user's own files: the one named by SetUserConfigDirectory (the command line),
// else $VELMORA_USER_DIR, else $XDG_CONFIG_HOME/velmora, else ~/.config/velmora; empty when none
// is known. Only absolute paths are taken from the environment.
std::string UserConfigDirectory();
// Names the folder for this run (an empty path returns to the environment's choice).
void SetUserConfigDirectory(std::string path);
// Creates the folders on the way to the file at path (mode 0700); existing ones are kept.
void CreateParentFolders(const std::string& path);

// ---------------------------------------------------------------------------------------------
// Key-value store in place of the registry. Keys are paths such as
// "SOFTWARE\\Tarrow Worlds Online\\Velmora Online\\1.0"; names and values are text. Stored in a
// file of the user's own (~/.config/velmora/settings.ini, or $VELMORA_SETTINGS_FILE).

// The settings file in use (empty when no user folder is known).
std::string SettingsFilePath();
[[nodiscard]] std::optional<std::string> ReadSettingValue(std::string_view key, std::string_view name);
// Whether a stored value must survive a crash of the whole system (flushed to disk before the
// file is replaced) or only of the client (a marker of how far start-up came): either way the file
// is replaced whole, never left half written.
enum class SettingDurability : uint8_t { Flushed, ProcessOnly };
[[nodiscard]] bool WriteSettingValue(std::string_view key, std::string_view name, std::string_view value,
                                     SettingDurability durability = SettingDurability::Flushed);
// Values that exist only for this run (the "-r" data folder as ExePath), checked before the file.
void SetSettingOverride(std::string_view key, std::string_view name, std::string_view value);
void ClearSettingOverrides();

// ---------------------------------------------------------------------------------------------
// Window messages, in the Win32 meaning.

enum class MessageType : uint8_t {
    None,
    Create,
    Destroy,
    Size,          // a = client width, b = client height
    Activate,      // a = 1 active, 0 inactive
    Paint,
    Close,
    PositionChanging, // a, b = the client width and height the window is being given (a user
                      // resize); the window procedure sizes the window again when it wants others
    KeyDown,       // a = Windows virtual-key code, b = key data (bit 30: previous state down)
    SysKeyDown,    // same, with Alt held
    KeyUp,
    Char,          // a = UTF-16 unit (8 backspace, 9 tab, 13 return, 27 escape)
    Command,       // a = command id
    LeftButtonDown,  // x, y = client coordinates
    LeftButtonUp,
    RightButtonDown,
    RightButtonUp,
    MouseMove,
    HotKey,        // a = hot-key id
    MidiNotify,
    Quit,          // a = exit code
};

struct Message {
    MessageType type = MessageType::None;
    uint32_t a = 0;
    uint32_t b = 0;
    int32_t x = 0;
    int32_t y = 0;
    // The modifier keys held when the event happened (kModifier* bits); the backends stamp key
    // and mouse messages as they are posted.
    uint8_t modifiers = 0;
};

inline constexpr uint8_t kModifierShift = 1, kModifierControl = 2, kModifierAlt = 4;
// The modifiers of the message taken last from the queue (what GetKeyState tells a window
// procedure about the message it handles).
uint8_t CurrentEventModifiers();
void SetCurrentEventModifiers(uint8_t modifiers);
// True for the key and mouse-button messages that carry modifiers.
bool CarriesModifiers(MessageType type);

// The system double-click time in milliseconds: 500 unless a test sets another (0 restores it).
uint32_t GetDoubleClickTime();
// tests only: a test puts the state in place that the program reaches on its own.
void SetDoubleClickTimeForTesting(uint32_t milliseconds);

// Windows virtual-key codes used by the client.
namespace vk {
inline constexpr uint32_t Back = 0x08, Tab = 0x09, Return = 0x0D, Shift = 0x10, Control = 0x11,
                          Menu = 0x12, Escape = 0x1B, Prior = 0x21, Next = 0x22, End = 0x23,
                          Home = 0x24, Left = 0x25, Up = 0x26, Right = 0x27, Down = 0x28,
                          Insert = 0x2D, Delete = 0x2E, F1 = 0x70, F10 = 0x79;
}

enum class MessageBoxIcon { None, Information, Warning, Error };

// A message box as text for a terminal: "caption: text" (a caption that already ends in a colon
// or "!" is followed by a blank only), the text alone without a caption; the text's line breaks
// are kept (at most one empty line in a row), leading and trailing ones dropped.
std::string FormatMessageBoxLine(std::string_view text, std::string_view caption);

// A socket the main loop's idle wait watches: readable always, writable when asked.
struct WaitHandle {
    int handle = -1;
    bool wantWrite = false;
};

struct DesktopInfo {
    int32_t width = 640;
    int32_t height = 480;
    int32_t bitsPerPixel = 32;
};

// One rectangle copied from the 16-bit image to the window (BitBlt with SRCCOPY).
struct CopyRect {
    int32_t srcX, srcY, width, height, dstX, dstY;
};

enum class PixelFormat : uint8_t { Rgb555, Rgb565 };

enum class SurfaceStatus { Ok, Lost, Failed };

struct SurfaceLock {
    uint16_t* pixels = nullptr;
    int32_t pitchBytes = 0;
    int32_t width = 0;
    int32_t height = 0;
};

// The window and display backend.
class Backend {
public:
    virtual ~Backend() = default;

    // --- Window
    // Creates and shows the one window with the given client size. False when it cannot.
    virtual bool CreateMainWindow(std::string_view title, int32_t clientWidth, int32_t clientHeight) = 0;
    virtual void DestroyMainWindow() = 0;
    virtual bool HasMainWindow() const = 0;
    // False when no pointer exists to sample (the headless program): the 25 ms mouse timer then
    // stays off, so an idle client does not wake 40 times a second for nothing.
    virtual bool HasPointingDevice() const { return true; }
    virtual void SetTitle(std::string_view utf8Title) = 0;
    virtual void SetClientSize(int32_t x, int32_t y, int32_t width, int32_t height) = 0;
    virtual void GetWindowPosition(int32_t& x, int32_t& y) const = 0;
    // Border style: false = caption and sizing frame, true = borderless pop-up. Window systems
    // ignore a border change while the window is full screen: set it after leaving full screen.
    virtual void SetPopupStyle(bool popup) = 0;
    virtual bool HasKeyboardFocus() const = 0;

    // --- Messages
    // Takes the next message without waiting; false when the queue is empty.
    virtual bool PeekMessage(Message& out) = 0;
    // Queues a message. Thread-safe.
    virtual void PostMessage(const Message& message) = 0;
    // Blocks until a message may be waiting or timeoutMs have passed, whichever is first; returns
    // at once when one is queued. The main loop's idle wait: an idle client sleeps here.
    virtual void WaitForMessages(uint32_t timeoutMs) = 0;
    // The same wait that also ends when one of the sockets can be read (or written, when asked).
    // The main loop waits here while connections are open, so an idle client does not spin.
    virtual void WaitForMessagesOrSockets(uint32_t timeoutMs, std::span<const WaitHandle> sockets)
    {
        WaitForMessages(sockets.empty() ? timeoutMs : std::min<uint32_t>(timeoutMs, 1));
    }
    void PostQuitMessage(uint32_t code) { PostMessage({MessageType::Quit, code, 0, 0, 0}); }

    // --- Input state
    virtual bool IsKeyDown(uint32_t virtualKey) const = 0;
    // Cursor position in client coordinates. Thread-safe.
    virtual void GetCursorClientPosition(int32_t& x, int32_t& y) const = 0;
    virtual void SetMouseCapture(bool capture) = 0;
    virtual void ShowSystemCursor(bool show) = 0;

    // --- Desktop, boxes, clipboard
    virtual DesktopInfo GetDesktopInfo() const = 0;
    // Never blocks without a display: the headless backend records the box and returns. The
    // product backends also print the box on stderr (FormatMessageBoxLine), once.
    virtual void ShowMessageBox(std::string_view text, std::string_view caption, MessageBoxIcon icon) = 0;
    virtual std::optional<std::u16string> GetClipboardText() = 0;

    // --- Windowed presentation: copies the rectangles of a top-down 16-bit image of
    // width x height pixels (pitch = width) to the window, then shows the window.
    virtual void PresentToWindow(const uint16_t* pixels, int32_t width, int32_t height,
                                 PixelFormat format, const CopyRect* rects, int32_t count) = 0;

    // --- Full-screen surfaces (the lock, row copy and flip model).
    virtual bool SetDisplayMode(int32_t width, int32_t height, int32_t bitsPerPixel) = 0;
    // Creates the primary surface, with one back surface when pageFlip; false on failure.
    virtual bool CreatePrimarySurface(bool pageFlip) = 0;
    virtual bool HasPrimarySurface() const = 0;
    virtual uint32_t SurfaceRedMask() const = 0;
    virtual SurfaceStatus LockSurface(SurfaceLock& out) = 0;
    virtual void UnlockSurface() = 0;
    virtual void Flip() = 0;
    virtual bool RestoreSurface() = 0;
    // Releases the surfaces and returns the desktop to its own mode.
    virtual void ReleaseFullScreen() = 0;

    // Opens an address (already checked by the caller) with the desktop's opener: "xdg-open"
    // with the address as its one argument. SpawnProcess's results.
    virtual int64_t OpenAddress(const std::string& address);
};

// The active backend; the headless backend until the program installs another.
Backend& GetBackend();
void SetBackend(std::unique_ptr<Backend> backend);

// The headless backend with its test hooks.
class HeadlessBackend;
std::unique_ptr<HeadlessBackend> CreateHeadlessBackend();

} // namespace platform
