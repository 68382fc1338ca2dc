/*
 * Turns the server's numbered item description into a two-line text over an object.
 * ShowLocalizedItemText decodes the whole body, looks up the serial, creates the gump and hands it
 * the extra text, the affixes and the identified flag; Build then composes, measures, journals and
 * draws the lines. Those fields must be set before Build, which reads them a single time. Until
 * then the gump is already linked into the owner's chain but has no size and no image.
 */
#include "gumps/interaction/LocalizedBark.h"

#include "core/LocalizedText.h"
#include "core/Options.h"
#include "core/Report.h"
#include "core/WString.h"
#include "graphics/Hues.h"
#include "graphics/TextStyle.h"
#include "graphics/UnicodeFonts.h"
#include "gumps/interaction/Journal.h"
#include "platform/Platform.h"
#include "ui/GumpManager.h"
#include "world/Items.h"
#include "world/View.h"
#include "world/WorldLists.h"
#include "world/WorldObject.h"

#include <algorithm>

namespace {

constexpr uint32_t kEndOfList = 0xFFFFFFFFu;
constexpr uint32_t kExtraText = 0xFFFFFFFDu;
constexpr uint32_t kNotIdentified = 0xFFFFFFFCu;
constexpr int32_t kMakerMessage = 1037009;
constexpr int32_t kUnidentifiedMessage = 1038000;

std::u16string Message(int32_t number)
{
    WString text;
    GetLocalizedString(text, number, true);
    return std::u16string(text.View());
}

std::u16string Decimal(int32_t value)
{
    std::string digits = std::to_string(value);
    return std::u16string(digits.begin(), digits.end());
}

// A bounded big-endian cursor over the body; any read past the end fails it for good.
class BodyReader {
public:
    explicit BodyReader(std::span<const uint8_t> bytes) : m_bytes(bytes) {}
    bool U32(uint32_t& out)
    {
        if (!Has(4))
            return false;
        // The upper bytes are widened first, since 0x80 or more shifted by 24 as an int would
        // reach the sign bit. The bytes 00 0F D2 F1 give 1037041.
        out = static_cast<uint32_t>(m_bytes[m_at]) << 24 | static_cast<uint32_t>(m_bytes[m_at + 1]) << 16 |
              static_cast<uint32_t>(m_bytes[m_at + 2]) << 8 | m_bytes[m_at + 3];
        m_at += 4;
        return true;
    }
    bool U16(uint16_t& out)
    {
        if (!Has(2))
            return false;
        out = static_cast<uint16_t>(m_bytes[m_at] << 8 | m_bytes[m_at + 1]);
        m_at += 2;
        return true;
    }
    bool Bytes(size_t count, std::span<const uint8_t>& out)
    {
        if (!Has(count))
            return false;
        out = m_bytes.subspan(m_at, count);
        m_at += count;
        return true;
    }
    bool AtEnd() const { return m_at == m_bytes.size(); }

private:
    // m_at moves only after a successful test and so stays within the size, which keeps the
    // subtraction from wrapping; m_at + count could overflow for a large count.
    bool Has(size_t count) const { return m_bytes.size() - m_at >= count; }
    std::span<const uint8_t> m_bytes;
    size_t m_at = 0;
};

} // namespace

void LocalizedBarkGump::AddAffix(uint32_t number, int16_t value)
{
    if (static_cast<int32_t>(m_affixes.size()) < kMaxLocalizedAffixes)
        m_affixes.push_back({number, value});
}

void LocalizedBarkGump::SetExtraText(const char* bytes, int32_t length)
{
    m_hasExtraText = true;
    m_extraText.clear();
    if (bytes == nullptr || length < 1)
        return;
    std::string_view text(bytes, static_cast<size_t>(length));
    m_extraText = std::string(text.substr(0, text.find('\0')));
}

