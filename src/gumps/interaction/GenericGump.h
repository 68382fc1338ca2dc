// Server-described windows (0xB0): a layout text of brace commands and a list of UTF-16 lines
// become a tree of elements (pictures, tiles, frames, texts, buttons, check boxes, radios, text
// entries, HTML views) drawn into one growing image; pages and groups choose what shows; the
// player's choice goes back in 0xB1.
//
// Everything the server sends is bounded: the layout is read up to its length, a command longer
// than the command buffer is cut, numbers are clamped so the image never passes 4096 x 4096, and
// a text index outside the line list reads as empty. A reply button, a right-click close and a
// virtue double press mark the gump closed; it is deleted once the mouse operation that did so
// returns, never while its elements are being walked. Main thread only.
#pragma once

#include "net/Packet.h"
#include "ui/Gump.h"

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

class GenericGump;
class HtmlGump;

inline constexpr int32_t kGenericImageLimit = 4096;
inline constexpr size_t kGenericCommandBuffer = 1024;
inline constexpr size_t kGenericEntryLimit = 239;
// The type id of the reply a virtue double press sends.
inline constexpr uint32_t kVirtueGumpType = 461;
inline constexpr int32_t kNoGumpTooltip = -123;
// The bytes of pictures the open server gumps hold together: two gumps at the size limit (32 MB
// each) with room for their views. A server may open gump after gump that nothing closes: past
// the bound the gumps open longest close, as a right click closes them (the server is answered),
// to make room for a new one, and a new gump that alone needs more is refused.
inline constexpr size_t kServerGumpPictureBudget = size_t{80} << 20;

enum class GumpItemKind : int32_t {
    Group = 0,
    Picture = 1,
    Tile = 2,
    Frame = 3,
    Text = 4,
    Button = 5,
    Checkbox = 6,
    Radio = 7,
    TextEntry = 8,
    CroppedText = 9,
    Html = 10,
    Checker = 11,
    TiledPicture = 12,
    TileButton = 13,
};

enum GumpButtonFlags : int32_t { kGumpReplyButton = 1, kGumpPageButton = 2 };

// One element of a layout; a group holds its members.
class GumpItem {
public:
    GumpItem() = default;
    virtual ~GumpItem() = default;
    GumpItem(const GumpItem&) = delete;
    GumpItem& operator=(const GumpItem&) = delete;

    virtual void Draw(GenericGump& gump);
    // The element under the gump point: the last member of the shown page that answers, else
    // this element when it is not a group and the point lies in its rectangle; null otherwise.
    virtual GumpItem* ElementAt(int32_t x, int32_t y);
    void TrackHover(int32_t x, int32_t y);
    // False stops the gump's walk (the elements behind get nothing).
    virtual bool OnPress(int32_t x, int32_t y, GenericGump& gump);
    virtual bool OnRelease(int32_t x, int32_t y, GenericGump& gump);
    virtual void OnHoverEnter(int32_t x, int32_t y, GenericGump& gump) {}
    virtual void OnHoverLeave(GenericGump& gump) {}
    virtual bool IsHtml() const { return false; }
    // A key for a text entry being edited.
    void OnKey(int32_t key, GenericGump& gump);

    bool Contains(int32_t px, int32_t py) const { return px >= x && px < x + width && py >= y && py < y + height; }
    // True when a member of this element shows on the element's current group page.
    bool MemberShown(const GumpItem& member) const { return member.page == 0 || member.page == groupPage; }

    GumpItem* parent = nullptr;
    int32_t page = 0;
    int32_t groupPage = 0;
    int32_t group = 0;
    int32_t x = 0, y = 0, width = 0, height = 0;
    int32_t art = 0;
    int32_t art2 = 0;
    std::vector<std::unique_ptr<GumpItem>> members;
    GumpItemKind kind = GumpItemKind::Group;
    std::u16string text;
    int32_t flags = 0;
    int32_t id = 0;
    int32_t parameter = 0;
    int32_t tileArt = 0, tileHue = 0, tileX = 0, tileY = 0;
    int32_t state = 0;
    int32_t hue = 0;
    int32_t hoverX = -1, hoverY = -1;
    GenericGump* owner = nullptr;
    bool boxed = false;
    int32_t tooltip = kNoGumpTooltip;
    // Set for the elements under the pointer by one pointer move, cleared again by its walk.
    bool hoverSeen = false;

