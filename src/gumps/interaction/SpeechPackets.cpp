// Received speech that names a speaker in the world: 8-bit speech (0x1C) and the localized
// messages (0xC1, 0xCC). Texts end at their NUL, at their field or at the packet's end, whichever
// comes first, so a text without its terminator is still read inside the packet. The texts are
// windows (overhead texts, system lines, the journal), so these handlers live with them, and so
// does the course map's (0x90).
#include "gumps/interaction/SystemMessages.h"

#include "core/Language.h"
#include "core/LocalizedText.h"
#include "core/Options.h"
#include "core/WString.h"
#include "core/WordFilters.h"
#include "graphics/Screen.h"
#include "gumps/interaction/InteractionGumps.h"
#include "gumps/interaction/Journal.h"
#include "gumps/interaction/OverheadText.h"
#include "net/Dispatcher.h"
#include "net/Packet.h"
#include "ui/GumpManager.h"
#include "world/Items.h"
#include "world/WorldLists.h"

#include <algorithm>
#include <string>

namespace {

constexpr size_t kNameField = 30;
constexpr size_t kMaxMessageUnits = 1023;
constexpr size_t kMaxAffixArguments = 512;
constexpr uint32_t kNoSpeaker = 0xFFFFFFFFu;
constexpr int32_t kBroadcastMessage = 3000265;

// The rest of the packet as 8-bit text, up to its first NUL.
std::string_view RestAsText(PacketReader& r)
{
    std::span<const uint8_t> rest = r.Bytes(r.Remaining());
    // A string view's find looks for the NUL with memchr, not a byte at a time.
    const std::string_view all(reinterpret_cast<const char*>(rest.data()), rest.size());
    return all.substr(0, all.find('\0'));
}

// Low-byte-first UTF-16 units up to a zero unit or the packet's end (a lone last byte is left).
std::u16string RestAsHostOrderUnits(PacketReader& r)
{
    std::u16string units;
    while (r.Remaining() >= 2) {
        std::span<const uint8_t> unit = r.Bytes(2);
        const auto c = static_cast<char16_t>(unit[0] | unit[1] << 8);
        if (c == 0)
            break;
        units.push_back(c);
    }
    return units;
}

// The message's text with its arguments, cut to the units a speech line holds.
std::u16string FormatMessage(int32_t number, const std::u16string& arguments)
{
    WString text;
    GetLocalizedString(text, number, false);
    FormatLocalizedArgs(text, arguments.c_str(), number, false);
    std::u16string out(text.View());
    if (out.size() > kMaxMessageUnits)
        out.resize(kMaxMessageUnits);
    return out;
}

struct SpeechHeader {
    uint32_t serial = 0;
    uint16_t graphic = 0;
    uint8_t type = 0;
    uint16_t hue = 0;
    uint16_t font = 0;
};

SpeechHeader ReadSpeechHeader(PacketReader& r)
{
    SpeechHeader h;
    h.serial = r.U32();
    h.graphic = r.U16();
    h.type = r.U8();
    h.hue = r.U16();
    h.font = r.U16();
    return h;
}

std::string LanguageCode() { return std::string(GetLanguageCode()).substr(0, 3); }

// The rarer kinds of 8-bit speech live apart from the line said over a speaker, which a crowd
// sends every few packets: its code then stays together, a few cache lines long.

// A label (type 6): over the object, else a system line.
[[gnu::noinline]] void ShowLabelSpeech(uint32_t serial, uint16_t hue, uint16_t font, std::string_view name,
                                       const std::string& shown)
{
    Item* object = serial == kNoSpeaker ? nullptr : FindObjectBySerial(serial);
    if (object == nullptr || IsOnIgnoreList(serial)) {
        ShowSystemMessage(hue, font, shown.c_str());
        return;
    }
    SetJournalSpeaker(name.substr(0, 29), 3);
    AddBarkOver(object, shown, hue, font, FindGumpHoldingObject(object), false);
}

// A broadcast (type 1): the localized broadcast line without a speaker, else "name: text".
[[gnu::noinline]] void ShowBroadcastSpeech(uint32_t serial, uint16_t hue, uint16_t font, std::string_view name,
                                           const std::string& shown)
{
    if (serial == kNoSpeaker) {
        std::u16string argument(shown.begin(), shown.end());
        for (char16_t& c : argument)
            c = static_cast<char16_t>(static_cast<uint8_t>(c));
        ShowSystemBark(hue, font, FormatMessage(kBroadcastMessage, argument), LanguageCode().c_str());
    } else {
        const std::string line = std::string(name) + ": " + shown;
        ShowSystemMessage(hue, font, line.c_str());
    }
}

} // namespace

