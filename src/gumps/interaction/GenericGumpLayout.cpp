// The layout scanner of the server-described windows: the brace commands of 0xB0 become the
// element tree, each number clamped and each text index checked as it is read.
#include "gumps/interaction/GenericGump.h"
#include "gumps/interaction/GenericGumpArt.h"

#include "graphics/ArtImages.h"
#include "graphics/GumpArt.h"
#include "graphics/RleBlit.h"
#include "graphics/UnicodeFonts.h"
#include "html/Html.h"
#include "ui/GumpManager.h"
#include "ui/NameBars.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <climits>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

using namespace generic_gump;

namespace {

// Limits a position to -kLimit..kLimit. Unlike ClampSize, whose floor is 0, it keeps negative
// values, so an element may start left of or above the window's origin.
int32_t ClampCoordinate(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, -kLimit, kLimit)); }

// std::isspace is undefined for negative values other than EOF. A char above 0x7F from the server
// can be negative, hence the cast.
bool IsSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

// Decimal integers separated by white space, as "%d" reads them one after the other; the values
// that cannot be read are 0 and so are the ones after them. Values are clamped to 32 bits.
// The most numbers a command takes (a tile button's eleven).
constexpr size_t kMostNumbers = 11;
using NumberList = std::array<int64_t, kMostNumbers>;

// The first count (at most kMostNumbers) numbers of text, 0 from the first missing on; on the
// stack, as every command of a layout reads its numbers.
NumberList Numbers(std::string_view text, size_t count)
{
    // The zero fill is what gives missing numbers their 0: leaving the loop early keeps the
    // remaining entries as they are here.
    NumberList out{};
    count = std::min(count, kMostNumbers);
    size_t at = 0;
    for (size_t i = 0; i < count; ++i) {
        while (at < text.size() && IsSpace(text[at]))
            ++at;
        size_t start = at;
        if (at < text.size() && (text[at] == '-' || text[at] == '+'))
            ++at;
        size_t digits = at;
        int64_t value = 0;
        while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
            // The cap of 2^32 at each digit keeps value * 10 within 64 bits however long the digit
            // run is. It lies above INT32_MAX, so the final clamp still saturates: "99999999999"
            // is held at 4294967296 and comes out as 2147483647.
            value = std::min<int64_t>(value * 10 + (text[at] - '0'), int64_t{1} << 32);
            ++at;
        }
        // A word without digits, or a lone sign, ends the whole list: "10 x 30" gives 10, 0, 0. A
        // number also stops at the first character that is not a digit, so in "12,5" the next read
        // begins at the comma and ends here.
        if (at == digits)
            break;
        if (text[start] == '-')
            value = -value;
        out[i] = std::clamp<int64_t>(value, INT32_MIN, INT32_MAX);
    }
    return out;
}

// atoi: optional sign and the leading digits, clamped.
int32_t AtoI(std::string_view word) { return static_cast<int32_t>(Numbers(word, 1)[0]); }

// Index is a number from the layout, so one outside the lines gives an empty text instead of a bad
// access. A line is cut at its first NUL; without one, find gives npos and substr keeps it whole.
std::u16string LineAt(std::span<const std::u16string> lines, int64_t index)
{
    if (index < 0 || index >= static_cast<int64_t>(lines.size()))
        return {};
    const std::u16string& line = lines[static_cast<size_t>(index)];
    return line.substr(0, line.find(u'\0'));
}

void GumpArtSize(int32_t id, int32_t& width, int32_t& height)
{
    // Both sizes are zeroed first, so a negative id, for which no art is asked, leaves 0 by 0.
    width = height = 0;
    if (id >= 0)
        GetGumpSize(id, &width, &height);
}

// An HTML view of a server gump. Without a background it lets the gump show through where the
// document draws nothing (a view is otherwise opaque, and its empty ground would be black).
class GumpHtmlView final : public HtmlGump {
public:
    GumpHtmlView(Gump* parent, int32_t viewFlags, bool see) : HtmlGump(parent, 0, viewFlags, 0, true), seeThrough(see) {}
    bool HasTransparency() override { return seeThrough; }

private:
    bool seeThrough;
};

} // namespace

