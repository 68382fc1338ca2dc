// The item-properties window: the name and properties of the hovered or clicked object in two
// HTML views, opened after a 400 ms hover (or at once in "Always Up", or on a click in "Single
// Click"), collapsed when the hover ends. Collapsed it is a small mode icon at its remembered
// place; in the two pop-up modes a separate draggable icon holds that place while the window is
// popped open beside the pointer, and the window returns there when it collapses. Double-clicking
// the window or either icon steps the mode.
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
#include "graphics/SurfacePrimitives.h"
#include "gumps/character/CharacterGumps.h"
#include "gumps/character/IconGumps.h"
#include "html/Html.h"
#include "net/Socket.h"
#include "platform/Platform.h"
#include "ui/Controls.h"
#include "ui/Cursor.h"
#include "ui/Desktop.h"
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
// The collapsed form's art: "Follow Mouse", "Single Click", and the two framed modes.
constexpr int32_t kFollowIconArt = 225;
constexpr int32_t kClickIconArt = 236;
constexpr int32_t kFramedIconArt = 227;
constexpr int32_t kModeButtonArt = 2710, kModeButtonPressedArt = 2711;
const char* const kModeNames[] = {"At Icon", "Always Up", "Follow Mouse", "Single Click"};

class ItemPropsWindow;
class ItemPropertiesIcon;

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
bool IconOption() { return GetOption(BoolOpt::ItemPropsIcon); }
bool PopupMode(int32_t mode) { return mode == 2 || mode == 3; }
int32_t CollapsedArt(int32_t mode) { return mode == 2 ? kFollowIconArt : mode == 3 ? kClickIconArt : kFramedIconArt; }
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

// Holds the collapsed window's place while the window is popped open elsewhere (the pop-up modes
// with the icon option on). It moves like any icon; a double click steps the mode.
// A place that reached the right or bottom edge of a screen of the old size keeps to that edge on
// a larger screen (the remembered place defaults to the bottom right corner, past every screen).
int32_t KeptByEdge(int32_t at, int32_t size, int32_t oldSide, int32_t newSide)
{
    return at + size >= oldSide ? std::max(at, newSide - size) : at;
}

class ItemPropertiesIcon final : public IconGump {
public:
    ItemPropertiesIcon(int32_t x, int32_t y, ItemPropsWindow* window);
    ~ItemPropertiesIcon() override;
    static constexpr GumpKind kKind = GumpKind::ItemPropertiesIcon;
    GumpKind Kind() const override { return kKind; }
    bool HitTest(int32_t x, int32_t y) override { return m_visible != 0 && HitTestBounds(x, y); }
    void Activate(int32_t, int32_t) override { SetItemPropsMode(State().mode + 1, 1); }
    // Unlike the other icons a right click does not close it: it stands for the window.
    void OnRightButtonUp(int32_t, int32_t) override { SetCaptureGump(nullptr); }
    // It holds the window's place, which keeps to the edges it touched.
    void FollowScreen(int32_t oldWidth, int32_t oldHeight)
    {
        m_x = KeptByEdge(m_x, m_width, oldWidth, BackBuffer.width);
        m_y = KeptByEdge(m_y, m_height, oldHeight, BackBuffer.height);
        ClampGumpToScreen(this);
    }

