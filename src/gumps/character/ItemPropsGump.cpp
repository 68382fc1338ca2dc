// The item-properties window: the name and properties of the hovered or clicked object in two
// HTML views, opened after a 400 ms hover (or at once in "Always Up", or on a click in "Single
// Click"), collapsed when the hover ends. Double-clicking it steps the mode. While collapsed it
// is hidden; the mode icon of the collapsed form is not drawn yet.
//
// Tick comparisons use unsigned differences, so delays end across the wrap of the clock.
#include "gumps/character/ObjectProperties.h"

#include "core/Clock.h"
#include "core/Memory.h"
#include "core/Options.h"
#include "core/Session.h"
#include "graphics/BackBuffer.h"
#include "graphics/GumpArt.h"
#include "graphics/Spans.h"
#include "gumps/character/CharacterGumps.h"
#include "html/Html.h"
#include "net/Socket.h"
#include "platform/Platform.h"
#include "ui/Cursor.h"
#include "ui/Gump.h"
#include "ui/GumpManager.h"
#include "ui/MouseInput.h"
#include "world/Items.h"
#include "world/Mobile.h"
#include "world/WorldLists.h"

#include <algorithm>

namespace {

constexpr int32_t kFeatureProperties = 5;
constexpr uint32_t kHoverDelay = 400;
constexpr int32_t kBackgroundArt = 9274;
const char* const kModeNames[] = {"At Icon", "Always Up", "Follow Mouse", "Single Click"};

class ItemPropsWindow;

struct ItemPropsState {
    int32_t mode = 2;
    uint32_t shown = 0;
    uint32_t hover = 0;
    uint32_t showTime = 0; // 0 nothing pending
    uint32_t hideTime = 0;
    bool keepAmount = true;
    int32_t savedX = 2000, savedY = 2000;
    ItemPropsWindow* window = nullptr;
    std::u16string title, body;
    // The same texts uncentred: what the window's size is measured from (a centred text is as
    // wide as the width it is laid out in).
    std::u16string plainTitle, plainBody;
};
class PropertyListsHeard final : public ItemPropsListener {
public:
    void OnPropertyListComplete(uint32_t serial) override
    {
        if (serial == GetShownPropsSerial())
            UpdateItemPropsGump(true);
    }
    bool ForgetsStaleListsOnTheGround() const override { return GetItemPropsMode() == 3; }
};

ItemPropsState& State()
{
    static ItemPropsState state;
    // The property lists reach the window through this once it keeps a state: before, it shows
    // nothing and keeps its first mode, which is all they would have asked.
    static PropertyListsHeard heard;
    static const bool listening = (SetItemPropsListener(&heard), true);
    (void)listening;
    return state;
}

bool FeatureOn() { return HasFeatureFlag(kFeatureProperties) || IsEditServerMode(); }
uint32_t Now() { return platform::GetTickCount(); }
// True once now has reached the time (wrap-safe, within half the clock's range).
bool Reached(uint32_t now, uint32_t time) { return static_cast<int32_t>(now - time) >= 0; }

int32_t TitleColour(uint32_t serial)
{
    Item* object = FindObjectBySerial(serial);
    if (object == nullptr || !object->IsMobile())
        return 0x7FE0;
    switch (static_cast<Mobile*>(static_cast<WorldObject*>(object))->GetNotoriety()) {
    case 0x59: return 0x03FF;
    case 0x90: return 0x7DE0;
    case 0x22: return 0x5C00;
    case 0x3B2: return 0x5AD6;
    case 0x3F: return 0x03E0;
    default: return 0x7FE0;
    }
}

class ItemPropsWindow final : public Gump {
public:
    ItemPropsWindow()
    {
        m_debugName = "new item Prop gump";
        m_artId = kBackgroundArt;
        m_width = m_stride = m_height = 1;
        EnsureImageBlock(0, 1, 1);
        title = new HtmlGump(this, 0, kHtmlReadOnly | kHtmlNoFrame | kHtmlNoScrollBar | kHtmlSingleLine, 0, true);
        body = new HtmlGump(this, 1, kHtmlReadOnly | kHtmlNoFrame | kHtmlNoScrollBar, 0, true);
        m_visible = 0;
    }
    static constexpr GumpKind kKind = GumpKind::NewItemProp;
    GumpKind Kind() const override { return kKind; }
    ~ItemPropsWindow() override
    {
        if (State().window == this)
            State().window = nullptr;
    }