// Runs the brace commands strictly in layout order, which matters because the current page, the
// open group and the last created element carry over from one command to the next. Characters
// outside braces are skipped.
void GenericGump::Scan(std::string_view layout, std::span<const std::u16string> lines)
{
    layout = layout.substr(0, layout.find('\0'));
    size_t at = 0;
    for (;;) {
        at = layout.find('{', at);
        if (at == std::string_view::npos)
            return;
        ++at;
        while (at < layout.size() && IsSpace(layout[at]))
            ++at;
        // A command without a closing brace takes the rest of the layout. The position then equals
        // the layout's size, so the next search for '{' finds nothing and the loop ends.
        size_t end = layout.find('}', at);
        if (end == std::string_view::npos)
            end = layout.size();
        std::string_view command = layout.substr(at, end - at);
        // The next position is set before the command is shortened, so the cut tail of an overlong
        // command is dropped and not scanned as a command of its own.
        at = end < layout.size() ? end + 1 : end;
        if (command.size() > kGenericCommandBuffer - 1)
            command = command.substr(0, kGenericCommandBuffer - 1);
        while (!command.empty() && IsSpace(command.back()))
            command.remove_suffix(1);
        Execute(command, lines);
    }
}

// Members carry their group's number as well, so the kind has to be tested too. With duplicate
// numbers the first group visited wins; null means there is none.
GumpItem* GenericGump::FindGroup(int32_t number)
{
    GumpItem* found = nullptr;
    ForEachElement([&](GumpItem& e) {
        if (found == nullptr && e.kind == GumpItemKind::Group && e.group == number)
            found = &e;
    });
    return found;
}

// Stamps the scan state on the element and hands it to the tree: to the open group's members, or
// to the top list when the group number is 0. The returned pointer does not own the element.
GumpItem* GenericGump::Add(std::unique_ptr<GumpItem> element)
{
    element->page = m_scanPage;
    element->groupPage = m_scanPage;
    element->group = m_scanGroup;
    element->owner = this;
    // The starting state comes from parameter, so Execute must fill parameter in before it calls
    // Add.
    if (element->kind == GumpItemKind::Checkbox || element->kind == GumpItemKind::Radio)
        element->state = element->parameter;
    GumpItem* raw = element.get();
    if (m_scanGroup != 0) {
        GumpItem* holder = FindGroup(m_scanGroup);
        // Returning here destroys the element, as the tree never took it. A caller that kept a raw
        // pointer must test the result before using it; m_lastCreated stays unchanged.
        if (holder == nullptr)
            return nullptr;
        element->parent = holder;
        holder->members.push_back(std::move(element));
    } else {
        elements.push_back(std::move(element));
    }
    m_lastCreated = raw;
    return raw;
}

