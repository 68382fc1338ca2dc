// Builders of the packets that carry text: commands, prompts, books, boards, help and shops.
#include "net/PacketBuilders.h"

#include "core/Utf16.h"
#include "net/Packet.h"

#include <algorithm>
#include <cstring>

namespace {

// A counted text's u8 length includes the NUL, so the text itself holds at most 254 bytes.
constexpr size_t kCountedTextMax = 254;
constexpr size_t kBookLineMax = 239;

void WriteZText(uint8_t* buffer, const char* text)
{
    PacketWriteBytes(buffer, text, static_cast<int32_t>(std::strlen(text)) + 1);
}

void WriteCountedUtf8(uint8_t* buffer, std::u16string_view text)
{
    std::string bytes = Utf16ToUtf8(text, kCountedTextMax);
    PacketWriteByte(buffer, static_cast<uint8_t>(bytes.size() + 1));
    PacketWriteBytes(buffer, bytes.c_str(), static_cast<int32_t>(bytes.size()) + 1);
}


} // namespace


void BuildTextCommand(uint8_t* buffer, uint8_t type, const char* text, int32_t length)
{
    PacketBegin(buffer, 0x12);
    PacketWriteByte(buffer, type);
    PacketWriteBytes(buffer, text, std::max<int32_t>(length, 0));
    PacketWriteByte(buffer, 0);
}

void BuildCoursePinCommand(uint8_t* buffer, uint32_t serial, uint8_t command, uint8_t pin, int32_t x, int32_t y)
{
    PacketBegin(buffer, 0x56);
    PacketWriteLong(buffer, serial);
    PacketWriteByte(buffer, command);
    PacketWriteByte(buffer, pin);
    PacketWriteShort(buffer, static_cast<uint16_t>(x - 24));
    PacketWriteShort(buffer, static_cast<uint16_t>(y - 31));
}

void BuildBookPageRequest(uint8_t* buffer, uint32_t book, uint16_t page)
{
    PacketBegin(buffer, 0x66);
    PacketWriteLong(buffer, book);
    PacketWriteShort(buffer, 1);
    PacketWriteShort(buffer, page);
    PacketWriteShort(buffer, 0xFFFF);
}

void BuildBookPageText(uint8_t* buffer, uint32_t book, uint16_t page, const std::u16string* lines, int32_t count)
{
    PacketBegin(buffer, 0x66);
    if (lines == nullptr)
        return;
    count = std::max<int32_t>(count, 0);
    PacketWriteLong(buffer, book);
    PacketWriteShort(buffer, 1);
    PacketWriteShort(buffer, page);
    PacketWriteShort(buffer, static_cast<uint16_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        std::string line = Utf16ToUtf8(lines[i], kBookLineMax);
        PacketWriteBytes(buffer, line.c_str(), static_cast<int32_t>(line.size()) + 1);
    }
}

void BuildBookHeader(uint8_t* buffer, uint32_t book, const char* title60, const char* author30)
{
    PacketBegin(buffer, 0x93);
    PacketWriteLong(buffer, book);
    PacketWriteByte(buffer, 0);
    PacketWriteByte(buffer, 0);
    PacketWriteShort(buffer, 0);
    PacketWriteBytes(buffer, title60, 60);
    PacketWriteBytes(buffer, author30, 30);
}

void BuildBookHeaderEx(uint8_t* buffer, uint32_t book, const char* title, const char* author)
{
    PacketBegin(buffer, 0xD4);
    PacketWriteLong(buffer, book);
    PacketWriteByte(buffer, 0);
    PacketWriteByte(buffer, 0);
    PacketWriteShort(buffer, 0);
    for (const char* text : {title, author}) {
        PacketWriteShort(buffer, static_cast<uint16_t>(std::strlen(text) + 1));
        WriteZText(buffer, text);
    }
}

void BuildBoardRequest(uint8_t* buffer, uint8_t command, uint32_t board, uint32_t message)
{
    PacketBegin(buffer, 0x71);
    PacketWriteByte(buffer, command);
    PacketWriteLong(buffer, board);
    PacketWriteLong(buffer, message);
}

void BuildBoardPost(uint8_t* buffer, uint8_t command, uint32_t board, uint32_t answered,
                    std::u16string_view subject, std::span<const std::u16string> lines)
{
    PacketBegin(buffer, 0x71);
    PacketWriteByte(buffer, command);
    PacketWriteLong(buffer, board);
    PacketWriteLong(buffer, answered);
    if (subject.empty())
        PacketWriteByte(buffer, 0);
    else
        WriteCountedUtf8(buffer, subject);
    const size_t count = std::min<size_t>(lines.size(), 255);
    PacketWriteByte(buffer, static_cast<uint8_t>(count));
    for (size_t i = 0; i < count; ++i)
        WriteCountedUtf8(buffer, lines[i]);
}

void BuildPromptReply(uint8_t* buffer, uint32_t a, uint32_t b, uint32_t c, const char* text)
{
    PacketBegin(buffer, 0x9A);
    PacketWriteLong(buffer, a);
    PacketWriteLong(buffer, b);
    PacketWriteLong(buffer, c);
    WriteZText(buffer, text);
}

void BuildHelpRequest(uint8_t* buffer, uint8_t type, const char* text)
{
    char field[256] = {};
    std::memcpy(field, text, strnlen(text, sizeof(field)));
    PacketBegin(buffer, 0x9B);
    PacketWriteByte(buffer, type);
    PacketWriteBytes(buffer, field, sizeof(field));
}

void BuildTextEntryReply(uint8_t* buffer, uint32_t serial, uint16_t id, uint8_t flag, const char* text)
{
    PacketBegin(buffer, 0xAC);
    PacketWriteLong(buffer, serial);
    PacketWriteShort(buffer, id);
    PacketWriteByte(buffer, flag);
    PacketWriteShort(buffer, static_cast<uint16_t>(std::strlen(text) + 1));
    WriteZText(buffer, text);
}

void BuildUnicodePromptReply(uint8_t* buffer, uint32_t a, uint32_t b, uint32_t c, const char* language4,
                             std::u16string_view text)
{
    PacketBegin(buffer, 0xC2);
    PacketWriteLong(buffer, a);
    PacketWriteLong(buffer, b);
    PacketWriteLong(buffer, c);
    PacketWriteBytes(buffer, language4, 4);
    PacketWriteUnicode(buffer, text.data(), static_cast<int32_t>(text.size()));
}

void BuildBuyReply(uint8_t* buffer, uint32_t vendor, uint8_t flag, std::span<const BuyReplyLine> lines)
{
    PacketBegin(buffer, 0x3B);
    PacketWriteLong(buffer, vendor);
    PacketWriteByte(buffer, flag);
    for (const BuyReplyLine& line : lines) {
        PacketWriteByte(buffer, line.layer);
        PacketWriteLong(buffer, line.serial);
        PacketWriteShort(buffer, line.amount);
    }
}

void BuildSellReply(uint8_t* buffer, uint32_t vendor, std::span<const SellReplyLine> lines)
{
    PacketBegin(buffer, 0x9F);
    PacketWriteLong(buffer, vendor);
    PacketWriteShort(buffer, static_cast<uint16_t>(lines.size()));
    for (const SellReplyLine& line : lines) {
        PacketWriteLong(buffer, line.serial);
        PacketWriteShort(buffer, line.amount);
    }
}
