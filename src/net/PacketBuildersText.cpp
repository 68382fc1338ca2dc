// Builders of the packets that carry text: commands, prompts, books, boards, help and shops.
#include "net/PacketBuilders.h"

#include "core/Utf16.h"

#include <algorithm>

namespace {

// A counted text's u8 length includes the NUL, so the text itself holds at most 254 bytes.
constexpr size_t kCountedTextMax = 254;
// Limit in UTF-8 bytes, not characters, so a line of non-Latin text holds fewer characters than a
// line of ASCII.
constexpr size_t kBookLineMax = 239;

// Writes the length byte, the UTF-8 bytes and a NUL: "abc" becomes 4, the three letters and 0. The
// cap of 254 keeps size + 1 within the one-byte length.
void WriteCountedUtf8(PacketWriter& w, std::u16string_view text)
{
    std::string bytes = Utf16ToUtf8(text, kCountedTextMax);
    w.U8(static_cast<uint8_t>(bytes.size() + 1)).ZText(bytes);
}

// A z-text preceded by its u16 length with the NUL.
void WriteSizedZText(PacketWriter& w, std::string_view text)
{
    w.U16(static_cast<uint16_t>(text.size() + 1)).ZText(text);
}

} // namespace

Packet BuildTextCommand(uint8_t type, std::string_view text)
{
    return PacketWriter(PacketId::TextCommand).U8(type).ZText(text).Finish();
}

// Puts two NUL-ended or counted strings and two counted UTF-16 texts into one text command, each
// field starting where the one before it ends.
Packet BuildGmQueueCommand(std::string_view command, std::string_view name, std::u16string_view first,
                           std::u16string_view second)
{
    PacketWriter w(PacketId::TextCommand);
    // This constant stands where BuildTextCommand puts its type.
    w.U8(0xF7).ZText(command);
    // Cut to what the 16-bit length can express. Unlike the texts below, the name has no NUL and
    // its length counts just its bytes.
    name = name.substr(0, std::min<size_t>(name.size(), 0xFFFF));
    w.U16(static_cast<uint16_t>(name.size())).Bytes(name.data(), name.size());
    for (std::u16string_view text : {first, second}) {
        // A text ends at its first NUL, as the server reads it.
        text = text.substr(0, std::min(text.find(u'\0'), size_t{0x7FFE}));
        // The length is in bytes and includes the terminator: "ab" gives 6. The cap of 0x7FFE
        // units makes at most 0xFFFE; one unit more would wrap the length to 0. The units go low
        // byte first, unlike the chat and party texts.
        w.U16(static_cast<uint16_t>(2 * text.size() + 2)).Utf16LowByteFirst(text).U16(0);
    }
    return w.Finish();
}

// Moves the pin from the caller's coordinates to an origin at (24, 31): the point (30, 40) is sent
// as (6, 9). A coordinate below the origin wraps to a large 16-bit value, so 20 for x becomes
// 0xFFFC.
Packet BuildCoursePinCommand(uint32_t serial, uint8_t command, uint8_t pin, int32_t x, int32_t y)
{
    return PacketWriter(PacketId::CourseMap)
        .U32(serial)
        .U8(command)
        .U8(pin)
        .U16(static_cast<uint16_t>(x - 24))
        .U16(static_cast<uint16_t>(y - 31))
        .Finish();
}

Packet BuildBookPageRequest(uint32_t book, uint16_t page)
{
    // Asks for one page. The 0xFFFF stands where BuildBookPageText writes its line count, which
    // tells a request from page contents under the same id.
    return PacketWriter(PacketId::BookPages).U32(book).U16(1).U16(page).U16(0xFFFF).Finish();
}

// lines must point to at least count strings. A null pointer gives a packet without any fields,
// and a negative count is taken as zero lines.
Packet BuildBookPageText(uint32_t book, uint16_t page, const std::u16string* lines, int32_t count)
{
    PacketWriter w(PacketId::BookPages);
    if (lines == nullptr)
        return w.Finish();
    count = std::max<int32_t>(count, 0);
    w.U32(book).U16(1).U16(page).U16(static_cast<uint16_t>(count));
    for (int32_t i = 0; i < count; ++i)
        w.ZText(Utf16ToUtf8(lines[i], kBookLineMax));
    return w.Finish();
}