// Joins the maker's text, if there is one, with a bracketed part. Affixes A with 0 and B with -1
// give [A: 0/B]. An unidentified item gets message 1038000 in the brackets and its affixes stay
// hidden. An identified item without affixes has no brackets, so the line can be empty.
std::u16string LocalizedBarkGump::SecondLine() const
{
    std::u16string line;
    if (m_hasExtraText && !m_extraText.empty()) {
        line += Message(kMakerMessage) + u" ";
        // Going through uint8_t maps a byte such as 0xE9 to U+00E9; a signed char would be
        // extended to 0xFFE9.
        for (char c : m_extraText)
            line.push_back(static_cast<char16_t>(static_cast<uint8_t>(c)));
        line += u" ";
    }
    if (m_affixes.empty() && m_identified)
        return line;
    line += u"[";
    if (m_identified) {
        for (size_t i = 0; i < m_affixes.size(); ++i) {
            if (i > 0)
                line += u"/";
            line += Message(static_cast<int32_t>(m_affixes[i].number));
            if (m_affixes[i].value != -1)
                line += u": " + Decimal(m_affixes[i].value);
        }
    } else {
        line += Message(kUnidentifiedMessage);
    }
    line += u"]";
    return line;
}

void LocalizedBarkGump::Build()
{
    std::u16string second = SecondLine();
    // The font stays set from measuring until both lines are drawn, so the extents match the
    // glyphs; the earlier font is put back afterwards.
    int32_t saved = SetUnicodeFont(GetOption(FontOpt::BarkFontNumber));
    int32_t w1 = 0, h1 = 0, w2 = 0, h2 = 0, baseline = 0;
    GetUnicodeTextExtent(m_wide.c_str(), &w1, &h1, &baseline);
    GetUnicodeTextExtent(second.c_str(), &w2, &h2, &baseline);
    // With w1 = 100, w2 = 60 and h2 = 18 the image is 104 by 54. The title then starts at x 2 and
    // the second line at x 22, which centres both.
    m_width = std::max(w1, w2) + 4;
    m_height = 36 + h2;
    m_stride = m_width;

    AddJournalLineW(m_wide, m_hue);
    AddJournalLineW(second, m_hue);
    ResetJournalPrefix();

    uint16_t* pixels = GumpBlockPixels(EnsureImageBlock(0, m_width, m_height));
    if (pixels != nullptr) {
        // Hue 1153 counted from 1 is record 1152; without a hue table the title stays white.
        uint16_t title = IsValidHueNumber(m_hue - 1) ? HueColor(m_hue - 1, 30) : 0x7FFF;
        ScreenRect clip{0, 0, m_width, m_height};
        DrawUnicodeText(pixels, m_stride, m_wide.c_str(), m_width / 2 - w1 / 2, 0, title != 0 ? title : 1, clip);
        DrawUnicodeText(pixels, m_stride, second.c_str(), m_width / 2 - w2 / 2, 18, 0x7FFF, clip);
        OutlinePixels(pixels, m_width, m_height, 1);
    }
    SetUnicodeFont(saved);
    m_currentImage = 0;
    m_built = true;

    // Until here the pair holds the anchor, the bottom centre of the text; this makes it the upper
    // left corner, so 300,200 becomes 248,146 for an image of 104 by 54. A second Build would
    // subtract again, so it runs once per text.
    m_unclampedLeft -= m_width / 2;
    m_unclampedTop -= m_height;
    KeepBarkInArea(this);
}

void LocalizedBarkGump::Draw(const ScreenRect& clip)
{
    if (m_built)
        BarkGump::Draw(clip);
}