    bool HitTest(int32_t x, int32_t y) override
    {
        // Only "Always Up" takes the mouse; the pop-up forms let it through to what lies below.
        return m_visible != 0 && open && State().mode == 1 && x >= 0 && y >= 0 && x < m_width && y < m_height;
    }
    void OnLeftButtonDown(int32_t x, int32_t y) override
    {
        pressed = true;
        pressX = x;
        pressY = y;
        uint32_t now = Now();
        clickState = (clickState == 1 && now - lastPress <= platform::GetDoubleClickTime()) ? 2 : 1;
        lastPress = now;
    }
    void OnMouseDrag(int32_t x, int32_t y) override
    {
        if (pressed && clickState != 0 && (std::abs(x - pressX) > 4 || std::abs(y - pressY) > 4)) {
            dragged = true;
            clickState = 0;
        }
        if (pressed && dragged) {
            MoveGumpBy(this, x - pressX, y - pressY, 1, nullptr, 1);
            State().savedX = m_x;
            State().savedY = m_y;
        }
    }
    void OnLeftButtonUp(int32_t, int32_t) override
    {
        pressed = false;
        SetCaptureGump(nullptr);
        if (dragged) {
            dragged = false;
            clickState = 0;
        } else if (clickState == 2) {
            clickState = 0;
            SetItemPropsMode(State().mode + 1, 1);
        }
    }
    void OnRightButtonUp(int32_t, int32_t) override
    {
        SetCaptureGump(nullptr);
        Collapse();
    }

    void Collapse()
    {
        open = false;
        m_visible = 0;
        title->m_visible = body->m_visible = 0;
        if (State().mode == 1)
            SetItemPropsMode(2, 1);
    }

    void Layout(bool keepPlacement, bool hasBody)
    {
        ItemPropsState& s = State();
        int32_t titleWidth = 0, titleHeight = 0, bodyWidth = 0, bodyHeight = 0;
        HtmlDocument(s.plainTitle, kHtmlReadOnly, 0x7FFF).Measure(640, &titleWidth, &titleHeight, 0, 0, false);
        bool popup = s.mode == 2 || s.mode == 3;
        if (hasBody || !popup)
            HtmlDocument(s.plainBody, kHtmlReadOnly, 0x7FFF).Measure(640, &bodyWidth, &bodyHeight, 0, 0, false);
        int32_t w = std::max(titleWidth, bodyWidth) + 20, h = bodyHeight;
        int32_t width = 0, height = 0;
        if (s.mode == 0) {
            width = w + 8;
            height = h + 24;
        } else if (s.mode == 1) {
            h = std::max(h, 120);
            width = w < 270 ? 278 : w + 8;
            height = h + 24;
        } else {
            width = w;
            height = h + 22;
        }
        m_width = m_stride = std::clamp(width, 1, 1024);
        m_height = std::clamp(height, 1, 1024);
        uint16_t* pixels = GumpBlockPixels(EnsureImageBlock(0, m_width, m_height));
        // The checkerboard ground (art 9274 tiled), or a dark one without the art.
        int32_t aw = 0, ah = 0;
        GetGumpSize(kBackgroundArt, &aw, &ah);
        if (aw > 0 && ah > 0) {
            for (int32_t y = 0; y < m_height; y += ah)
                for (int32_t x = 0; x < m_width; x += aw)
                    DrawGump(SpanCopy, kBackgroundArt, x, y, pixels, m_stride, m_height);
        } else {
            std::fill(pixels, pixels + static_cast<size_t>(m_width) * m_height, uint16_t{0x0842});
        }
        if (!keepPlacement) {
            if (s.mode == 0 || s.mode == 1) {
                m_x = s.savedX;
                m_y = s.savedY;
                ClampGumpToScreen(this);
            } else {
                int32_t ax = 0, ay = 0;
                if (s.mode == 2)
                    GetCursorPoint(ax, ay);
                else
                    GetMouseDownPoint(ax, ay);
                m_x = ax - m_width - 10;
                m_y = ay + 10;
                ClampGumpToScreen(this);
                if (m_x > ax - m_width)
                    m_x = ax + 10;
                if (m_y < ay + 10)
                    m_y = ay - m_height;
                ClampGumpToScreen(this);
            }
        }
        SetHtmlBounds(title, 4, 4, std::max(m_width - 8, 1), 24);
        SetHtmlText(title, s.title, TitleColour(s.shown));
        title->m_visible = 1;
        bool showBody = (hasBody || !popup) && m_height - 24 > 0;
        SetHtmlBounds(body, 4, 20, std::max(m_width - 8, 1), std::max(m_height - 24, 1));
        SetHtmlText(body, s.body, 0x7FFF);
        body->m_visible = showBody ? 1 : 0;
        open = true;
        m_visible = FeatureOn() ? 1 : 0;
    }

    HtmlGump* title = nullptr;
    HtmlGump* body = nullptr;
    bool open = false;
    bool pressed = false, dragged = false;
    int32_t pressX = 0, pressY = 0;
    int32_t clickState = 0;
    uint32_t lastPress = 0;
};

ItemPropsWindow* Window()
{
    ItemPropsWindow* w = State().window;
    return w != nullptr && IsValidObject(w) ? w : nullptr;
}

} // namespace