Packet BuildBookHeader(uint32_t book, std::string_view title, std::string_view author)
{
    return PacketWriter(PacketId::BookHeader)
        .U32(book)
        .U8(0)
        .U8(0)
        .U16(0)
        .FixedText(title, 60)
        .FixedText(author, 30)
        .Finish();
}

// Same fields as BuildBookHeader, but title and author carry their own lengths instead of being
// fitted into 60 and 30 bytes.
Packet BuildBookHeaderEx(uint32_t book, std::string_view title, std::string_view author)
{
    PacketWriter w(PacketId::BookHeaderVar);
    w.U32(book).U8(0).U8(0).U16(0);
    WriteSizedZText(w, title);
    WriteSizedZText(w, author);
    return w.Finish();
}

Packet BuildBoardRequest(uint8_t command, uint32_t board, uint32_t message)
{
    return PacketWriter(PacketId::BulletinBoard).U8(command).U32(board).U32(message).Finish();
}

Packet BuildBoardPost(uint8_t command, uint32_t board, uint32_t answered, std::u16string_view subject,
                      std::span<const std::u16string> lines)
{
    PacketWriter w(PacketId::BulletinBoard);
    w.U8(command).U32(board).U32(answered);
    // An empty subject is a bare zero length with no NUL. WriteCountedUtf8 would write 1 and a NUL
    // instead, as it does for an empty line below.
    if (subject.empty())
        w.U8(0);
    else
        WriteCountedUtf8(w, subject);
    // The line count is one byte, so lines after the 255th are left out.
    const size_t count = std::min<size_t>(lines.size(), 255);
    w.U8(static_cast<uint8_t>(count));
    for (size_t i = 0; i < count; ++i)
        WriteCountedUtf8(w, lines[i]);
    return w.Finish();
}

Packet BuildPromptReply(uint32_t a, uint32_t b, uint32_t c, std::string_view text)
{
    return PacketWriter(PacketId::TextPrompt).U32(a).U32(b).U32(c).ZText(text).Finish();
}

// The text fills a fixed 256-byte field, padded or cut, so the packet's size doesn't depend on it.
Packet BuildHelpRequest(uint8_t type, std::string_view text)
{
    return PacketWriter(PacketId::HelpRequest).U8(type).FixedText(text, 256).Finish();
}

Packet BuildTextEntryReply(uint32_t serial, uint16_t id, uint8_t flag, std::string_view text)
{
    PacketWriter w(PacketId::TextEntryReply);
    w.U32(serial).U16(id).U8(flag);
    WriteSizedZText(w, text);
    return w.Finish();
}

// The text has neither a count nor a terminator, so its end is the end of the packet.
Packet BuildUnicodePromptReply(uint32_t a, uint32_t b, uint32_t c, std::string_view language,
                               std::u16string_view text)
{
    return PacketWriter(PacketId::UnicodePrompt)
        .U32(a)
        .U32(b)
        .U32(c)
        .FixedText(language, 4)
        .Utf16LowByteFirst(text)
        .Finish();
}

// No line count is written: each line takes seven bytes, and the number follows from the packet's
// length. With no lines only vendor and flag remain.
Packet BuildBuyReply(uint32_t vendor, uint8_t flag, std::span<const BuyReplyLine> lines)
{
    PacketWriter w(PacketId::ShopDone);
    w.U32(vendor).U8(flag);
    for (const BuyReplyLine& line : lines)
        w.U8(line.layer).U32(line.serial).U16(line.amount);
    return w.Finish();
}

// Unlike the buy reply, this one states its line count. Each line takes six bytes, so three lines
// make a body of 4 + 2 + 18 = 24.
Packet BuildSellReply(uint32_t vendor, std::span<const SellReplyLine> lines)
{
    PacketWriter w(PacketId::SellReply);
    w.U32(vendor).U16(static_cast<uint16_t>(lines.size()));
    for (const SellReplyLine& line : lines)
        w.U32(line.serial).U16(line.amount);
    return w.Finish();
}
