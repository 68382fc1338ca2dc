// A character's profile: a scroll with a title, the character's own text and a text the server
// composes. The paperdoll asks for it (0xB8); the reply opens the window; the player's own
// profile can be edited in place and goes back to the server when the window closes changed.
// Main thread only.
#pragma once

#include "net/Packet.h"
#include "ui/Gump.h"
#include "ui/WindowPress.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

class ThumbGump;

inline constexpr size_t kProfileTextLimit = 511;

class ProfileGump : public Gump {
public:
    // Attaches itself at the top level.
    ProfileGump(std::u16string_view title, std::u16string_view serverText, std::u16string_view profileText, bool own,
                uint32_t serial);
    ~ProfileGump() override;

    static constexpr GumpKind kKind = GumpKind::Profile;
    GumpKind Kind() const override { return kKind; }

    void Layout();
    void EndEdit();

    void Draw(const ScreenRect& clip) override;
    bool HitTest(int32_t x, int32_t y) override;
    void OnLeftButtonDown(int32_t x, int32_t y) override;
    void OnLeftButtonUp(int32_t x, int32_t y) override;
    void OnRightButtonUp(int32_t x, int32_t y) override;
    void OnMouseDrag(int32_t x, int32_t y) override;
    void OnScroll(int32_t position, int32_t range, Gump* source) override;
    void SetSize(int32_t width, int32_t height, int32_t flag) override;
    void OnKeyDown(int32_t key) override;

    bool isOwn = false;
    uint32_t serial = 0;
    ThumbGump* thumb = nullptr;
    WindowPress press;
    int32_t scrollOffset = 0;
    int32_t scrollRange = 0;
    int32_t editing = 0;
    std::u16string title, serverText, profileText, serverTextAtOpen, profileTextAtOpen;
    size_t caret = 0;

private:
    std::u16string& EditTarget() { return isOwn ? profileText : serverText; }
};

// The request (0xB8 kind 0) and the update of an edited own profile (kind 1).
[[nodiscard]] Packet BuildProfileRequest(uint32_t serial);
[[nodiscard]] Packet BuildProfileUpdate(uint32_t serial, std::u16string_view text);
// The open profile window of the serial, or null.
ProfileGump* FindProfileGump(uint32_t serial);
// The profile reply (0xB8).
void HandleProfileReply(std::span<const uint8_t> packet);