    ItemPropsWindow* propsGump = nullptr;
};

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
        // "Always Up" has a button that folds the window (and steps to "Follow Mouse").
        modeButton = new ButtonGump(0, 0, ButtonGump::kClick, 0,
                                    [](Gump* parent) { static_cast<ItemPropsWindow*>(parent)->Collapse(); },
                                    kModeButtonArt, kModeButtonPressedArt, 0);
        AttachGump(modeButton, this);
        title->m_visible = body->m_visible = modeButton->m_visible = 0;
        PaintCollapsed();
        m_x = State().savedX;
        m_y = State().savedY;
        ClampGumpToScreen(this);
        UpdateVisibility();
    }
    static constexpr GumpKind kKind = GumpKind::NewItemProp;
    GumpKind Kind() const override { return kKind; }
    bool ScreenClampSize(int32_t& width, int32_t& height) const override
    {
        width = m_width, height = m_height;
        return true;
    }
    bool StaysOpenOnDeath() const override { return true; }
    // Collapsed, or at the remembered place ("At Icon", "Always Up"), the window goes back to that
    // place on the new screen; popped open beside the cursor it only stays inside it.
    void FollowScreen(int32_t oldWidth, int32_t oldHeight)
    {
        if (icon != nullptr && IsValidObject(icon))
            icon->FollowScreen(oldWidth, oldHeight);
        ItemPropsState& s = State();
        if (open && PopupMode(s.mode)) {
            ClampGumpToScreen(this);
            return;
        }
        s.savedX = KeptByEdge(s.savedX, m_width, oldWidth, BackBuffer.width);
        s.savedY = KeptByEdge(s.savedY, m_height, oldHeight, BackBuffer.height);
        m_x = s.savedX;
        m_y = s.savedY;
        ClampGumpToScreen(this);
    }
    ~ItemPropsWindow() override
    {
        DeleteIcon();
        if (State().window == this)
            State().window = nullptr;
    }

    bool HitTest(int32_t x, int32_t y) override
    {
        if (m_visible == 0 || x < 0 || y < 0 || x >= m_width || y >= m_height)
            return false;
        if (!open) {
            const uint16_t* block = ImageBlock(1);
            return block != nullptr && x < GumpBlockWidth(block) && y < GumpBlockHeight(block) &&
                   GumpBlockPixels(block)[static_cast<size_t>(y) * GumpBlockWidth(block) + x] != 0;
        }
        // Open, only "Always Up" takes the mouse; the pop-up forms let it through to what lies below.
        return State().mode == 1;
    }
    // The desktop keeps the icon's place in the pop-up modes: that is where the window collapses.
    void GetSavePosition(int32_t& x, int32_t& y) override
    {
        if (PopupMode(State().mode) && icon != nullptr && IsValidObject(icon)) {
            x = icon->m_x;
            y = icon->m_y;
        } else {
            x = m_x;
            y = m_y;
        }
    }

    // The collapsed form: the mode's art as image 1, the gump its size.
    void PaintCollapsed()
    {
        const int32_t art = CollapsedArt(State().mode);
        int32_t w = 0, h = 0;
        GetGumpSize(art, &w, &h);
        w = std::max(w, 1);
        h = std::max(h, 1);
        uint16_t* block = EnsureImageBlock(1, w, h);
        if (uint16_t* pixels = GumpBlockPixels(block)) {
            FillPixels(pixels, static_cast<size_t>(w) * h, uint16_t{0});
            DrawGump(SpanCopy, art, 0, 0, pixels, w, h);
        }
        if (!open) {
            m_width = m_stride = w;
            m_height = h;
            m_currentImage = 1;
        }
    }
    // Collapsed in the pop-up modes it shows only with the icon option; otherwise always, while
    // the properties feature is on.
    void UpdateVisibility()
    {
        const bool shown = FeatureOn() && (open || !PopupMode(State().mode) || IconOption());
        m_visible = shown ? 1 : 0;
    }
    void DeleteIcon()
    {
        if (icon != nullptr) {
            ItemPropertiesIcon* gone = icon;
            icon = nullptr;
            if (IsValidObject(gone)) {
                gone->propsGump = nullptr;
                delete gone;
            }
        }
    }
    // The window takes the icon's place (remembered) and the icon goes.
    void TakeIconPlace()
    {
        if (icon == nullptr || !IsValidObject(icon)) {
            icon = nullptr;
            return;
        }
        m_x = State().savedX = icon->m_x;
        m_y = State().savedY = icon->m_y;
        DeleteIcon();
    }
    // Open to collapsed: the views hide and the mode's art shows.
    void Fold()
    {
        open = false;
        title->m_visible = body->m_visible = modeButton->m_visible = 0;
        PaintCollapsed();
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

    // The mode button and a right click: collapsed at the remembered place.
    void Collapse()
    {
        Fold();
        if (State().mode == 1)
            SetItemPropsMode(2, 1);
        PaintCollapsed();
        TakeIconPlace();
        m_x = State().savedX;
        m_y = State().savedY;
        ClampGumpToScreen(this);
        UpdateVisibility();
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
            // The icon holds the collapsed place while the window pops open elsewhere.
            if (IconOption() && icon == nullptr && !open) {
                icon = new ItemPropertiesIcon(m_x, m_y, this);
                AttachGump(icon, nullptr);
            }
        }
        m_currentImage = 0;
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
            FillPixels(pixels, static_cast<size_t>(m_width) * m_height, uint16_t{0x0842});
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
        modeButton->m_x = m_width - 21;
        modeButton->m_y = 0;
        modeButton->m_visible = s.mode == 1 ? 1 : 0;
        open = true;
        UpdateVisibility();
    }

    ItemPropertiesIcon* icon = nullptr;
    ButtonGump* modeButton = nullptr;
    HtmlGump* title = nullptr;
    HtmlGump* body = nullptr;
    bool open = false;
    bool pressed = false, dragged = false;
    int32_t pressX = 0, pressY = 0;
    int32_t clickState = 0;
    uint32_t lastPress = 0;
};

