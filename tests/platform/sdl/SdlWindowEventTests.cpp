// The SDL window backend under SDL's own dummy video driver: a real SDL window without a display,
// fed the events a window system delivers, read back as the messages the program gets.
#include "platform/sdl/SdlBackend.h"
#include "platform/sdl/SdlLibrary.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

using platform::Message;
using platform::MessageType;
using platform::Sdl;

class SdlDummyWindow : public testing::Test {
protected:
    void SetUp() override
    {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        m_backend = platform::CreateSdlBackend();
        if (m_backend == nullptr)
            GTEST_SKIP() << "SDL's dummy video driver does not start here";
        ASSERT_TRUE(m_backend->CreateMainWindow("Velmora Online", 640, 480));
        Drain();
    }

    void TearDown() override
    {
        m_backend.reset();
        unsetenv("SDL_VIDEODRIVER");
    }

    std::vector<Message> Drain()
    {
        std::vector<Message> out;
        Message m;
        while (m_backend->PeekMessage(m))
            out.push_back(m);
        return out;
    }

    // A key pressed and released as X delivers it: the key event, the text it types (when any),
    // the key's release.
    static void PressKey(SDL_Scancode scancode, SDL_Keycode keycode, bool numLock, const char* text)
    {
        SDL_Event down{};
        down.type = SDL_KEYDOWN;
        down.key.state = SDL_PRESSED;
        down.key.keysym.scancode = scancode;
        down.key.keysym.sym = keycode;
        down.key.keysym.mod = numLock ? KMOD_NUM : KMOD_NONE;
        Sdl().SDL_PushEvent(&down);
        if (text != nullptr) {
            SDL_Event typed{};
            typed.type = SDL_TEXTINPUT;
            std::strncpy(typed.text.text, text, sizeof typed.text.text - 1);
            Sdl().SDL_PushEvent(&typed);
        }
        SDL_Event up = down;
        up.type = SDL_KEYUP;
        up.key.state = SDL_RELEASED;
        Sdl().SDL_PushEvent(&up);
    }

    static std::vector<int32_t> Chars(const std::vector<Message>& messages)
    {
        std::vector<int32_t> out;
        for (const Message& m : messages)
            if (m.type == MessageType::Char)
                out.push_back(static_cast<int32_t>(m.a));
        return out;
    }

    std::unique_ptr<platform::Backend> m_backend;
};

// Before, KP_2 and KP_Down both typed "2" into the speech line and never walked; then, with
// NumLock on, KP_8 and KP_2 typed nothing: SDL's NumLock flag, which counts the presses SDL saw,
// had parted from the window system's lock. The window system's text decides: a digit types it,
// no text walks, whatever SDL's flag says.
TEST_F(SdlDummyWindow, TheKeypadWalksWithNumLockOffAndTypesDigitsWithItOn)
{
    struct Case {
        SDL_Scancode scancode;
        SDL_Keycode keycode;
        const char* digit;
        int32_t walkingCode; // 0: the key has no direction
    } cases[] = {{SDL_SCANCODE_KP_7, SDLK_KP_7, "7", -1}, {SDL_SCANCODE_KP_8, SDLK_KP_8, "8", -2},
                 {SDL_SCANCODE_KP_9, SDLK_KP_9, "9", -3}, {SDL_SCANCODE_KP_4, SDLK_KP_4, "4", -4},
                 {SDL_SCANCODE_KP_5, SDLK_KP_5, "5", 0},  {SDL_SCANCODE_KP_6, SDLK_KP_6, "6", -5},
                 {SDL_SCANCODE_KP_1, SDLK_KP_1, "1", -6}, {SDL_SCANCODE_KP_2, SDLK_KP_2, "2", -7},
                 {SDL_SCANCODE_KP_3, SDLK_KP_3, "3", -8}, {SDL_SCANCODE_KP_0, SDLK_KP_0, "0", 0}};
    for (const Case& c : cases) {
        const std::vector<int32_t> walks = c.walkingCode != 0 ? std::vector<int32_t>{c.walkingCode} : std::vector<int32_t>{};
        for (bool sdlNumLock : {true, false}) {
            // NumLock on: the window system makes the digit.
            PressKey(c.scancode, c.keycode, sdlNumLock, c.digit);
            EXPECT_EQ(Chars(Drain()), std::vector<int32_t>{c.digit[0]}) << c.digit << " SDL flag " << sdlNumLock;
            // NumLock off: no text.
            PressKey(c.scancode, c.keycode, sdlNumLock, nullptr);
            EXPECT_EQ(Chars(Drain()), walks) << c.digit << " SDL flag " << sdlNumLock;
        }
    }
    // Keys typed in a row: every digit, each walking key's code where it walks, and keys elsewhere
    // type as before, also right after a walking key.
    for (const Case& c : cases)
        PressKey(c.scancode, c.keycode, true, c.digit);
    PressKey(SDL_SCANCODE_KP_5, SDLK_KP_5, false, nullptr);
    PressKey(SDL_SCANCODE_KP_2, SDLK_KP_2, false, nullptr);
    PressKey(SDL_SCANCODE_A, SDLK_a, false, "a");
    PressKey(SDL_SCANCODE_KP_8, SDLK_KP_8, false, nullptr);
    EXPECT_EQ(Chars(Drain()), (std::vector<int32_t>{'7', '8', '9', '4', '5', '6', '1', '2', '3', '0', -7, 'a', -2}));
}

// Before, a size change reported the last frame's size: asked for 800 x 600 after a 640 x 480
// frame, the game went on at 640 x 480 and the window showed the larger frame shrunk.
TEST_F(SdlDummyWindow, TheGameHearsTheSizeItGaveTheWindowAndKeepsItWhenTheUserResizes)
{
    std::vector<uint16_t> frame(640 * 480, 0x7FFF);
    const platform::CopyRect whole{0, 0, 640, 480, 0, 0};
    m_backend->PresentToWindow(frame.data(), 640, 480, platform::PixelFormat::Rgb555, &whole, 1);
    m_backend->SetClientSize(0, 0, 800, 600);
    std::vector<Message> messages = Drain();
    ASSERT_FALSE(messages.empty());
    bool sized = false;
    for (const Message& m : messages) {
        EXPECT_NE(m.type, MessageType::PositionChanging);
        if (m.type == MessageType::Size) {
            EXPECT_EQ(m.a, 800u);
            EXPECT_EQ(m.b, 600u);
            sized = true;
        }
    }
    EXPECT_TRUE(sized);

    // The user drags the window larger: the game keeps its size, the frame is scaled.
    SDL_Event resized{};
    resized.type = SDL_WINDOWEVENT;
    resized.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
    resized.window.data1 = 1200;
    resized.window.data2 = 900;
    Sdl().SDL_PushEvent(&resized);
    messages = Drain();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].type, MessageType::PositionChanging);
    EXPECT_EQ(messages[1].type, MessageType::Size);
    EXPECT_EQ(messages[1].a, 800u);
    EXPECT_EQ(messages[1].b, 600u);
}

} // namespace