int32_t GetItemPropsMode() { return State().mode; }
uint32_t GetShownPropsSerial() { return State().shown; }
bool IsItemPropsOpen() { return Window() != nullptr && Window()->open && Window()->m_visible != 0; }
const std::u16string& ItemPropsTitle() { return State().title; }
const std::u16string& ItemPropsBody() { return State().body; }

void CreateItemPropsGump()
{
    if (Window() != nullptr)
        return;
    auto* window = new ItemPropsWindow;
    State().window = window;
    AttachGump(window, nullptr);
    if (State().mode == 1 && FeatureOn())
        UpdateItemPropsGump(false);
}

void UpdateItemPropsGump(bool keepPlacement)
{
    ItemPropsState& s = State();
    if (s.mode == 3)
        s.hideTime = Now() + 3000 + 500 * static_cast<uint32_t>(PropertyCount(s.shown));
    ItemPropsWindow* window = Window();
    if (window == nullptr || (!window->open && keepPlacement))
        return;
    FormatPropertyTitle(s.shown, s.title, true, s.keepAmount);
    FormatPropertyTitle(s.shown, s.plainTitle, false, s.keepAmount);
    if (s.title == u"<CENTER></CENTER>") {
        s.title = u"<CENTER>...</CENTER>";
        s.plainTitle = u"...";
    }
    bool hasBody = true;
    if (FindObjectBySerial(s.shown) == nullptr) {
        s.body = s.plainBody = u"No Data";
        hasBody = false;
    } else {
        const bool quiet = s.mode == 2 || s.mode == 3;
        BuildPropertyTooltip(s.shown, s.body, true, quiet);
        BuildPropertyTooltip(s.shown, s.plainBody, false, quiet);
        hasBody = !s.body.empty();
    }
    window->Layout(keepPlacement, hasBody);
}

void ShowItemProps(uint32_t serial, int32_t clicked, int32_t keepAmount)
{
    if (!FeatureOn())
        return;
    ItemPropsState& s = State();
    s.keepAmount = keepAmount != 0;
    uint32_t now = Now();
    if (clicked != 0) {
        if (s.mode != 3)
            return;
    } else if (s.mode == 3) {
        return;
    } else if (s.mode != 1) {
        if (s.showTime != 0 && s.hover == serial) {
            if (!Reached(now, s.showTime))
                return;
        } else {
            s.hover = serial;
            s.showTime = now + kHoverDelay;
            if (s.showTime == 0)
                s.showTime = 1;
            return;
        }
    }
    if (s.mode == 3) {
        if (uint32_t pressed = GetPressedObject(); pressed != 0)
            serial = pressed;
        if (IsPropertyPlaceholder(serial))
            QueuePropertyRequest(serial);
    }
    ItemPropsWindow* window = Window();
    if (FindObjectBySerial(serial) == nullptr || LeftButtonHeld || RightButtonHeld) {
        if (s.mode != 1 || (window != nullptr && window->open)) {
            s.showTime = 0;
            return;
        }
    }
    if (window == nullptr) {
        CreateItemPropsGump();
        window = Window();
    }
    if (window != nullptr)
        window->BringToFront(0);
    s.shown = serial;
    UpdateItemPropsGump(false);
    if (s.mode == 3)
        s.hideTime = now + 3000 + 500 * static_cast<uint32_t>(PropertyCount(serial));
    s.showTime = 0;
}

void HideItemProps()
{
    ItemPropsState& s = State();
    s.showTime = 0;
    if (s.mode == 3 && !Reached(Now(), s.hideTime))
        return;
    ItemPropsWindow* window = Window();
    if (window != nullptr && s.mode != 1 && window->open) {
        window->open = false;
        window->m_visible = 0;
        window->title->m_visible = window->body->m_visible = 0;
        s.shown = 0;
    }
    s.hover = 0;
}

void SetItemPropsMode(int32_t mode, int32_t save)
{
    ItemPropsState& s = State();
    s.mode = mode >= 4 || mode < 0 ? 0 : mode;
    if (s.mode == 3)
        FlushPendingPropertyRequests();
    else
        QueuePropertyPlaceholders();
    if (save != 0) {
        std::string name = kModeNames[s.mode];
        SetStringOption(u"ItemPropsMode", std::u16string(name.begin(), name.end()));
    }
    ItemPropsWindow* window = Window();
    if (window == nullptr)
        return;
    if (s.mode == 1) {
        s.showTime = Now();
        ShowItemProps(s.shown, 0, 1);
    } else if (window->open) {
        window->Collapse();
    }
    if (s.mode == 0)
        s.shown = 0;
}

void ItemPropsTick()
{
    ItemPropsState& s = State();
    uint32_t now = Now();
    if (s.mode == 3) {
        if (Window() != nullptr && Window()->open && Reached(now, s.hideTime))
            HideItemProps();
    } else if (s.showTime != 0 && Reached(now, s.showTime)) {
        ShowItemProps(s.hover, 0, 1);
    }
}