LocalizedBarkGump* CreateLocalizedBark(uint32_t titleNumber, Gump* attached, WorldObject* owner)
{
    if (owner == nullptr)
        return nullptr;
    int32_t anchorX = 0, anchorY = 0;
    if (owner->IsItem() && !owner->IsMobile() && static_cast<Item*>(owner)->m_parent != nullptr) {
        // An item in a container or on a paperdoll shows its text over the gump that shows it.
        Gump* holder = FindGumpHoldingObject(owner);
        if (holder == nullptr)
            return nullptr;
        GetGumpScreenPosition(holder, anchorX, anchorY);
        anchorX += holder->m_pressX;
        anchorY += holder->m_pressY;
    } else {
        // Centres the anchor on the object's screen rectangle: left 400, right 444 and a view
        // offset of 100 give x 322.
        const WorldRect& r = owner->m_screenRect;
        anchorX = (r.left + r.right) / 2 - ViewOffset.x;
        anchorY = r.top - ViewOffset.y + 4;
    }
    // One localized text per owner: the newest earlier one goes.
    for (BarkGump* t = NewestBark(owner); t != nullptr; t = t->m_older) {
        if (t->IsKind(GumpKind::LocalizedBark)) {
            // The loop must stop here, as t is gone and its m_older can't be read. The search also
            // has to come before LinkNewestBark, or it would find the new text itself.
            delete t;
            break;
        }
    }

    auto* text = new LocalizedBarkGump;
    text->m_debugName = "localized bark gump";
    text->m_owner = owner;
    text->m_attached = attached;
    text->m_hue = kLocalizedBarkHue;
    text->m_wide = Message(static_cast<int32_t>(titleNumber));
    text->m_currentImage = -1;
    text->m_anchorX = text->m_unclampedLeft = anchorX;
    text->m_anchorY = text->m_unclampedTop = anchorY;
    text->m_x = std::max(0, anchorX);
    text->m_y = std::max(0, anchorY);
    LinkNewestBark(text);
    // Older texts move up by this text's height, which is zero before the text is laid out.
    for (BarkGump* older = text->m_older; older != nullptr; older = older->m_older)
        older->m_y = std::max(0, older->m_unclampedTop);
    TrimBarkStack(text);

    // The option is a percentage of 4000 milliseconds: 150 gives 6000. A negative option counts as
    // 0, 64 bits hold the product, and the result is capped to what m_lifetime can store.
    int64_t lifetime = static_cast<int64_t>(std::max(0, GetOption(IntOpt::BarkTimeModifier))) * 4000 / 100;
    text->m_lifetime = static_cast<uint32_t>(std::min<int64_t>(lifetime, UINT32_MAX));
    text->m_startTime = platform::GetTickCount();
    AttachGump(text, nullptr);
    return text;
}

std::optional<LocalizedItemText> DecodeLocalizedItemText(std::span<const uint8_t> body)
{
    BodyReader in(body);
    LocalizedItemText item;
    if (!in.U32(item.serial) || !in.U32(item.title))
        return std::nullopt;
    while (!in.AtEnd()) {
        uint32_t record = 0;
        if (!in.U32(record))
            return std::nullopt;
        if (record == kEndOfList)
            break;
        if (record == kNotIdentified) {
            item.identified = false;
            break;
        }
        // These 16 bits are a signed affix value or, after kExtraText, the byte count of the text.
        // An affix value of 0xFFFF becomes -1, which SecondLine leaves unprinted.
        uint16_t value = 0;
        if (!in.U16(value))
            return std::nullopt;
        if (record == kExtraText) {
            std::span<const uint8_t> bytes;
            if (!in.Bytes(value, bytes))
                return std::nullopt;
            item.hasExtraText = true;
            // assign copies the bytes and replaces an earlier text, so the item doesn't depend on
            // the lifetime of body.
            item.extraText.assign(reinterpret_cast<const char*>(bytes.data()), bytes.size());
            continue;
        }
        item.affixes.push_back({record, static_cast<int16_t>(value)});
    }
    return item;
}

void ShowLocalizedItemText(std::span<const uint8_t> body)
{
    std::optional<LocalizedItemText> item = DecodeLocalizedItemText(body);
    if (!item) {
        ReportMessage("0xBF 0x10 dropped: %zu bytes, a record runs past the end", body.size());
        return;
    }
    Item* owner = FindObjectBySerial(item->serial);
    if (owner == nullptr)
        return;
    LocalizedBarkGump* text = CreateLocalizedBark(item->title, FindGumpHoldingObject(owner), owner);
    if (text == nullptr)
        return;
    if (item->hasExtraText)
        text->SetExtraText(item->extraText.data(), static_cast<int32_t>(item->extraText.size()));
    for (const LocalizedBarkGump::Affix& affix : item->affixes)
        text->AddAffix(affix.number, affix.value);
    text->m_identified = item->identified;
    text->Build();
}
