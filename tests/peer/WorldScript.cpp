/*
 * Builds single server packets as wire bytes and, from them, a fixed demo world for a test server
 * to send. The builders share one pattern: open a writer with the packet's id, append the fields
 * in wire order, and let Wire finish it. MakeDemoWorld fills a DemoWorld with fixed serials that
 * refer to one another, its ground items already turned into packets, and DemoWorldPackets lays
 * that state out as the sequence sent on entering the world. The house functions form a chain of
 * their own: a component list is sorted into planes, each plane is compressed, and the planes go
 * out in one design packet.
 */
#include "peer/WorldScript.h"

#include "fixtures/AnimWriters.h"
#include "fixtures/InventoryArt.h"
#include "fixtures/SpellArt.h"
#include "fixtures/BookArt.h"
#include "fixtures/OverlayArt.h"
#include "fixtures/HouseWriters.h"
#include "fixtures/TerrainWriters.h"
#include "fixtures/RadarArt.h"
#include "net/Packet.h"

#include <algorithm>
#include <zlib.h>

namespace peer {
namespace {

// The packet is finished here, so the fields have to be complete before the call.
Bytes Wire(PacketWriter& w) { return w.Finish().WireBytes(); }

int8_t GroundZ(int32_t x, int32_t y) { return static_cast<int8_t>(fixtures::DemoWorldAltitude(x, y)); }

// The start shared by MobileIncoming and MobileMoving; a change here alters both. PlayerUpdate has
// the fields in another order and writes its own. The z byte is two's complement, so -5 goes out
// as 0xFB.
void WriteMobile(PacketWriter& w, const MobileState& m)
{
    w.U32(m.serial).U16(m.body).U16(m.x).U16(m.y).U8(static_cast<uint8_t>(m.z)).U8(m.direction).U16(m.hue);
    w.U8(m.flags).U8(m.notoriety);
}

// One record, the same whether sent alone or in a list. Each record names its container, which is
// why the list packet has no container field of its own.
void WriteContained(PacketWriter& w, const Contained& c)
{
    w.U32(c.serial).U16(c.graphic).U8(0).U16(c.amount).U16(c.x).U16(c.y).U32(c.container).U16(c.hue);
}

} // namespace

// z takes 16 bits here, not the single byte of the mobile packets: -5 goes out as 0xFFFB.
Bytes LoginConfirmPacket(uint32_t serial, uint16_t body, uint16_t x, uint16_t y, int16_t z, uint8_t direction,
                         uint8_t map)
{
    PacketWriter w(PacketId::LoginConfirm);
    w.U32(serial).U32(0).U16(body).U16(x).U16(y).U16(static_cast<uint16_t>(z)).U8(direction).U8(map);
    w.U32(0).Zeros(8).Zeros(6);
    return Wire(w);
}

// Optional fields are announced by the high bits of fields that come before them, so each test
// appears twice, once for the bit and once for the field, and the two have to agree. The bits
// leave x the values below 0x8000 and y those below 0x4000.
Bytes WorldItemPacket(uint32_t serial, uint16_t graphic, uint16_t amount, uint16_t x, uint16_t y, int8_t z,
                      uint16_t hue, uint8_t flags, uint8_t direction)
{
    PacketWriter w(PacketId::WorldItem);
    // An amount of 1 is left out. Serial 0x40000200 with amount 250 goes out as 0xC0000200 with
    // the amount after the graphic. An amount of 0 is sent too.
    w.U32(serial | (amount != 1 ? 0x80000000u : 0)).U16(graphic);
    if (amount != 1)
        w.U16(amount);
    w.U16(static_cast<uint16_t>(x | (direction != 0 ? 0x8000 : 0)));
    // y carries two marks: 1600 (0x0640) with both a hue and flags becomes 0xC640.
    w.U16(static_cast<uint16_t>(y | (hue != 0 ? 0x8000 : 0) | (flags != 0 ? 0x4000 : 0)));
    // The order from here is direction, z, hue, flags. Only z is always present.
    if (direction != 0)
        w.U8(direction);
    w.U8(static_cast<uint8_t>(z));
    if (hue != 0)
        w.U16(hue);
    if (flags != 0)
        w.U8(flags);
    return Wire(w);
}

// Here the hue and flags come before the place, the direction and z come last, and the notoriety
// is not sent.
Bytes PlayerUpdatePacket(const MobileState& m)
{
    PacketWriter w(PacketId::PlayerUpdate);
    w.U32(m.serial).U16(m.body).U8(0).U16(m.hue).U8(m.flags).U16(m.x).U16(m.y).U16(0).U8(m.direction);
    w.U8(static_cast<uint8_t>(m.z));
    return Wire(w);
}

Bytes MobileIncomingPacket(const MobileState& m, const std::vector<Equipment>& equipment)
{
    PacketWriter w(PacketId::MobileIncoming);
    WriteMobile(w, m);
    for (const Equipment& e : equipment) {
        // The 0x8000 bit of the graphic says that a hue follows, so a piece takes 9 bytes with a
        // hue and 7 without. The graphic itself has to be below 0x8000.
        w.U32(e.serial).U16(static_cast<uint16_t>(e.graphic | (e.hue != 0 ? 0x8000 : 0))).U8(e.layer);
        if (e.hue != 0)
            w.U16(e.hue);
    }
    // A zero serial ends the list, so no piece of equipment may have serial 0. With no equipment
    // this follows the mobile's fields directly.
    w.U32(0);
    return Wire(w);
}

Bytes MobileMovingPacket(const MobileState& m)
{
    PacketWriter w(PacketId::MobileMoving);
    WriteMobile(w, m);
    return Wire(w);
}

Bytes DeleteObjectPacket(uint32_t serial)
{
    PacketWriter w(PacketId::DeleteObject);
    w.U32(serial);
    return Wire(w);
}

// The leading 1 and the zero word after the sound number are the same for every sound. z is
// widened to 16 bits with its sign.
Bytes SoundPacket(uint16_t sound, uint16_t x, uint16_t y, int16_t z)
{
    PacketWriter w(PacketId::Sound);
    w.U8(1).U16(sound).U16(0).U16(x).U16(y).U16(static_cast<uint16_t>(z));
    return Wire(w);
}

Bytes MusicPacket(uint16_t number)
{
    PacketWriter w(PacketId::Music);
    w.U16(number);
    return Wire(w);
}

Bytes LightLevelPacket(uint8_t level)
{
    PacketWriter w(PacketId::LightLevel);
    w.U8(level);
    return Wire(w);
}

Bytes PersonalLightPacket(uint32_t serial, uint8_t level)
{
    PacketWriter w(PacketId::PersonalLight);
    w.U32(serial).U8(level);
    return Wire(w);
}

Bytes MobileActionPacket(uint32_t serial, uint16_t action, uint16_t frameCount, uint16_t repeatCount, bool backward,
                         bool repeat, uint8_t delay)
{
    PacketWriter w(PacketId::MobileAction);
    w.U32(serial).U16(action).U16(frameCount).U16(repeatCount).U8(backward ? 1 : 0).U8(repeat ? 1 : 0).U8(delay);
    return Wire(w);
}

Bytes QuestPointerPacket(uint8_t active, uint16_t x, uint16_t y)
{
    PacketWriter w(PacketId::QuestPointer);
    w.U8(active).U16(x).U16(y);
    return Wire(w);
}

Bytes HuePickerPacket(uint32_t serial, uint16_t value, uint16_t graphic)
{
    PacketWriter w(PacketId::HuePicker);
    w.U32(serial).U16(value).U16(graphic);
    return Wire(w);
}

Bytes OpenContainerPacket(uint32_t serial, uint16_t gumpId)
{
    PacketWriter w(PacketId::OpenContainer);
    w.U32(serial).U16(gumpId);
    return Wire(w);
}

Bytes ContainerItemPacket(const Contained& c)
{
    PacketWriter w(PacketId::ContainerItem);
    WriteContained(w, c);
    return Wire(w);
}

// The count goes before the records and has 16 bits; an empty list is sent as a count of 0.
Bytes ContainerContentsPacket(const std::vector<Contained>& items)
{
    PacketWriter w(PacketId::ContainerContents);
    w.U16(static_cast<uint16_t>(items.size()));
    for (const Contained& c : items)
        WriteContained(w, c);
    return Wire(w);
}

Bytes ItemRevisionPacket(uint32_t serial, uint32_t revision)
{
    PacketWriter w(PacketId::ItemRevision);
    w.U32(serial).U32(revision);
    return Wire(w);
}

// The hue is always written here, even when 0, so the graphic needs no 0x8000 mark as it does in
// MobileIncomingPacket.
Bytes EquipItemPacket(uint32_t item, uint16_t graphic, uint8_t layer, uint32_t mobile, uint16_t hue)
{
    PacketWriter w(PacketId::EquipItem);
    w.U32(item).U16(graphic).U8(0).U8(layer).U32(mobile).U16(hue);
    return Wire(w);
}

Bytes PickUpRejectedPacket(uint8_t reason)
{
    PacketWriter w(PacketId::PickUpRejection);
    w.U8(reason);
    return Wire(w);
}

Bytes MoveAcceptPacket(uint8_t sequence, uint8_t notoriety)
{
    PacketWriter w(PacketId::MoveAccept);
    w.U8(sequence).U8(notoriety);
    return Wire(w);
}

Bytes MoveRejectPacket(uint8_t sequence, uint16_t x, uint16_t y, uint8_t direction, int8_t z)
{
    PacketWriter w(PacketId::MoveRejection);
    w.U8(sequence).U16(x).U16(y).U8(direction).U8(static_cast<uint8_t>(z));
    return Wire(w);
}

Bytes TargetRequestPacket(uint8_t type, uint32_t cursorId, uint8_t flags)
{
    PacketWriter w(PacketId::Target);
    w.U8(type).U32(cursorId).U8(flags).Zeros(12);
    return Wire(w);
}

Bytes DeathAnimationPacket(uint32_t mobile, uint32_t corpse, uint32_t pose)
{
    PacketWriter w(PacketId::DeathAnimation);
    w.U32(mobile).U32(corpse).U32(pose);
    return Wire(w);
}

// Each entry is a layer followed by the item's serial. A layer of 0 ends the list, so it can't be
// used for an entry.
Bytes CorpseEquipmentPacket(uint32_t corpse, const std::vector<std::pair<uint8_t, uint32_t>>& layers)
{
    PacketWriter w(PacketId::CorpseEquipment);
    w.U32(corpse);
    for (const auto& [layer, serial] : layers)
        w.U8(layer).U32(serial);
    w.U8(0);
    return Wire(w);
}

// The speaker's body is sent as 0, and the hue (0x3B2) and font (3) are fixed; UnicodeSpeechPacket
// lets the caller choose those two.
Bytes AsciiSpeechPacket(uint32_t serial, uint8_t type, const std::string& name, const std::string& text)
{
    PacketWriter w(PacketId::AsciiSpeech);
    w.U32(serial).U16(0).U8(type).U16(0x3B2).U16(3).FixedText(name, 30).ZText(text);
    return Wire(w);
}

// The text is sent as big-endian 16-bit units and ended by a 16-bit zero, not by the single zero
// byte of ASCII speech. Before the name comes a language field of 4 bytes.
Bytes UnicodeSpeechPacket(uint32_t serial, uint8_t type, uint16_t hue, uint16_t font, const std::string& language,
                          const std::string& name, const std::u16string& text)
{
    PacketWriter w(PacketId::UnicodeSpeech);
    w.U32(serial).U16(0).U8(type).U16(hue).U16(font).FixedText(language, 4).FixedText(name, 30);
    w.Utf16BigEndian(text).U16(0);
    return Wire(w);
}

// The length counts the characters alone and no zero follows them, unlike the texts written by
// CountedText. It has 16 bits, which limits the text to 65535 bytes.
Bytes SignPacket(uint32_t serial, uint16_t art, const std::string& text)
{
    PacketWriter w(PacketId::Sign);
    w.U32(serial).U16(art).U16(0).U16(static_cast<uint16_t>(text.size())).Bytes(text.data(), text.size());
    return Wire(w);
}

Bytes NameReplyPacket(uint32_t serial, const std::string& name)
{
    PacketWriter w(PacketId::Name);
    w.U32(serial).FixedText(name, 30);
    return Wire(w);
}

Bytes DamagePacket(uint32_t serial, uint16_t amount)
{
    PacketWriter w(PacketId::Damage);
    w.U32(serial).U16(amount);
    return Wire(w);
}

// Carries the same news as DamagePacket inside a general-information packet, but with an amount of
// one byte, so at most 255.
Bytes DamageInfoPacket(uint32_t serial, uint8_t amount)
{
    PacketWriter w(PacketId::GeneralInfo);
    w.U16(static_cast<uint16_t>(GeneralInfoCommand::Damage)).U8(1).U32(serial).U8(amount);
    return Wire(w);
}

// The four texts stand in fixed fields of 32, 32, 32 and 128 bytes, 224 in all after the command
// word, so no lengths are sent.
Bytes HelpMailPacket(std::string_view address, std::string_view name, std::string_view subject,
                     std::string_view body)
{
    PacketWriter w(PacketId::GeneralInfo);
    w.U16(static_cast<uint16_t>(GeneralInfoCommand::HelpMail));
    w.FixedText(address, 32).FixedText(name, 32).FixedText(subject, 32).FixedText(body, 128);
    return Wire(w);
}

// The number of entries is one byte, so a menu holds at most 255.
Bytes PopupEntriesPacket(uint32_t serial, const std::vector<PopupEntry>& entries)
{
    PacketWriter w(PacketId::GeneralInfo);
    w.U16(static_cast<uint16_t>(GeneralInfoCommand::PopupMenuEntries)).U16(1).U32(serial);
    w.U8(static_cast<uint8_t>(entries.size()));
    for (const PopupEntry& e : entries) {
        w.U16(e.tag).U16(e.text).U16(e.flags);
        // The 0x20 flag tells the reader that a colour follows: such an entry takes 8 bytes and
        // the others 6. A colour given without the flag is not sent.
        if (e.flags & 0x20)
            w.U16(e.colour);
    }
    return Wire(w);
}

// The title, the number of entries and each entry's name have one-byte counts, so each is limited
// to 255. The texts carry no ending zero.
Bytes MenuPacket(uint32_t serial, uint16_t menuId, const std::string& title, const std::vector<MenuChoice>& entries)
{
    PacketWriter w(PacketId::Menu);
    w.U32(serial).U16(menuId).U8(static_cast<uint8_t>(title.size())).Bytes(title.data(), title.size());
    w.U8(static_cast<uint8_t>(entries.size()));
    for (const MenuChoice& e : entries)
        w.U16(e.graphic).U16(e.hue).U8(static_cast<uint8_t>(e.name.size())).Bytes(e.name.data(), e.name.size());
    return Wire(w);
}

// Both texts have 16-bit lengths and no ending zero; the flags, the style and the limit stand
// between them.
Bytes TextQueryPacket(uint32_t serial, uint16_t queryId, const std::string& title, uint8_t flags, uint8_t style,
                      uint32_t limit, const std::string& description)
{
    PacketWriter w(PacketId::TextQuery);
    w.U32(serial).U16(queryId).U16(static_cast<uint16_t>(title.size())).Bytes(title.data(), title.size());
    w.U8(flags).U8(style).U32(limit).U16(static_cast<uint16_t>(description.size()));
    w.Bytes(description.data(), description.size());
    return Wire(w);
}

Bytes TipNoticePacket(uint8_t type, uint32_t number, const std::string& text)
{
    PacketWriter w(PacketId::TipNotice);
    w.U8(type).U32(number).U16(static_cast<uint16_t>(text.size())).Bytes(text.data(), text.size());
    return Wire(w);
}

// Serial 0xFFFFFFFF stands for no object in the world, so the line belongs to no speaker on the
// map.
Bytes SystemLinePacket(const std::string& text) { return AsciiSpeechPacket(0xFFFFFFFFu, 0, "System", text); }
// An entry holds a price and a text but no item serial, so prices can be matched to goods only by
// their order in the list. The length byte counts the ending zero: "a bag" is sent with 6, and a
// text may have at most 254 characters.
Bytes VendorPricesPacket(uint32_t container, const std::vector<std::pair<uint32_t, std::string>>& prices)
{
    PacketWriter w(PacketId::VendorPrices);
    w.U32(container).U8(static_cast<uint8_t>(prices.size()));
    for (const auto& [price, text] : prices)
        w.U32(price).U8(static_cast<uint8_t>(text.size() + 1)).ZText(text);
    return Wire(w);
}

// Unlike the buying prices, each entry names its item, and its name has a 16-bit length without an
// ending zero.
Bytes SellListPacket(uint32_t vendor, const std::vector<SellEntry>& entries)
{
    PacketWriter w(PacketId::SellList);
    w.U32(vendor).U16(static_cast<uint16_t>(entries.size()));
    for (const SellEntry& e : entries)
        w.U32(e.serial).U16(e.graphic).U16(e.hue).U16(e.amount).U16(e.price).U16(static_cast<uint16_t>(e.name.size()))
            .Bytes(e.name.data(), e.name.size());
    return Wire(w);
}

Bytes ShopDonePacket(uint32_t vendor, uint8_t flag)
{
    PacketWriter w(PacketId::ShopDone);
    w.U32(vendor).U8(flag);
    return Wire(w);
}

// The byte after the three words says whether a name follows. For an empty name it is 0 and the
// 30-byte field is left out altogether.
Bytes SecureTradePacket(uint8_t action, uint32_t a, uint32_t b, uint32_t c, const std::string& name)
{
    PacketWriter w(PacketId::SecureTrade);
    w.U8(action).U32(a).U32(b).U32(c).U8(name.empty() ? 0 : 1);
    if (!name.empty())
        w.FixedText(name, 30);
    return Wire(w);
}

// area has to point to four values, since the parameter's [4] is not checked by the language.
Bytes OpenCourseMapPacket(uint32_t serial, uint16_t art, const uint16_t area[4], uint16_t width, uint16_t height)
{
    PacketWriter w(PacketId::OpenCourseMap);
    w.U32(serial).U16(art).U16(area[0]).U16(area[1]).U16(area[2]).U16(area[3]).U16(width).U16(height);
    return Wire(w);
}

// Coordinates may be negative and keep their bits in the cast: -1 goes out as 0xFFFF.
Bytes CourseCommandPacket(uint32_t serial, uint8_t command, uint8_t index, int16_t x, int16_t y)
{
    PacketWriter w(PacketId::CourseMap);
    w.U32(serial).U8(command).U8(index).U16(static_cast<uint16_t>(x)).U16(static_cast<uint16_t>(y));
    return Wire(w);
}

Bytes LoginCompletePacket()
{
    PacketWriter w(PacketId::LoginComplete);
    return Wire(w);
}

Bytes KeepAlivePacket(uint8_t value)
{
    PacketWriter w(PacketId::KeepAlive);
    w.U8(value);
    return Wire(w);
}

Bytes OpenPaperdollPacket(uint32_t serial, const std::string& title, uint8_t flags)
{
    PacketWriter w(PacketId::OpenPaperdoll);
    w.U32(serial).FixedText(title, 60).U8(flags);
    return Wire(w);
}

// Exactly eight bytes of spell bits are sent: a shorter vector is filled up with zeros, and bytes
// past the eighth are ignored.
Bytes SpellbookContentPacket(uint32_t book, uint16_t firstSpell, const std::vector<uint8_t>& bits)
{
    PacketWriter w(PacketId::GeneralInfo);
    w.U16(0x1B).U16(1).U32(book).U16(0x0EFA).U16(firstSpell);
    for (size_t i = 0; i < 8; ++i)
        w.U8(i < bits.size() ? bits[i] : 0);
    return Wire(w);
}

Bytes SpellTogglePacket(uint16_t spell, bool on)
{
    PacketWriter w(PacketId::GeneralInfo);
    w.U16(0x25).U16(spell).U8(on ? 1 : 0);
    return Wire(w);
}

Bytes ClearAbilityPacket()
{
    PacketWriter w(PacketId::GeneralInfo);
    w.U16(0x21);
    return Wire(w);
}

// Form 1 has fixed text fields of 60 and 30 bytes; any other value gives the form with counted
// texts. The fields before the texts are the same in both.
Bytes BookHeaderPacket(const DemoWorld::Book& book, int32_t form)
{
    if (form == 1) {
        PacketWriter w(PacketId::BookHeader);
        w.U32(book.serial).U8(book.whole ? 1 : 0).U8(book.editable ? 1 : 0).U16(book.pageCount);
        w.FixedText(book.title, 60).FixedText(book.author, 30);
        return Wire(w);
    }
    PacketWriter w(PacketId::BookHeaderVar);
    w.U32(book.serial).U8(book.whole ? 1 : 0).U8(book.editable ? 1 : 0).U16(book.pageCount);
    // The count includes the ending zero that ZText writes: "Traveller's diary" has 17 characters
    // and is sent with 18.
    w.U16(static_cast<uint16_t>(book.title.size() + 1)).ZText(book.title);
    w.U16(static_cast<uint16_t>(book.author.size() + 1)).ZText(book.author);
    return Wire(w);
}

// The map hands out the pages in rising order of number. Each page gives its count of lines, and
// each line ends with a zero byte, so lines have no lengths and can't contain a zero themselves.
Bytes BookPagesPacket(uint32_t book, const std::map<uint16_t, std::vector<std::string>>& pages)
{
    PacketWriter w(PacketId::BookPages);
    w.U32(book).U16(static_cast<uint16_t>(pages.size()));
    for (const auto& [number, lines] : pages) {
        w.U16(number).U16(static_cast<uint16_t>(lines.size()));
        for (const std::string& line : lines)
            w.ZText(line);
    }
    return Wire(w);
}

namespace {
// The count includes the ending zero, so "Mira" is sent with 5 and a text may have at most 254
// characters.
void CountedText(PacketWriter& w, const std::string& text)
{
    w.U8(static_cast<uint8_t>(text.size() + 1)).ZText(text);
}
} // namespace

// One packet id serves three board packets, told apart by the first byte: 0 opens the board, 1
// gives a summary and 2 a whole message.
Bytes BoardOpenPacket(uint32_t board, const std::string& name)
{
    PacketWriter w(PacketId::BulletinBoard);
    w.U8(0).U32(board).FixedText(name, 30);
    return Wire(w);
}

// The parent is the serial of the message answered, or 0 for one that starts a thread. Only the
// summary carries it; BoardMessagePacket leaves it out.
Bytes BoardSummaryPacket(uint32_t board, const DemoWorld::BoardMessage& message)
{
    PacketWriter w(PacketId::BulletinBoard);
    w.U8(1).U32(board).U32(message.serial).U32(message.parent);
    CountedText(w, message.poster);
    CountedText(w, message.subject);
    CountedText(w, message.time);
    return Wire(w);
}

// The number of lines is one byte, so a message can have 255 at most; the demo's long one has 85.
Bytes BoardMessagePacket(uint32_t board, const DemoWorld::BoardMessage& message)
{
    PacketWriter w(PacketId::BulletinBoard);
    w.U8(2).U32(board).U32(message.serial);
    CountedText(w, message.poster);
    CountedText(w, message.subject);
    CountedText(w, message.time);
    w.U16(fixtures::kDemoHumanBody).U16(0x83EA).U8(0).U8(static_cast<uint8_t>(message.lines.size()));
    for (const std::string& line : message.lines)
        CountedText(w, line);
    return Wire(w);
}

// The three offsets are signed and keep their bits in the 16-bit casts.
Bytes MultiPlacementPacket(uint32_t cursorId, uint16_t multiId, int16_t dx, int16_t dy, int16_t dz)
{
    PacketWriter w(PacketId::MultiPlacement);
    w.U8(1).U32(cursorId).Zeros(12).U16(multiId).U16(static_cast<uint16_t>(dx)).U16(static_cast<uint16_t>(dy));
    w.U16(static_cast<uint16_t>(dz));
    return Wire(w);
}

// z is written twice, first as 16 bits with its sign and then as one byte: 7 gives 00 07 07, and
// -1 gives FF FF FF.
Bytes HouseCustomizationPacket(uint32_t house, uint8_t kind, uint16_t graphic, int16_t x, int16_t y, int8_t z)
{
    PacketWriter w(PacketId::GeneralInfo);
    w.U16(0x20).U32(house).U8(kind).U16(graphic).U16(static_cast<uint16_t>(x)).U16(static_cast<uint16_t>(y));
    w.U16(static_cast<uint16_t>(z)).U8(static_cast<uint8_t>(z));
    return Wire(w);
}

Bytes HouseDesignRevisionPacket(uint32_t house, uint32_t revision)
{
    PacketWriter w(PacketId::GeneralInfo);
    w.U16(0x1D).U32(house).U32(revision);
    return Wire(w);
}

// count is the number of components, while the length after it is that of the plane data in bytes.
// The two are independent, and the length has to fit in 16 bits.
Bytes HouseDesignPacket(uint8_t format, bool acknowledge, uint32_t house, uint32_t revision, uint16_t count,
                        const Bytes& data)
{
    PacketWriter w(PacketId::HouseDesign);
    w.U8(format).U8(acknowledge ? 1 : 0).U32(house).U32(revision).U16(count).U16(static_cast<uint16_t>(data.size()));
    w.Bytes(data);
    return Wire(w);
}

// Packs one plane: a header of 4 bytes, then the zlib data. Both sizes are 12-bit numbers in the
// header, so neither the raw nor the packed bytes may exceed 4095.
Bytes DesignPlane(uint8_t mode, uint8_t level, const Bytes& raw)
{
    // compressBound gives the largest size the packed data can have, so the buffer is big enough
    // for any input. compress then replaces length with the size really used, and the resize cuts
    // off the rest.
    uLongf length = compressBound(static_cast<uLong>(raw.size()));
    Bytes packed(length);
    compress(packed.data(), &length, raw.data(), static_cast<uLong>(raw.size()));
    packed.resize(length);
    const size_t size = raw.size();
    // The header and the packed bytes in one allocation.
    Bytes plane(4 + packed.size());
    // Mode in the high half and level in the low half: mode 2 on level 0 gives 0x20.
    plane[0] = static_cast<uint8_t>(mode << 4 | (level & 0x0F));
    plane[1] = static_cast<uint8_t>(size & 0xFF);
    plane[2] = static_cast<uint8_t>(length & 0xFF);
    // Holds bits 8 to 11 of both sizes, the raw one in the high half. A raw size of 300 (0x12C)
    // with 90 packed bytes gives 0x2C, 0x5A and here 0x10.
    plane[3] = static_cast<uint8_t>((size >> 8 & 0x0F) << 4 | (length >> 8 & 0x0F));
    std::copy(packed.begin(), packed.end(), plane.begin() + 4);
    return plane;
}

// Each entry is a tile, its x and y offsets from the house's own place, and its z. There are 131
// in all: 64 foundation tiles, 42 boards, 14 wall pieces with the door among them, 2 pillars and 9
// landing tiles.
std::vector<std::array<int32_t, 4>> DemoFoundationComponents()
{
    using namespace fixtures;
    std::vector<std::array<int32_t, 4>> out;
    for (int32_t x = -3; x <= 4; ++x)
        for (int32_t y = -3; y <= 4; ++y)
            out.push_back({kHouseFoundationTile, x, y, 0});
    // Boards over the first floor inside the walls.
    for (int32_t y = -2; y <= 3; ++y)
        for (int32_t x = -2; x <= 4; ++x)
            out.push_back({kHouseFloor, x, y, 7});
    // The north and west walls (pieces that extend into the house, as the edges need), a door,
    // and two pillars under the landing's east side (a floor spans only between supports).
    for (int32_t i = -3; i <= 4; ++i)
        out.push_back({i == 1 ? kHouseDoor : kHouseWallVariant, i, -3, 7});
    // Starts at -2 because the north run has already put a piece on the corner (-3, -3).
    for (int32_t i = -2; i <= 3; ++i)
        out.push_back({kHouseWallVariant, -3, i, 7});
    out.push_back({kHouseMisc, 0, -2, 7});
    out.push_back({kHouseMisc, 0, 0, 7});
    // A landing of the second floor in the north-west corner.
    for (int32_t y = -2; y <= 0; ++y)
        for (int32_t x = -2; x <= 0; ++x)
            out.push_back({kHouseFloorB, x, y, 27});
    return out;
}

// Sorts the components into four planes by how much of their position has to be sent. count may be
// null; otherwise it receives the number of components, the same number the packet carries.
Bytes DemoFoundationDesignPacket(uint32_t house, uint32_t revision, uint16_t* count)
{
    using namespace fixtures;
    // Tile numbers go into the planes with the high byte first.
    auto put16 = [](Bytes& b, int32_t v) {
        b.push_back(static_cast<uint8_t>(v >> 8));
        b.push_back(static_cast<uint8_t>(v));
    };
    const auto components = DemoFoundationComponents();
    // Level 0, mode 2: the foundation's grid, x -3..4, y -3..5 (the front row too), column by column.
    Bytes grid;
    // Cells in a grid plane carry no position, only their order, so the loops must run x outside
    // and y inside. Cell (-2, 0) is number 1 * 9 + 3 = 12 and starts at byte 24. The grid has 8 *
    // 9 cells, or 144 bytes. The row y = 5 has no component and is sent as 0.
    for (int32_t x = -3; x <= 4; ++x)
        for (int32_t y = -3; y <= 5; ++y)
            put16(grid, y == 5 ? 0 : kHouseFoundationTile);
    // Mode 1 on levels 1 and 2: the boards and the landing; mode 0: the rest with its own z.
    Bytes boards, landing, others;
    for (const auto& c : components) {
        if (c[0] == kHouseFoundationTile)
            continue;
        // The two mode 1 planes send no z, so a component may go there only if it lies at that
        // level's floor height, 7 or 27. All others keep their z in the mode 0 plane. A board thus
        // takes 4 bytes and a wall piece 5.
        Bytes& plane = c[3] == 7 && c[0] == kHouseFloor ? boards : c[3] == 27 && c[0] == kHouseFloorB ? landing : others;
        put16(plane, c[0]);
        // Offsets are single signed bytes: -3 is stored as 0xFD.
        plane.push_back(static_cast<uint8_t>(c[1]));
        plane.push_back(static_cast<uint8_t>(c[2]));
        // Compares addresses, not contents: true only when the choice above picked the mode 0
        // plane.
        if (&plane == &others)
            plane.push_back(static_cast<uint8_t>(c[3]));
    }
    // The data starts with the number of planes, which has to match the list in the loop below.
    Bytes data = {4};
    for (const Bytes& plane : {DesignPlane(2, 0, grid), DesignPlane(1, 1, boards), DesignPlane(0, 1, others),
                               DesignPlane(1, 2, landing)})
        data.insert(data.end(), plane.begin(), plane.end());
    // Includes the 64 foundation tiles, though the loop above skips them, since the grid sends
    // them.
    const auto total = static_cast<uint16_t>(components.size());
    if (count)
        *count = total;
    return HouseDesignPacket(3, true, house, revision, total, data);
}

// The same world comes out on every call, as nothing is random. Mobiles have serials below
// 0x40000000 and items have serials from there up. Container serials are set before the lists that
// name them, and that order has to be kept when something is added.
DemoWorld MakeDemoWorld()
{
    constexpr int32_t cx = fixtures::kDemoWorldCenterX, cy = fixtures::kDemoWorldCenterY;
    // Stands the mobile on the demo ground at its spot. Hue and flags keep the defaults of
    // MobileState; the player's hue is set afterwards.
    auto at = [](int32_t x, int32_t y, uint32_t serial, uint16_t body, uint8_t direction, uint8_t notoriety) {
        MobileState m;
        m.serial = serial;
        m.body = body;
        m.x = static_cast<uint16_t>(x);
        m.y = static_cast<uint16_t>(y);
        m.z = GroundZ(x, y);
        m.direction = direction;
        m.notoriety = notoriety;
        return m;
    };
    DemoWorld w;
    w.player = at(cx, cy, 0x00000100, fixtures::kDemoHumanBody, 2, 1);
    w.player.hue = 0x83EA;
    // Set first because the equipment list wears it on layer 21 and each backpack item names it as
    // its container.
    w.backpack = 0x40000100;
    // A shirt, a helm, long pants over boots, a robe that leaves the pants showing, a necklace.
    w.playerEquipment = {{0x40000101, static_cast<uint16_t>(fixtures::kDemoTunicItem), 5, 0x0455},
                         {0x40000102, static_cast<uint16_t>(fixtures::kDemoHatItem), 6, 0},
                         {0x40000103, static_cast<uint16_t>(fixtures::kDemoPantsItem), 4, 0},
                         {0x40000104, static_cast<uint16_t>(fixtures::kDemoBootsItem), 3, 0},
                         {0x40000105, static_cast<uint16_t>(fixtures::kDemoRobeItem), 22, 0x0021},
                         {0x40000106, static_cast<uint16_t>(fixtures::kDemoNecklaceItem), 10, 0},
                         {w.backpack, 0x0E75, 21, 0},
                         {0x40000107, static_cast<uint16_t>(fixtures::kDemoWeaponItem), 1, 0}};
    // The backpack: a bag, coins and clothes (a folded shirt).
    w.backpackContents = {{0x40000110, static_cast<uint16_t>(fixtures::kDemoBagItem), 1, 60, 80, w.backpack, 0},
                          {0x40000111, 0x0EED, 120, 100, 90, w.backpack, 0},
                          {0x40000112, static_cast<uint16_t>(fixtures::kDemoFoldedShirtItem), 1, 130, 110, w.backpack,
                           0x0455},
                          {0x40000113, static_cast<uint16_t>(fixtures::kDemoSpellbookItem), 1, 30, 120, w.backpack, 0}};
    // The spellbook: the first two circles whole, the third's first four spells and spell 64.
    w.spellbook = 0x40000113;
    // Spell n is bit (n - 1) % 8 of byte (n - 1) / 8. Spells 17 to 20 are the low four bits of the
    // third byte (0x0F), and spell 64 is the top bit of the eighth (0x80).
    w.spellBits = {0xFF, 0xFF, 0x0F, 0, 0, 0, 0, 0x80};
    // Items on the road and the grass beside it.
    w.items.push_back(WorldItemPacket(0x40000200, 0x0EED, 250, cx + 1, cy + 1, GroundZ(cx + 1, cy + 1)));
    w.items.push_back(WorldItemPacket(0x40000201, 0x0A0F, 1, cx - 1, cy + 2, GroundZ(cx - 1, cy + 2)));
    w.items.push_back(WorldItemPacket(0x40000202, 0x1BFB, 1, cx + 3, cy + 2, GroundZ(cx + 3, cy + 2), 0x0021));
    // The house designer's foundation south of the spot ("design" and "place" on the demo shard).
    w.foundation = 0x40000600;
    // A graphic of 0x4000 or more stands for a multi: its id is added to 0x4000, here and for the
    // houses below.
    w.items.push_back(WorldItemPacket(w.foundation, static_cast<uint16_t>(0x4000 + fixtures::kDemoFoundationMulti), 1,
                                      fixtures::kDemoFoundationX, fixtures::kDemoFoundationY,
                                      fixtures::kDemoFoundationZ));
    w.chest = 0x40000210;
    w.items.push_back(WorldItemPacket(w.chest, 0x0E75, 1, cx + 2, cy - 1, GroundZ(cx + 2, cy - 1)));
    w.chart = 0x40000261;
    w.items.push_back(WorldItemPacket(w.chart, 0x14EB, 1, cx - 4, cy + 1, GroundZ(cx - 4, cy + 1)));
    // The chart shows the north-west of the world, the demo spot near its top-left corner.
    w.chartArea[0] = 0;
    w.chartArea[1] = 0;
    w.chartArea[2] = 2560;
    w.chartArea[3] = 2048;
    // The round table stands in the open east of the road: south of the road the roof of the house
    // there hides the ground behind it.
    w.mahjongTable = 0x40000280;
    w.items.push_back(WorldItemPacket(w.mahjongTable, 0x0002, 1, cx + 4, cy - 1, GroundZ(cx + 4, cy - 1)));
    // The demo houses stand where the demo land is levelled for them (multi items).
    uint32_t houseSerial = 0x40000500;
    // Keeps the order of DemoHouses, so the first house becomes the target of the pointer that
    // DemoWorldPackets sends.
    for (const fixtures::DemoHouse& house : fixtures::DemoHouses())
        w.pointerTargets.emplace_back(static_cast<uint16_t>(house.x), static_cast<uint16_t>(house.y));
    // Serials count up from 0x40000500, and the foundation has 0x40000600, so there is room for
    // 256 houses before the two would meet.
    for (const fixtures::DemoHouse& house : fixtures::DemoHouses())
        w.items.push_back(WorldItemPacket(houseSerial++, static_cast<uint16_t>(0x4000 + house.multiId), 1,
                                          static_cast<uint16_t>(house.x), static_cast<uint16_t>(house.y),
                                          static_cast<int8_t>(house.z)));
    // A writable book kept whole, and a read-only book whose pages are asked for a spread at a time.
    DemoWorld::Book diary{0x40000240, true, true, "Traveller's diary", "Tester", 8, {}};
    // Only three of the book's 8 pages have text; the others have no entry in the map.
    diary.pages = {{1, {"Day one.", "Arrived in Brightwater", "by the old road."}},
                   {2, {"The inn is warm and", "the ale is thin."}},
                   {3, {"Met Mira the weaver."}}};
    DemoWorld::Book guide{0x40000241, false, false, "A guide to Velmora", "The Guild of Scribes", 5, {}};
    for (uint16_t page = 1; page <= 5; ++page)
        guide.pages[page] = {"Chapter " + std::to_string(page), "of the guide,", "kept on the shelf."};
    // The list holds copies, so later changes to diary or guide would not reach the world. Below
    // only their serials are read.
    w.books = {diary, guide};
    w.items.push_back(WorldItemPacket(diary.serial, static_cast<uint16_t>(fixtures::kDemoBookItem), 1, cx - 2,
                                      cy - 1, GroundZ(cx - 2, cy - 1)));
    w.items.push_back(WorldItemPacket(guide.serial, static_cast<uint16_t>(fixtures::kDemoBookItem), 1, cx - 2,
                                      cy + 1, GroundZ(cx - 2, cy + 1), 0x0021));
    w.dyeTub = 0x40000270;
    w.items.push_back(WorldItemPacket(w.dyeTub, static_cast<uint16_t>(fixtures::kDemoDyeTubItem), 1, cx - 2, cy,
                                      GroundZ(cx - 2, cy)));
    // The town board: two threads with replies, one message of 85 lines.
    w.board = 0x40000250;
    w.boardName = "Brightwater notices";
    std::vector<std::string> longLines;
    for (int32_t i = 1; i <= 85; ++i)
        longLines.push_back("Item " + std::to_string(i) + " of the market list.");
    // The second field is the parent: 0x40000252 answers 0x40000251, and 0x40000254 answers
    // 0x40000253. The two with parent 0 start the threads.
    w.boardMessages = {
        {0x40000251, 0, "Mira", "Wolves on the north road", "Day 3", {"Travel in pairs.", "They come at dusk."}},
        {0x40000252, 0x40000251, "Tester", "Re: Wolves on the north road", "Day 3", {"Seen two near the mill."}},
        {0x40000253, 0, "The market warden", "Market day", "Day 4", longLines},
        {0x40000254, 0x40000253, "Mira", "Re: Market day", "Day 4", {"Cloth at half price!"}},
    };
    w.items.push_back(WorldItemPacket(w.board, 0x1E5E, 1, cx - 1, cy + 4, GroundZ(cx - 1, cy + 4)));
    w.chestContents = {{0x40000211, 0x0EED, 40, 44, 65, w.chest, 0},
                       {0x40000212, 0x0F3F, 12, 70, 80, w.chest, 0},
                       {0x40000213, 0x1BFB, 1, 90, 70, w.chest, 0x0044}};
    // The order matters: the names, the vendor and mobileEquipment below refer to these mobiles by
    // their index.
    w.mobiles = {at(cx + 3, cy - 2, 0x00000300, fixtures::kDemoHumanBody, 4, 1),
                 at(cx - 3, cy + 3, 0x00000301, fixtures::kDemoAnimalBody, 6, 3),
                 at(cx + 5, cy - 3, 0x00000302, fixtures::kDemoMonsterBody, 0, 6),
                 at(cx - 2, cy - 2, 0x00000303, fixtures::kDemoMonsterBody, 2, 3)};
    w.names = {{w.player.serial, "Tester"},
               {w.mobiles[0].serial, "Mira the weaver"},
               {w.mobiles[1].serial, "a horse"},
               {w.mobiles[2].serial, "an ogre"},
               {w.mobiles[3].serial, "a training dummy"}};
    // A signpost by the road; its double click shows the wooden sign.
    w.signpost = 0x40000260;
    w.items.push_back(WorldItemPacket(w.signpost, static_cast<uint16_t>(fixtures::kDemoSignpostItem), 1, cx - 3,
                                      cy - 1, GroundZ(cx - 3, cy - 1)));
    w.signText = "Brightwater. The Old Inn lies east, past the well; mind the ogre.";
    // Talk, a training that is not offered (disabled), buying in gold (coloured), and selling,
    // kept behind the "more" button (secondary).
    w.popupEntries = {{1, fixtures::kDemoPopupTalk, 0, 0},
                      {2, fixtures::kDemoPopupTrain, 0x01, 0},
                      {3, fixtures::kDemoPopupBuy, 0x20, 0x7E60},
                      {4, fixtures::kDemoPopupSell, 0x02, 0}};
    // The weaver sells cloth by the bolt (restocked) and one old book; she wears her stock.
    w.vendor = w.mobiles[0].serial;
    w.restocked = 0x40000310;
    w.oneOff = 0x40000311;
    w.restockedGoods = {{0x40000312, static_cast<uint16_t>(fixtures::kDemoFoldedShirtItem), 20, 10, 1, w.restocked, 0x0455},
                        {0x40000313, static_cast<uint16_t>(fixtures::kDemoBagItem), 5, 20, 1, w.restocked, 0}};
    w.oneOffGoods = {{0x40000314, 0x1BFB, 1, 10, 1, w.oneOff, 0x0044}};
    // Keyed by the serials of the goods above, one entry for each of the three; goods added there
    // need a price here.
    w.prices = {{0x40000312, {12, "a folded shirt"}}, {0x40000313, {30, "a bag"}}, {0x40000314, {150, "an old book"}}};
    w.tradeOwn = 0x40000320;
    w.tradePartner = 0x40000321;
    // One list per mobile, in the order of w.mobiles. The empty ones have to stay, because
    // DemoWorldPackets reads both vectors with the same index.
    w.mobileEquipment = {{{0x40000301, static_cast<uint16_t>(fixtures::kDemoTunicItem), 5, 0x0021},
                          {0x40000302, static_cast<uint16_t>(fixtures::kDemoHatItem), 6, 0}},
                         {},
                         {},
                         {}};
    return w;
}

// The order follows what each packet refers to: the player first, then the ground items, the
// contents of the chest among them, the mobiles, and what the vendor wears. The backpack's
// contents, the goods and the prices are not part of this sequence.
std::vector<Bytes> DemoWorldPackets(const DemoWorld& world)
{
    const MobileState& p = world.player;
    std::vector<Bytes> packets = {LoginConfirmPacket(p.serial, p.body, p.x, p.y, p.z, p.direction),
                                  LightLevelPacket(0), PlayerUpdatePacket(p),
                                  MobileIncomingPacket(p, world.playerEquipment)};
    for (const Bytes& item : world.items)
        packets.push_back(item);
    // Has to follow the items, since the chest itself is one of them and should be known before it
    // is filled.
    packets.push_back(ContainerContentsPacket(world.chestContents));
    for (size_t i = 0; i < world.mobiles.size(); ++i)
        packets.push_back(MobileIncomingPacket(world.mobiles[i], world.mobileEquipment[i]));
    // The vendor's buy containers, worn on the layers of her stock.
    if (world.vendor != 0) {
        // Sent after the mobiles, so the vendor exists when her containers are put on her. The
        // restocked goods go on layer 0x1A and the single ones on 0x1B.
        packets.push_back(EquipItemPacket(world.restocked, static_cast<uint16_t>(fixtures::kDemoVendorStock), 0x1A,
                                          world.vendor));
        packets.push_back(EquipItemPacket(world.oneOff, static_cast<uint16_t>(fixtures::kDemoVendorStock), 0x1B,
                                          world.vendor));
    }
    packets.push_back(LoginCompletePacket());
    // The pointer is set to the first demo house only, and the test keeps index 0 valid when there
    // are no houses.
    if (!world.pointerTargets.empty())
        packets.push_back(QuestPointerPacket(1, world.pointerTargets[0].first, world.pointerTargets[0].second));
    return packets;
}

} // namespace peer