// Splits the command at its first space into keyword and arguments, then picks the branch for the
// keyword. An unknown or empty keyword matches no branch and changes nothing.
void GenericGump::Execute(std::string_view command, std::span<const std::u16string> lines)
{
    size_t at = 0;
    while (at < command.size() && command[at] == ' ')
        ++at;
    size_t end = command.find(' ', at);
    if (end == std::string_view::npos)
        end = command.size();
    std::string keyword(command.substr(at, end - at));
    // Only A to Z are lowered, independent of the locale, so "GumpPic" and "gumppic" run the same
    // branch. The arguments keep their case.
    for (char& c : keyword)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    const std::string_view args = end < command.size() ? command.substr(end + 1) : std::string_view{};

    auto make = [](GumpItemKind kind, int64_t x, int64_t y) {
        auto e = std::make_unique<GumpItem>();
        e->kind = kind;
        e->x = ClampCoordinate(x);
        e->y = ClampCoordinate(y);
        return e;
    };
    // Expects x, y, width and height as the first four numbers. A negative size gives null and the
    // command makes no element; a size of 0 is accepted.
    auto sized = [&](GumpItemKind kind, const NumberList& n) -> std::unique_ptr<GumpItem> {
        if (n[2] < 0 || n[3] < 0)
            return nullptr;
        auto e = make(kind, n[0], n[1]);
        e->width = ClampSize(n[2]);
        e->height = ClampSize(n[3]);
        return e;
    };
    auto artSized = [](GumpItem& e, int32_t id) { GumpArtSize(id, e.width, e.height); };
    // Without art for the id the element keeps its default size.
    auto itemSized = [](GumpItem& e, int32_t id) {
        int32_t w = 0, h = 0;
        if (ArtRecord art = ItemArt(id); art.bytes != nullptr && GetArtRecordSize(art, w, h)) {
            e.width = ClampSize(w);
            e.height = ClampSize(h);
        }
    };
    auto addHtml = [&](const NumberList& n, std::u16string text, bool background, bool scrollbar,
                       int32_t colour) {
        if (n[2] < 0 || n[3] < 0)
            return;
        auto e = std::make_unique<HtmlGumpItem>();
        e->kind = GumpItemKind::Html;
        e->x = ClampCoordinate(n[0]);
        e->y = ClampCoordinate(n[1]);
        e->width = ClampSize(n[2]);
        e->height = ClampSize(n[3]);
        e->text = std::move(text);
        HtmlGumpItem* item = e.get();
        // The order of the two tests matters: when Add returns null the item is already destroyed,
        // so its text may be read only after a non-null result. An empty text keeps the element
        // but gets no view.
        if (Add(std::move(e)) == nullptr || item->text.empty())
            return;
        // Colour 0 stands for no choice, also when xmfhtmlgumpcolor passes it: a view with
        // scrollbar and no background gets 0x7BDE, the other combinations get 1.
        if (colour == 0)
            colour = scrollbar && !background ? 0x7BDE : 1;
        int32_t flags = background ? 0x2002 : 0x2082;
        if (!scrollbar)
            flags += kHtmlNoScrollBar;
        item->view = new GumpHtmlView(this, flags, !background);
        // The element may be 0 wide or high, but the view is given at least 1 by 1.
        SetHtmlTextAndBounds(item->view, item->text, colour, item->x, item->y, std::max(item->width, 1),
                             std::max(item->height, 1));
    };

    if (keyword == "page") {
        m_scanPage = static_cast<int32_t>(Numbers(args, 1)[0]);
        // A page command also closes the open group, so the elements after it go to the top list
        // again.
        m_scanGroup = 0;
    } else if (keyword == "nodispose") {
        disposable = false;
    } else if (keyword == "nomove") {
        movable = false;
    } else if (keyword == "noclose") {
        closable = false;
    } else if (keyword == "group") {
        const int32_t number = static_cast<int32_t>(Numbers(args, 1)[0]);
        auto e = std::make_unique<GumpItem>();
        e->kind = GumpItemKind::Group;
        // The group is added while m_scanGroup still names the outer level. Were the new number
        // set first, Add would look for the group as its own holder. Add stamps the outer number
        // on it, which is why the own number is written afterwards.
        GumpItem* group = Add(std::move(e));
        if (group != nullptr)
            group->group = number;
        m_scanGroup = number;
    } else if (keyword == "endgroup") {
        m_scanGroup = 0;
    } else if (keyword == "gumppic") {
        std::vector<std::string_view> words;
        for (size_t i = 0; i < args.size();) {
            size_t next = args.find(' ', i);
            if (next == std::string_view::npos)
                next = args.size();
            if (next > i)
                words.push_back(args.substr(i, next - i));
            i = next + 1;
        }
        // Missing numbers are not read as 0 here: without x, y and art id no picture is made.
        if (words.size() < 3)
            return;
        int32_t hue = 0;
        bool virtue = false;
        for (size_t i = 3; i < words.size(); ++i) {
            // Words after the third are key=value pairs in any order; words without '=' and
            // unknown keys are skipped. The length test on class comes first because std::equal
            // reads as many characters of the literal as value has.
            const size_t eq = words[i].find('=');
            if (eq == std::string_view::npos)
                continue;
            const std::string_view key = words[i].substr(0, eq), value = words[i].substr(eq + 1);
            if (key == "hue")
                hue = AtoI(value);
            else if (key == "class")
                virtue = value.size() == 14 && std::equal(value.begin(), value.end(), "virtuegumpitem",
                                                          [](char a, char b) { return std::tolower(a) == b; });
        }
        std::unique_ptr<GumpItem> e = virtue ? std::make_unique<VirtueGumpItem>() : std::make_unique<GumpItem>();
        e->kind = GumpItemKind::Picture;
        e->x = ClampCoordinate(AtoI(words[0]));
        e->y = ClampCoordinate(AtoI(words[1]));
        e->art = AtoI(words[2]);
        e->hue = hue;
        artSized(*e, e->art);
        Add(std::move(e));
    } else if (keyword == "tilepic" || keyword == "tilepichue") {
        const NumberList n = Numbers(args, keyword == "tilepic" ? 3 : 4);
        auto e = make(GumpItemKind::Tile, n[0], n[1]);
        int32_t hue = keyword == "tilepichue" ? static_cast<int32_t>(n[3]) : 0;
        if (keyword == "tilepic") {
            // The third word may carry ",hue" after the id.
            size_t i = 0;
            // Steps over x and y to reach the id word. In "100 50 3834,33" Numbers stops at the
            // comma with 3834, and the part after the comma gives hue 33.
            for (int word = 0; word < 2; ++word) {
                while (i < args.size() && IsSpace(args[i]))
                    ++i;
                while (i < args.size() && !IsSpace(args[i]))
                    ++i;
            }
            while (i < args.size() && IsSpace(args[i]))
                ++i;
            std::string_view third = args.substr(i);
            third = third.substr(0, std::min(third.size(), static_cast<size_t>(std::find_if(third.begin(), third.end(), IsSpace) - third.begin())));
            if (size_t comma = third.find(','); comma != std::string_view::npos)
                hue = AtoI(third.substr(comma + 1));
        }
        auto [id, remapHue] = RemapItemArt(static_cast<int32_t>(n[2]));
        // A hue given in the layout wins over the remap entry's hue, and tilepichue keeps its own
        // number even when that is 0.
        if (keyword == "tilepic" && hue == 0 && remapHue != 0)
            hue = remapHue;
        e->art = id;
        e->hue = hue;
        itemSized(*e, id);
        Add(std::move(e));
    } else if (keyword == "text") {
        const NumberList n = Numbers(args, 4);
        auto e = make(GumpItemKind::Text, n[0], n[1]);
        e->art = static_cast<int32_t>(n[2]);
        e->text = LineAt(lines, n[3]);
        int32_t w = 0, h = 0, baseline = 0;
        GetUnicodeTextExtent(e->text.c_str(), &w, &h, &baseline);
        // Widened to 64 bits so that adding 2 cannot overflow before the clamp.
        e->width = ClampSize(int64_t{w} + 2);
        e->height = ClampSize(int64_t{h} + 2);
        Add(std::move(e));
    } else if (keyword == "croppedtext" || keyword == "textentry") {
        const bool entry = keyword == "textentry";
        const NumberList n = Numbers(args, entry ? 7 : 6);
        auto e = sized(entry ? GumpItemKind::TextEntry : GumpItemKind::CroppedText, n);
        if (e == nullptr)
            return;
        // The 2 is added only after sized has refused negative sizes; added earlier, it would turn
        // a width of -1 into a valid 1.
        e->width = ClampSize(n[2] + 2);
        e->height = ClampSize(n[3] + 2);
        e->art = static_cast<int32_t>(n[4]);
        if (entry)
            e->id = static_cast<int32_t>(n[5]);
        e->text = LineAt(lines, n[entry ? 6 : 5]);
        GumpItem* made = Add(std::move(e));
        // Only the first text entry takes the focus: once focused is set, later entries leave it
        // alone.
        if (entry && made != nullptr && focused == nullptr) {
            ReleaseFocus();
            SetFocusGump(this);
            made->state = 1;
            focused = made;
        }
    } else if (keyword == "radio" || keyword == "checkbox") {
        const NumberList n = Numbers(args, 6);
        auto e = make(keyword == "radio" ? GumpItemKind::Radio : GumpItemKind::Checkbox, n[0], n[1]);
        e->art = static_cast<int32_t>(n[2]);
        e->art2 = static_cast<int32_t>(n[3]);
        e->parameter = n[4] != 0 ? 1 : 0;
        e->id = static_cast<int32_t>(n[5]);
        artSized(*e, e->art);
        Add(std::move(e));
    } else if (keyword == "button" || keyword == "buttontileart") {
        const bool tile = keyword == "buttontileart";
        const NumberList n = Numbers(args, tile ? 11 : 7);
        auto e = make(tile ? GumpItemKind::TileButton : GumpItemKind::Button, n[0], n[1]);
        e->art = static_cast<int32_t>(n[2]);
        e->art2 = static_cast<int32_t>(n[3]);
        // The two flags are independent, so a button can have both or neither. Parameter is set
        // only for a page button.
        if (n[4] != 0)
            e->flags |= kGumpReplyButton;
        if (n[5] != 0) {
            e->flags |= kGumpPageButton;
            e->parameter = static_cast<int32_t>(n[5]);
        }
        e->id = static_cast<int32_t>(n[6]);
        if (tile) {
            e->tileArt = static_cast<int32_t>(n[7]);
            e->tileHue = static_cast<int32_t>(n[8]);
            e->tileX = ClampCoordinate(n[9]);
            e->tileY = ClampCoordinate(n[10]);
        }
        artSized(*e, e->art);
        Add(std::move(e));
    } else if (keyword == "resizepic") {
        const NumberList n = Numbers(args, 5);
        // The art id stands between position and size here, so the numbers are reordered for
        // sized: "10 20 5054 300 200" gives the rectangle 10, 20, 300, 200 and art 5054.
        const NumberList rect{n[0], n[1], n[3], n[4]};
        if (auto e = sized(GumpItemKind::Frame, rect)) {
            e->art = static_cast<int32_t>(n[2]);
            Add(std::move(e));
        }
    } else if (keyword == "htmlgump") {
        const NumberList n = Numbers(args, 7);
        addHtml(n, LineAt(lines, n[4]), n[5] != 0, n[6] != 0, 0);
    } else if (keyword == "xmfhtmlgump" || keyword == "xmfhtmlgumpcolor") {
        const bool colour = keyword == "xmfhtmlgumpcolor";
        // The fifth number is a localized text number here, while htmlgump uses it as an index
        // into the lines sent along.
        const NumberList n = Numbers(args, colour ? 8 : 7);
        addHtml(n, Localized(static_cast<int32_t>(n[4])), n[5] != 0, n[6] != 0, colour ? static_cast<int32_t>(n[7]) : 0);
    } else if (keyword == "checkertrans") {
        if (auto e = sized(GumpItemKind::Checker, Numbers(args, 4)))
            Add(std::move(e));
    } else if (keyword == "gumppictiled") {
        const NumberList n = Numbers(args, 5);
        if (auto e = sized(GumpItemKind::TiledPicture, n)) {
            e->art = static_cast<int32_t>(n[4]);
            Add(std::move(e));
        }
    } else if (keyword == "tooltip") {
        // The tooltip goes to the element added last, so it must follow its element in the layout.
        // Before the first element it is ignored, and a second one replaces the first.
        if (m_lastCreated != nullptr)
            m_lastCreated->tooltip = static_cast<int32_t>(Numbers(args, 1)[0]);
    } else if (keyword == "mastergump") {
        SetMasterGumpId(static_cast<int32_t>(typeId), static_cast<int32_t>(Numbers(args, 1)[0]));
    }
}

// Makes the text element on the first call and returns the same one afterwards. It bypasses Add,
// so it takes no page or group from the scan and does not become m_lastCreated. The elements list
// owns it; m_tooltipText only points to it.
GumpItem* GenericGump::AddTooltipText()
{
    if (m_tooltipText != nullptr)
        return m_tooltipText;
    auto e = std::make_unique<GumpItem>();
    e->kind = GumpItemKind::Text;
    e->boxed = true;
    e->owner = this;
    m_tooltipText = e.get();
    elements.push_back(std::move(e));
    return m_tooltipText;
}