    // A text's words as last drawn and outlined, and what they were drawn from: a press, a
    // release or a key redraws the texts under what it changed, mostly as they were. An entry
    // keeps one picture without the focus and one with it, as the focus moves on and back.
    struct DrawnText {
        std::u16string text;
        std::array<int32_t, 12> settings{};
        int32_t height = 0;
        std::vector<uint16_t> pixels;
        // The pixels the picture sets, relative to it: a change of the text redraws where the
        // old and the new words ink, not the whole box (an entry may be as large as the gump).
        ScreenRect ink{0, 0, 0, 0};
    };
    std::unique_ptr<DrawnText> drawnText[2];
    // Where a text element's picture, as last made for drawing, sets pixels of the gump's image
    // (relative to the element); empty before it is first made.
    ScreenRect textInk{0, 0, 0, 0};
};

// A picture whose hover shows the virtue's name and whose double press answers the virtue gump.
class VirtueGumpItem final : public GumpItem {
public:
    bool OnPress(int32_t x, int32_t y, GenericGump& gump) override;
    bool OnRelease(int32_t, int32_t, GenericGump&) override { return false; }
    void OnHoverEnter(int32_t x, int32_t y, GenericGump& gump) override;
    void OnHoverLeave(GenericGump& gump) override;

    GumpItem* tooltipText = nullptr; // lives in the gump's top-level list
    int64_t lastPress = -1;
};

// An HTML view: its HtmlGump is a child of the generic gump, which owns and deletes it.
class HtmlGumpItem final : public GumpItem {
public:
    void Draw(GenericGump&) override {}
    GumpItem* ElementAt(int32_t x, int32_t y) override;
    bool IsHtml() const override { return true; }

    HtmlGump* view = nullptr;
};

class GenericGump : public Gump {
public:
    GenericGump(int32_t x, int32_t y, std::string_view layout, std::span<const std::u16string> lines, uint32_t serial,
                uint32_t typeId);
    ~GenericGump() override;

    static constexpr GumpKind kKind = GumpKind::Generic;
    GumpKind Kind() const override { return kKind; }
    bool ClosesForHouseDesign() const override { return true; }
    bool HearsPointerLeaving() const override { return true; }

    Gump* FindChildAt(int32_t x, int32_t y, Gump* exclude) override;
    bool HitTest(int32_t x, int32_t y) override;
    void OnLeftButtonDown(int32_t x, int32_t y) override;
    void OnLeftButtonUp(int32_t x, int32_t y) override;
    void OnRightButtonUp(int32_t x, int32_t y) override;
    void OnMouseOver(int32_t x, int32_t y) override;
    void OnMouseDrag(int32_t x, int32_t y) override;
    void OnKeyDown(int32_t key) override;
    WString* GetTooltipText(WString& out, int32_t x, int32_t y) override;
    bool IsClosable() override { return disposable; }
    void OnClosedByDeath() override;
    void OnFocusReleased() override;

    // Sizes the image to the elements of the current page (and page 0) and shows or hides their
    // HTML views at once; the elements are drawn into it when the picture is next read (drawn on
    // the screen, GetPixels, Pixels: ComposeIfPending), so the changes of one event or frame draw
    // it once.
    void Render();
    // Redraws, when the picture is next read, only the part of the image the element's change
    // can reach: a press, a toggle or a key changes one element's look, and the image of a large
    // gump drawn whole for each took most of the time spent working it. A picture element's part
    // is where it draws in any of its states (none when both states show the same art); a text's
    // is where its old and its new words set pixels. Every element that reaches into that part
    // is drawn again there, in order, so its pixels are the ones a whole render gives. For changes
    // of the element's state or text only, not of its place or size, nor of what shows (those
    // take Render).
    void RenderElement(GumpItem& element);
    // The part of the image the drawing in progress may change; elements cut their pixels to it.
    const ScreenRect& DrawArea() const { return m_drawArea; }
    bool DrawsPart() const { return m_drawsPart; }
    // The pixels of the texts' pictures the elements keep (GumpItem::drawnText): a gump of many
    // large texts keeps only as many as the bound allows and draws the rest each time.
    size_t keptTextPixels = 0;
    // The bytes of the pictures the gump holds (its own, its views' and its texts'); before its
    // first drawing, the picture its size asks for.
    size_t PictureBytes() const;
    // Which server gump this is in the order they came.
    uint64_t arrival = 0;
    void Draw(const ScreenRect& clip) override;
    uint16_t* GetPixels() override;
    // Grows the image to at least width x height (at most 4096 each), keeping its pixels.
    void GrowImage(int32_t width, int32_t height);
    // Builds and sends 0xB1 with the button id; false (nothing sent) without a serial or a
    // connection.
    bool SendGumpReply(uint32_t buttonId);
    // The reply that SendGumpReply sends.
    Packet BuildReply(uint32_t buttonId) const;
    // Deletes the gump, without a reply, when the type id is its own.
    void CloseGenericGump(uint32_t type);
    // Ends editing of the focused entry.
    void ClearGenericGumpFocus();
    // The text element the virtue tooltip uses (made on first use).
    GumpItem* AddTooltipText();
    // Marks the gump for deletion at the end of the current mouse operation.
    void MarkClosed() { closing = true; }
    // Visits every element depth-first in tree order.
    template <class F>
    void ForEachElement(F&& visit);

