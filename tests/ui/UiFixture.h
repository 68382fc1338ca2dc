// A headless screen for the gump framework: a 640 x 480 back buffer, the dialog and cursor art
// of the demo set plus the test's own gump art, a tick the test moves, an empty tree, and the
// windows of the folders above ui registered as start-up registers them.
#pragma once

#include "app/Startup.h"
#include "core/Options.h"
#include "core/ProgramState.h"
#include "fixtures/ArtWriters.h"
#include "fixtures/ClientFolder.h"
#include "graphics/BackBuffer.h"
#include "platform/Platform.h"
#include "platform/headless/HeadlessBackend.h"
#include "ui/NameBars.h"
#include "ui/Cursor.h"
#include "ui/Gump.h"
#include "ui/GumpManager.h"
#include "ui/MouseInput.h"
#include "ui/UiHooks.h"
#include "world/View.h"
#include "world/WorldHooks.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace uitest {

// A gump with a solid image that records what reaches it.
class TestGump : public Gump {
public:
    TestGump(int32_t x, int32_t y, int32_t w, int32_t h, uint16_t colour)
    {
        m_x = x;
        m_y = y;
        m_width = w;
        m_height = h;
        m_stride = w;
        uint16_t* pixels = GumpBlockPixels(EnsureImageBlock(0, w, h));
        for (int32_t i = 0; i < w * h; ++i)
            pixels[i] = colour;
    }
    bool HasTransparency() override { return transparent; }
    bool IsInGameArea() override { return inGameArea; }
    void Draw(const ScreenRect& clip) override
    {
        ++draws;
        Gump::Draw(clip);
    }
    void OnLeftButtonDown(int32_t x, int32_t y) override { Log("ld", x, y); }
    void OnLeftButtonUp(int32_t x, int32_t y) override
    {
        Log("lu", x, y);
        SetCaptureGump(nullptr);
    }
    void OnRightButtonDown(int32_t x, int32_t y) override { Log("rd", x, y); }
    void OnRightButtonUp(int32_t x, int32_t y) override
    {
        Log("ru", x, y);
        SetCaptureGump(nullptr);
    }
    void OnMouseTick() override { ++ticks; }
    void OnMouseLeave() override { ++leaves; }
    void Log(const char* what, int32_t x, int32_t y)
    {
        events.push_back(std::string(what) + " " + std::to_string(x) + "," + std::to_string(y));
    }

    bool transparent = true;
    bool inGameArea = false;
    int32_t draws = 0;
    int32_t ticks = 0;
    int32_t leaves = 0;
    std::vector<std::string> events;
};

class UiTest : public testing::Test {
protected:
    void SetUp() override
    {
        auto backend = platform::CreateHeadlessBackend();
        m_backend = backend.get();
        platform::SetBackend(std::move(backend));
        m_backend->CreateMainWindow("Velmora Online", 640, 480);
        platform::SetTickSourceForTesting([this] { return now; });
        std::map<int32_t, fixtures::GumpArtSpec> gumps = fixtures::MakeDemoDialogGumpArt();
        gumps.merge(ExtraGumpArt());
        fixtures::WriteGumpArt(m_folder.Path(), gumps);
        fixtures::WriteArt(m_folder.Path(), CursorArt());
        m_files = std::make_unique<fixtures::OpenedDataFiles>(m_folder.Path());
        ViewWrapOffset = 0;
        GameAreaPositionX = GameAreaPositionY = 0;
        RegisterWorldHooks();
        RegisterUiHooks();
        SetBackBufferSize(640, 480);
        SetGameAreaSize(640, 480);
        SetBoolOption(u"UseToolTips", false);
        // The menu bar would stand over every test's top-left corner; its own tests turn it on.
        SetBoolOption(u"DisableMenubar", true);
        InitGumpManager();
        RegisterWindowFolders();
        InitCursors();
        ResetMouseState();
        SetInWorld(true);
    }
    void TearDown() override
    {
        ShutdownGumpManager();
        // The windows just deleted left their places; the next test opens its own at their default.
        ClearSavedGumpPositions();
        ShutdownCursors();
        SetInWorld(false);
        SetBoolOption(u"UseToolTips", true);
        SetBoolOption(u"DisableMenubar", false);
        ViewWrapOffset = 0;
        GameAreaPositionX = GameAreaPositionY = 0;
        m_files.reset();
        platform::SetTickSourceForTesting(nullptr);
        platform::SetDoubleClickTimeForTesting(0);
        platform::SetBackend(platform::CreateHeadlessBackend());
    }
    virtual std::map<int32_t, fixtures::GumpArtSpec> ExtraGumpArt() { return {}; }
    virtual std::map<int32_t, std::vector<uint8_t>> CursorArt() { return fixtures::MakeDemoCursorArt(); }

    // Draws and presents the whole screen; the pixel the window shows at (x, y).
    void Present() { PresentScreenRect(ScreenRect{0, 0, 640, 480}, 1); }
    uint16_t Shown(int32_t x, int32_t y) const { return m_backend->Frames().back().pixels[y * 640 + x]; }

    // Posts a message as the window system would and hands it to the mouse dispatch.
    void Mouse(platform::MessageType type, int32_t x, int32_t y)
    {
        m_backend->SetCursorPosition(x, y);
        m_backend->PostMessage({type, 0, 0, x, y});
        platform::Message message;
        while (m_backend->PeekMessage(message)) {
            switch (message.type) {
            case platform::MessageType::LeftButtonDown: HandleLeftButtonDown(message.x, message.y); break;
            case platform::MessageType::LeftButtonUp: HandleLeftButtonUp(message.x, message.y); break;
            case platform::MessageType::RightButtonDown: HandleRightButtonDown(message.x, message.y); break;
            case platform::MessageType::RightButtonUp: HandleRightButtonUp(message.x, message.y); break;
            default: break;
            }
        }
    }
    void MoveTo(int32_t x, int32_t y)
    {
        m_backend->SetCursorPosition(x, y);
        HandleMouseMove(x, y);
    }

    uint32_t now = 10000;
    platform::HeadlessBackend* m_backend = nullptr;
    fixtures::ClientFolder m_folder;
    std::unique_ptr<fixtures::OpenedDataFiles> m_files;
};

} // namespace uitest
