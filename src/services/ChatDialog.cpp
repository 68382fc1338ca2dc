// The chat's small dialog: a message, one or two labelled entry lines, Cancel and OK. Its owner
// (the chat window) hears the answer; without one it asks for the chat name and sends it.
#include "services/Chat.h"

#include "core/Memory.h"
#include "core/Options.h"
#include "graphics/GumpArt.h"
#include "graphics/SurfacePrimitives.h"
#include "ui/GumpManager.h"
#include "ui/MouseInput.h"

#include <algorithm>

namespace {

constexpr int32_t kDialogWidth = 200;
constexpr int32_t kEntryHeight = 18;
constexpr int32_t kArtAcross = 2700, kArtDown = 2701;
constexpr int32_t kArtCancel = 2708, kArtCancelPressed = 2709, kArtOk = 2714, kArtOkPressed = 2715;
constexpr int32_t kMessageColour = 0x7C1F, kLabelColour = 0x7FE0, kEntryColour = 0x7FFF;

int32_t ArtWidth(int32_t id)
{
    int32_t w = 0, h = 0;
    GetGumpSize(id, &w, &h);
    return w;
}

int32_t ArtHeight(int32_t id)
{
    int32_t w = 0, h = 0;
    GetGumpSize(id, &w, &h);
    return h;
}

// An area as wide as it is shown before its line comes: the line is wrapped and measured once, at
// that width, rather than first a character a row in the new area's one pixel and again when placed.
TextAreaControl* MakeArea(Gump* dialog, std::u16string_view text, int32_t colour, int32_t width)
{
    auto* area = new TextAreaControl(dialog, 1, 0, 1, 0, GetOption(ColorOpt::ChatColorDialogBackground));
    SetTextAreaRect(area, 0, 0, width, kEntryHeight);
    area->AppendLine(std::u16string(text).c_str(), colour, colour, -1, -1, nullptr);
    return area;
}

TextAreaControl* MakeEntry(Gump* dialog)
{
    auto* entry = new TextAreaControl(dialog, 1, 0, 1, 0, GetOption(ColorOpt::ChatColorDialogBackground));
    entry->SetEditText(u"");
    entry->lastLine->color = kEntryColour;
    return entry;
}

int32_t LabelWidth(std::u16string_view text) { return text.empty() ? 0 : ChatTextWidth(std::u16string(text).c_str()) + 4; }

} // namespace

