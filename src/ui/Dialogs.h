// The framework's own dialogs: the modal yes/no question, the UTF-16 notice with one button, and
// the modal message box of the whole program (WaitingGump, opened by ShowMessage).
//
// Creators allocate a dialog, construct it and attach it at the top level; a button callback (or
// anything else) deletes it. The yes/no question and a message box opened by ShowMessage are the
// modal gump while they live: only they (and their children) are found under the pointer.
// None of them is closed by the close-all routines.
#pragma once

#include "ui/Controls.h"
#include "ui/Gump.h"

#include <cstdint>

// The slots both yes/no dialogs share: image 0 with its children clipped to it, a rectangular
// hit test, dragging by the background, a right click that only releases the capture.
class YesNoDialogBase : public Gump {
public:
    ~YesNoDialogBase() override;

    void Draw(const ScreenRect& clip) override { DrawWithinImage(clip); }
    bool HitTest(int32_t x, int32_t y) override { return HitTestBounds(x, y); }
    void OnLeftButtonDown(int32_t x, int32_t y) override { BeginDrag(dragging, x, y); }
    void OnLeftButtonUp(int32_t, int32_t) override { EndDrag(dragging); }
    void OnRightButtonUp(int32_t x, int32_t y) override { ReleaseCaptureOnUp(x, y); }
    void OnMouseDrag(int32_t x, int32_t y) override { DragMove(dragging, x, y); }
    void OnEnterKey() override {}
    void OnEscapeKey() override {}
    bool IsClosable() override { return false; }

    int32_t dragging = 0;
    void* context = nullptr;

protected:
    YesNoDialogBase(void* dialogContext, int32_t width, int32_t height);
};

class YesNoGump : public YesNoDialogBase {
public:
    YesNoGump(const char* message, ButtonCallback yes, ButtonCallback no, void* context);
};

// Shows the message as plain wrapped text for now (the HTML view is the server-gump family's).
class UnicodeYesNoGump : public YesNoDialogBase {
public:
    UnicodeYesNoGump(const char16_t* message, ButtonCallback callback, void* context);
};

class WaitingGump : public Gump {
public:
    static constexpr size_t kTextBytes = 1024;

    // x and y are replaced by the centring; text is 8-bit, or UTF-16 with wide set.
    WaitingGump(int32_t x, int32_t y, const void* text, Gump* reveal, int32_t busy, int32_t large,
                int32_t returnToLogin, int32_t wide, int32_t ornament);
    ~WaitingGump() override;

    void Draw(const ScreenRect& clip) override;
    uint16_t* GetPixels() override;
    bool HitTest(int32_t x, int32_t y) override;
    void OnLeftButtonDown(int32_t x, int32_t y) override;
    void OnLeftButtonUp(int32_t x, int32_t y) override;
    void OnMouseDrag(int32_t x, int32_t y) override;
    void OnKeyDown(int32_t key) override;
    bool IsInGameArea() override { return true; }
    static constexpr GumpKind kKind = GumpKind::Waiting;
    GumpKind Kind() const override { return kKind; }
    bool IsClosable() override { return false; }

    // The 8-bit or UTF-16 text kept (cut to the buffer).
    const char* Text() const { return reinterpret_cast<const char*>(text); }
    const char16_t* WideText() const { return reinterpret_cast<const char16_t*>(text); }

    int32_t dragging = 0;
    int32_t large = 0;
    int32_t returnToLogin = 0;
    alignas(char16_t) unsigned char text[kTextBytes] = {};
    Gump* reveal = nullptr;
    Gump* previousFocus = nullptr;
    int32_t busy = 0;
    uint8_t wide = 0;

protected:
    // The frame and the text, into the box's picture.
    void Compose() override;

private:
    int32_t m_textBottom = 0; // where the wrapped text ends, below the text area's top
    bool m_ornament = false;
};

// The message box's button (and Enter): shows the gump to reveal, then logs out or closes the box.
void OnWaitingBoxButton(Gump* box);
// Button callback: deletes the gump it is called on (when not null).
void CloseOwnerGump(Gump* gump);
// Every top-level message box that would reveal the gump, or give it the focus back, forgets it
// (the gump is dying).
void ForgetWaitingGumpOwner(Gump* gump);