void ShowAsciiSpeech(uint32_t serial, uint16_t, uint8_t type, uint16_t hue, uint16_t font, std::string_view name,
                     std::string_view text)
{
    if (name.empty() || text.empty() || DeathFadeCounter != 0)
        return;
    // A kept buffer: one line per speech packet, shown before the next one arrives.
    static std::string shown;
    shown.assign(text);
    if (GetOption(BoolOpt::ObscenityFilter))
        FilterObscenity(shown.data());
    shown.resize(std::char_traits<char>::length(shown.c_str()));
    switch (type) {
    case 0: case 2: case 3: case 4: case 7: case 8: case 9: case 10: {
        Item* speaker = FindObjectBySerial(serial);
        if (speaker == nullptr) {
            ShowSystemMessage(hue, font, shown.c_str());
            return;
        }
        if (IsOnIgnoreList(serial))
            return;
        SetJournalSpeaker(name.substr(0, 29), 2);
        if (type == 7)
            speaker->ReplaceOverheadText(shown.c_str(), hue, font, nullptr);
        else
            // The texts over heads are this folder's own: a line said goes to them directly, not
            // round through the world's notices, which would only hand it back here.
            AddBarkOver(speaker, shown, hue, font, nullptr, type == 10);
        return;
    }
    case 6:
        ShowLabelSpeech(serial, hue, font, name, shown);
        return;
    case 1:
        ShowBroadcastSpeech(serial, hue, font, name, shown);
        return;
    default:
        return;
    }
}

void HandleAsciiSpeech(std::span<const uint8_t> packet)
{
    PacketReader r(packet);
    const SpeechHeader h = ReadSpeechHeader(r);
    const std::string_view name = r.FixedText(kNameField);
    if (!r.ok())
        return;
    const std::string_view text = RestAsText(r);
    ShowAsciiSpeech(h.serial, h.graphic, h.type, h.hue, h.font, name, text);
}

void HandleLocalizedMessage(std::span<const uint8_t> packet)
{
    PacketReader r(packet);
    const SpeechHeader h = ReadSpeechHeader(r);
    const auto number = static_cast<int32_t>(r.U32());
    const std::string_view name = r.FixedText(kNameField);
    if (!r.ok())
        return;
    const std::u16string arguments = RestAsHostOrderUnits(r);
    ShowIncomingSpeech(h.serial, h.type, h.hue, h.font, LanguageCode().c_str(), name, FormatMessage(number, arguments));
}

void HandleLocalizedMessageAffix(std::span<const uint8_t> packet)
{
    PacketReader r(packet);
    const SpeechHeader h = ReadSpeechHeader(r);
    const auto number = static_cast<int32_t>(r.U32());
    const uint8_t affixFlags = r.U8();
    const std::string_view name = r.FixedText(kNameField);
    if (!r.ok())
        return;
    // The affix ends at its NUL (the arguments follow it) or at the packet's end (none follow).
    std::u16string affix;
    while (r.Remaining() > 0) {
        const uint8_t c = r.U8();
        if (c == 0)
            break;
        affix.push_back(c);
    }
    const std::u16string arguments = r.Utf16UpToNul(kMaxAffixArguments);
    if (affixFlags > 5)
        return;
    std::u16string text = FormatMessage(number, arguments);
    if (affixFlags == 1 || affixFlags == 3 || affixFlags == 5)
        text = affix + text;
    else
        text += affix;
    if (text.size() > kMaxMessageUnits)
        text.resize(kMaxMessageUnits);
    const uint32_t serial = (affixFlags == 2 || affixFlags == 3) ? 0 : h.serial;
    ShowIncomingSpeech(serial, h.type, h.hue, h.font, LanguageCode().c_str(), name, text);
}

void HandleOpenCourseMap(std::span<const uint8_t> packet)
{
    PacketReader r(packet);
    const uint32_t serial = r.U32();
    const uint16_t gumpId = r.U16();
    int32_t values[6];
    for (int32_t& v : values)
        v = r.U16();
    if (!r.ok())
        return;
    Item* item = FindObjectBySerial(serial);
    if (item != nullptr && item->IsMapItem() && gumpId >= 5021)
        OpenCourseGump(static_cast<MapItem*>(item), gumpId, values);
}

void RegisterSpeechPacketHandlers()
{
    SetPacketHandler(PacketId::AsciiSpeech, HandleAsciiSpeech);
    SetPacketHandler(PacketId::OpenCourseMap, HandleOpenCourseMap);
    SetPacketHandler(PacketId::LocalizedMessage, HandleLocalizedMessage);
    SetPacketHandler(PacketId::LocalizedMessageAffix, HandleLocalizedMessageAffix);
}