ChatDialogGump::ChatDialogGump(Gump* parent, int32_t kind, std::u16string_view messageText,
                               std::u16string_view label1Text, const char16_t* label2Text)
    : kindValue(kind)
{
    const int32_t h0 = ArtHeight(kArtAcross), w1 = ArtWidth(kArtDown);
    const bool second = label2Text != nullptr;
    const int32_t W = kDialogWidth;
    m_width = W;

    // Drawn back to front in the order made.
    panels.reserve(7);
    for (int32_t i = 0; i < (second ? 7 : 6); ++i)
        panels.push_back(new PanelControl(this));
    message = MakeArea(this, messageText, kMessageColour, W - 2 * w1);
    SetTextAreaRect(message, w1, h0, W - 2 * w1, kEntryHeight);
    const int32_t messageHeight = std::max(message->lastLine->height, kEntryHeight);
    const int32_t firstLabel = LabelWidth(label1Text);
    const int32_t secondLabel = second ? LabelWidth(label2Text) : 0;
    label1 = MakeArea(this, label1Text, kLabelColour, firstLabel);
    entry1 = MakeEntry(this);
    if (second) {
        label2 = MakeArea(this, label2Text, kLabelColour, secondLabel);
        entry2 = MakeEntry(this);
        // A password: never shown.
        entry2->maskFrom = 0;
    }
    cancelButton = new ButtonGump(0, 0, ButtonGump::kClick, 0, NotifyParentOfClick, kArtCancel, kArtCancelPressed, 0);
    cancelButton->buttonId = 0;
    cancelButton->hasButtonId = 1;
    AttachGump(cancelButton, this);
    okButton = new ButtonGump(0, 0, ButtonGump::kClick, 0, NotifyParentOfClick, kArtOk, kArtOkPressed, 0);
    okButton->buttonId = 1;
    okButton->hasButtonId = 1;
    AttachGump(okButton, this);

    const int32_t buttonHeight = std::max(cancelButton->m_height, okButton->m_height);
    int32_t H = messageHeight + buttonHeight + 4 * h0 + kEntryHeight;
    if (second)
        H += h0 + kEntryHeight;
    m_height = H;

    // The ground between the parts in the dialog colour, filled whole.
    EnsureImageBlock(0, W, H, BlockPixels::DrawnOver);
    const auto ground = static_cast<uint16_t>(GetOption(ColorOpt::ChatColorDialogBackground));
    FillPixels(GumpBlockPixels(ImageBlock(0)), static_cast<size_t>(W) * H, ground);

    SetTiledGump(panels[0], 0, kArtAcross, 0, 0, W);
    SetTiledGump(panels[1], 0, kArtAcross, 0, H - h0, W);
    SetTiledGump(panels[2], 1, kArtDown, 0, h0, H - 2 * h0);
    SetTiledGump(panels[3], 1, kArtDown, W - w1, h0, H - 2 * h0);
    SetTiledGump(panels[4], 0, kArtAcross, w1, messageHeight + h0, W - 2 * w1);
    SetTiledGump(panels[5], 0, kArtAcross, w1, messageHeight + 2 * h0 + kEntryHeight, W - 2 * w1);
    if (second)
        SetTiledGump(panels[6], 0, kArtAcross, w1, H - 2 * h0 - buttonHeight, W - 2 * w1);

    // A message of one line keeps the place it was measured in.
    if (messageHeight != kEntryHeight)
        SetTextAreaRect(message, w1, h0, W - 2 * w1, messageHeight);
    const int32_t firstY = messageHeight + 2 * h0;
    SetTextAreaRect(label1, w1, firstY, firstLabel, kEntryHeight);
    label1->m_visible = firstLabel > 0 ? 1 : 0;
    // The first entry takes the keys: placed with its caret, it is drawn once.
    entry1->CaretToEnd();
    SetTextAreaRect(entry1, w1 + firstLabel, firstY, W - 2 * w1 - firstLabel, kEntryHeight);
    if (second) {
        const int32_t secondY = H - 2 * h0 - buttonHeight - kEntryHeight;
        SetTextAreaRect(label2, w1, secondY, secondLabel, kEntryHeight);
        label2->m_visible = secondLabel > 0 ? 1 : 0;
        SetTextAreaRect(entry2, w1 + secondLabel, secondY, W - 2 * w1 - secondLabel, kEntryHeight);
    }
    cancelButton->m_x = W - w1 - cancelButton->m_width;
    cancelButton->m_y = H - h0 - cancelButton->m_height;
    okButton->m_x = cancelButton->m_x - okButton->m_width;
    okButton->m_y = H - h0 - okButton->m_height;

    if (parent != nullptr && IsValidObject(parent)) {
        m_x = (parent->m_width - W) / 2;
        m_y = (parent->m_height - H) / 2;
        AttachGump(this, parent);
    } else {
        m_x = 320 - W / 2;
        m_y = 240 - H / 2;
        AttachGump(this, nullptr);
    }
    current = entry1;
    SetKeyboardFocusGump(entry1);
}

ChatDialogGump::~ChatDialogGump()
{
    // Nothing is answered while gumps are torn down together (the owner may be going too).
    if (TeardownInProgress != 0)
        return;
    const std::u16string first = entry1 != nullptr ? entry1->GetEditText() : std::u16string();
    const std::u16string second = entry2 != nullptr ? entry2->GetEditText() : std::u16string();
    if (WidgetGump* owner = AsWidget(m_parent)) {
        if (cancelled != 0)
            owner->OnDialogCancelled(this);
        else
            owner->OnDialogDone(this, first.c_str(), entry2 != nullptr ? second.c_str() : nullptr);
        return;
    }
    if (cancelled == 0)
        SendChatOpen(first);
}

void ChatDialogGump::OnLeftButtonDown(int32_t, int32_t) { BringToFront(1); }

void ChatDialogGump::OnLeftButtonUp(int32_t, int32_t y)
{
    SetCaptureGump(nullptr);
    current = entry2 != nullptr && y >= entry1->m_y + entry1->m_height ? entry2 : entry1;
    SetKeyboardFocusGump(this);
    current->CaretToEnd();
    current->ComposeLater();
}

void ChatDialogGump::OnRightButtonUp(int32_t, int32_t)
{
    ClearCaptureGumpIf(this);
    cancelled = 1;
    delete this;
}

void ChatDialogGump::OnKeyDown(int32_t key)
{
    if (current != nullptr)
        current->OnKeyDown(key);
}

void ChatDialogGump::OnButton(int32_t id)
{
    if (id != 0 && id != 1)
        return;
    cancelled = id == 1 ? 0 : 1;
    delete this;
}

bool ChatDialogGump::OnTextSubmitted(const char16_t*, Gump*)
{
    cancelled = 0;
    delete this;
    return false;
}

void ChatDialogGump::OnFocusLost()
{
    if (current != nullptr)
        current->OnFocusLost();
    current = nullptr;
}