ItemPropertiesIcon::ItemPropertiesIcon(int32_t x, int32_t y, ItemPropsWindow* window) : IconGump(x, y), propsGump(window)
{
    m_debugName = "ItemPropertiesIcon gump";
    m_artId = State().mode == 2 ? kFollowIconArt : kClickIconArt;
    int32_t w = 0, h = 0;
    GetGumpSize(m_artId, &w, &h);
    m_width = m_stride = std::max((w + 7) & ~7, 8);
    m_height = std::max(h, 1);
    if (uint16_t* pixels = GumpBlockPixels(EnsureImageBlock(0, m_width, m_height))) {
        FillPixels(pixels, static_cast<size_t>(m_width) * m_height, uint16_t{0});
        DrawGump(SpanCopy, m_artId, 0, 0, pixels, m_width, m_height);
    }
}

ItemPropertiesIcon::~ItemPropertiesIcon()
{
    if (propsGump != nullptr && IsValidObject(propsGump) && propsGump->icon == this)
        propsGump->icon = nullptr;
}

ItemPropsWindow* Window()
{
    ItemPropsWindow* w = State().window;
    return w != nullptr && IsValidObject(w) ? w : nullptr;
}

// The screen may change size with the window up (the game size chosen, full screen left).
class ScreenFollower final : public BackBufferObserver {
public:
    void OnBackBufferCreated() override
    {
        const int32_t oldWidth = width, oldHeight = height;
        width = BackBuffer.width;
        height = BackBuffer.height;
        if (ItemPropsWindow* window = Window(); window != nullptr && (oldWidth != width || oldHeight != height))
            window->FollowScreen(oldWidth, oldHeight);
    }
    int32_t width = 0, height = 0;
};

} // namespace

int32_t GetItemPropsMode() { return State().mode; }
uint32_t GetShownPropsSerial() { return State().shown; }
bool IsItemPropsOpen() { return Window() != nullptr && Window()->open && Window()->m_visible != 0; }
const std::u16string& ItemPropsBody() { return State().body; }

void CreateItemPropsGump()
{
    if (Window() != nullptr)
        return;
    // A desktop restored before the window existed left its place with the desktop.
    int32_t x = -1, y = -1;
    GetItemPropsPosition(x, y);
    if (x >= 0 && y >= 0) {
        State().savedX = x;
        State().savedY = y;
    }
    static ScreenFollower follower;
    follower.width = BackBuffer.width;
    follower.height = BackBuffer.height;
    AddBackBufferObserver(&follower);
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
    if (window == nullptr) {
        s.hover = 0;
        return;
    }
    if (s.mode != 1 && window->open) {
        window->Fold();
        s.shown = 0;
        window->m_visible = FeatureOn() && IconOption() ? 1 : 0;
    }
    window->TakeIconPlace();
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
    } else {
        window->PaintCollapsed();
        window->UpdateVisibility();
    }
    if ((window = Window()) != nullptr)
        window->TakeIconPlace();
    if (s.mode == 0)
        s.shown = 0;
}

void ItemPropsTick()
{
    ItemPropsState& s = State();
    uint32_t now = Now();
    if (ItemPropsWindow* window = Window()) {
        window->UpdateVisibility();
        // Collapsed, the window stands at its remembered place, wherever the desktop put it.
        if (!window->open && window->m_visible != 0) {
            s.savedX = window->m_x;
            s.savedY = window->m_y;
        }
    }
    if (s.mode == 3) {
        if (Window() != nullptr && Window()->open && Reached(now, s.hideTime))
            HideItemProps();
    } else if (s.showTime != 0 && Reached(now, s.showTime)) {
        ShowItemProps(s.hover, 0, 1);
    }
}