    // The pixels of the image (width m_width, height m_height, stride m_width), drawn.
    uint16_t* Pixels();
    // Widens the part of the image drawn on since it was last cleared by [left, right) x
    // [top, bottom). Every pixel outside that part is 0: a render clears only it, and a checker
    // pattern, which only clears pixels, works only inside it.
    void MarkInked(int64_t left, int64_t top, int64_t right, int64_t bottom);
    int32_t inkedLeft = 0, inkedTop = 0, inkedRight = 0, inkedBottom = 0; // empty: nothing drawn

    int32_t currentPage = 1;
    bool mouseDown = false;
    int32_t downX = 0, downY = 0;
    bool movable = true;
    bool disposable = true;
    bool closable = true;
    uint32_t serial = 0;
    uint32_t typeId = 0;
    std::vector<std::unique_ptr<GumpItem>> elements;
    GumpItem* pressed = nullptr;
    GumpItem* focused = nullptr;
    bool closing = false;

private:
    void Scan(std::string_view layout, std::span<const std::u16string> lines);
    void Execute(std::string_view command, std::span<const std::u16string> lines);
    GumpItem* Add(std::unique_ptr<GumpItem> element);
    GumpItem* FindGroup(int32_t number);
    // After a mouse operation: deletes the gump when it was marked closed. The caller's last use.
    void DeleteIfClosed();

    // The whole picture, or only the part that RenderElement asked for.
    void Compose() override;
    // The elements drawn into the image; the drawing itself reads the image without it.
    void DrawElements();
    // Clears the area and draws every shown element again cut to it.
    void DrawElementsIn(const ScreenRect& area);
    void DrawShownElements();
    // Takes the picture a closed server gump left, when it holds width x height, as image 0; false
    // (nothing changed) when there is none that fits or the gump has a picture.
    bool AdoptSpareImage(int32_t width, int32_t height);
    // Hands image 0 on as the spare picture (or frees it when the spare is larger), leaving none.
    void LeaveImage();
    // Image 0, made earlier for another size, cleared and taken as a width x height picture when
    // it holds one (as the spare is); false (nothing changed) when it is too small.
    bool ResizeImageInPlace(int32_t width, int32_t height);
    uint16_t* ImagePixels();

    // The spare picture taken as image 0, and its entries known to be 0 outside the drawn part:
    // handed on with it when the gump closes. Forgotten whenever the gump makes a new picture
    // (which may lie where the old one did).
    const uint16_t* m_adoptedBlock = nullptr;
    size_t m_adoptedClean = 0;

    // Widens redraw by [left, right) x [top, bottom), cut to the image; false (nothing changed)
    // when that is empty.
    bool AddRedraw(ScreenRect& redraw, int64_t left, int64_t top, int64_t right, int64_t bottom) const;

    // The part of the image to draw again while a compose is pending, with where the new words
    // of m_changedTexts will set pixels; both empty when the whole picture waits (Render) or
    // nothing does.
    ScreenRect m_redraw{0, 0, 0, 0};
    std::vector<GumpItem*> m_changedTexts;
    ScreenRect m_drawArea{0, 0, kGenericImageLimit, kGenericImageLimit};
    bool m_drawsPart = false;
    int32_t m_scanPage = 0;
    int32_t m_scanGroup = 0;
    GumpItem* m_lastCreated = nullptr;
    GumpItem* m_tooltipText = nullptr;
};

template <class F>
void GenericGump::ForEachElement(F&& visit)
{
    struct Walk {
        static void Run(std::vector<std::unique_ptr<GumpItem>>& list, F& f)
        {
            for (auto& e : list) {
                f(*e);
                Run(e->members, f);
            }
        }
    };
    Walk::Run(elements, visit);
}

// 0xB0: the gump serial, type id, x, y, the layout and the text lines; a packet whose layout or
// lines overrun it makes no gump.
void HandleServerGump(std::span<const uint8_t> packet);
// 0xBF 0x04: u32 type id, u32 ignored.
void HandleCloseGenericGumps(std::span<const uint8_t> body);
// Deletes every top-level generic gump of the type, without a reply.
void CloseGenericGumpsById(uint32_t typeId);
// The bytes of pictures the open server gumps hold together (kServerGumpPictureBudget).
// tests only: lets a test read what the program keeps.
size_t OpenServerGumpPictureBytes();
// Start-up: the handlers of 0xB0 and 0xBF 0x04.
void RegisterServerGumpHandlers();
// Forgets the pointer point the hover walk compares with (tests).
// tests only: a test sets up the state directly.
void ResetGenericGumpHover();
