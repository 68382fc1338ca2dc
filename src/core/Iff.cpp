/*
 * Walks nested blocks with one cursor and a stack of the blocks entered. The enter methods check
 * the header at the cursor, push an entry and move to the contents; the exit methods pop it and
 * place the cursor from the entry's start and length, so it does not matter how much was read in
 * between. The cursor never passes the end of the buffer, which every size subtraction here relies
 * on. Failures go through ReportIffError, which keeps only the latest text.
 */
#include "core/Iff.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

constexpr uint32_t kForm = IffTag("FORM");

std::string TagText(uint32_t tag)
{
    std::string text(4, ' ');
    for (int i = 0; i < 4; ++i)
        text[i] = static_cast<char>((tag >> (24 - 8 * i)) & 0xFF);
    return text;
}

std::string Quoted(const char* prefix, uint32_t tag, bool withTag)
{
    if (!withTag)
        return prefix;
    return std::string(prefix) + " '" + TagText(tag) + "'";
}

} // namespace

IffReader::IffReader(const uint8_t* buffer, size_t size) : m_buffer(buffer), m_size(buffer ? size : 0)
{
    // The files read nest three or four blocks deep.
    m_stack.reserve(8);
}

void IffReader::SetName(const char* name) { m_name = name != nullptr ? name : ""; }

int32_t IffReader::LengthAt(size_t offset) const
{
    // Too few bytes give 0, which callers cannot tell from a stored 0.
    if (offset + 4 > m_size)
        return 0;
    const uint8_t* p = m_buffer + offset;
    return static_cast<int32_t>((uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3]);
}

uint32_t IffReader::PeekTag() const
{
    // Cannot wrap: each move of the cursor is clamped to m_size or checked against it first.
    if (m_size - m_cursor < 4)
        return 0;
    return static_cast<uint32_t>(LengthAt(m_cursor));
}

bool IffReader::IsForm(uint32_t type) const
{
    // A FORM header takes 12 bytes: the tag, the length and, at offset 8, the form type.
    if (m_size - m_cursor < 12 || PeekTag() != kForm)
        return false;
    return type == 0 || static_cast<uint32_t>(LengthAt(m_cursor + 8)) == type;
}

bool IffReader::IsChunk(uint32_t tag) const { return tag != 0 && PeekTag() == tag; }

size_t IffReader::BlockEnd(const IffStackEntry& entry, bool withPad) const
{
    // The length does not count the 8 header bytes. A chunk at offset 12 with length 5 ends at 25,
    // or at 26 with the pad byte that follows odd lengths.
    size_t end = entry.start + 8 + static_cast<size_t>(entry.length);
    if (withPad && (entry.length & 1) != 0)
        ++end;
    return std::min(end, m_size);
}

// Opens the block at the cursor, whose tag the caller has checked. headerBytes is 12 for a FORM
// and 8 for a chunk; on refusal neither the stack nor the cursor has changed.
bool IffReader::Push(uint32_t headerBytes)
{
    IffStackEntry entry;
    entry.start = m_cursor;
    entry.length = LengthAt(m_cursor + 4);
    // A negative length, or a FORM too short for its own type, would end before its contents.
    if (entry.length < static_cast<int32_t>(headerBytes - 8))
        return false;
    uint32_t tag = static_cast<uint32_t>(LengthAt(m_cursor + (headerBytes == 12 ? 8 : 0)));
    std::memcpy(entry.tag, TagText(tag).data(), 4);
    m_stack.push_back(entry);
    m_cursor = std::min(m_cursor + headerBytes, m_size);
    return true;
}

bool IffReader::EnterForm(uint32_t type)
{
    if (!IsForm(type) || !Push(12)) {
        ReportIffError(Quoted("Cannot enter FORM", type, true), true);
        return false;
    }
    m_lastFormLength = m_stack.back().length;
    return true;
}

bool IffReader::EnterChunk(uint32_t tag)
{
    if (tag == 0 || m_size - m_cursor < 8 || PeekTag() != tag || !Push(8)) {
        ReportIffError(Quoted("Cannot enter CHUNK", tag, true), true);
        return false;
    }
    m_lastChunkLength = m_stack.back().length;
    return true;
}

bool IffReader::ExitChunk(uint32_t tag, bool check)
{
    if (m_stack.empty()) {
        ReportIffError(Quoted("depth <= 0. Cannot exit CHUNK", tag, tag != 0), true);
        return false;
    }
    if (check && !AtEndOfBlock())
        ReportIffError("extra data in CHUNK", true);
    // Absolute, so unread data is skipped and a read past the block is taken back. The tag
    // argument serves only the diagnostic and is not compared with the open block.
    m_cursor = BlockEnd(m_stack.back(), true);
    m_stack.pop_back();
    return true;
}

bool IffReader::ExitForm(uint32_t type)
{
    if (m_stack.empty()) {
        ReportIffError(Quoted("depth <= 0. Cannot exit FORM", type, type != 0), true);
        return false;
    }
    m_cursor = BlockEnd(m_stack.back(), false);
    m_stack.pop_back();
    return true;
}

bool IffReader::SkipBlock()
{
    // FORM must be tried first: its tag is non-zero too, so it would otherwise be entered as a
    // plain chunk and left with a pad byte.
    if (IsForm(0))
        return EnterForm(0) && ExitForm(0);
    uint32_t tag = PeekTag();
    return tag != 0 && EnterChunk(tag) && ExitChunk(tag, false);
}

bool IffReader::AtEndOfBlock() const
{
    // True only exactly at the end; past it this is false, while GetBytesLeft gives 0 in both
    // cases.
    return !m_stack.empty() && m_cursor == BlockEnd(m_stack.back(), false);
}

uint32_t IffReader::GetBytesLeft()
{
    if (m_stack.empty()) {
        ReportIffError("depth <= 0", true);
        return 0;
    }
    size_t end = BlockEnd(m_stack.back(), false);
    return m_cursor < end ? static_cast<uint32_t>(end - m_cursor) : 0;
}

int32_t IffReader::ReadInt32(bool bigEndian)
{
    if (m_stack.empty()) {
        ReportIffError("depth <= 0", true);
        ReportIffError("At end of CHUNK. Not enough data ?", true);
    } else if (GetBytesLeft() < 4) {
        ReportIffError("At end of CHUNK. Not enough data ?", true);
    }
    // The end of the block above only leaves a diagnostic; the end of the file decides whether a
    // value is read. Moving to the end lets loops over the remaining bytes finish.
    if (m_size - m_cursor < 4) {
        m_cursor = m_size;
        return 0;
    }
    const uint8_t* p = m_buffer + m_cursor;
    m_cursor += 4;
    uint32_t value = bigEndian ? (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3]
                               : (uint32_t(p[3]) << 24) | (uint32_t(p[2]) << 16) | (uint32_t(p[1]) << 8) | p[0];
    return static_cast<int32_t>(value);
}

bool IffReader::ReadString(char* destination, size_t size)
{
    const uint8_t* start = m_buffer + m_cursor;
    size_t available = m_size - m_cursor;
    const void* nul = available ? std::memchr(start, 0, available) : nullptr;
    size_t length = nul ? static_cast<size_t>(static_cast<const uint8_t*>(nul) - start) : available;
    size_t kept = size == 0 ? 0 : std::min(length, size - 1);
    if (size > 0) {
        std::memcpy(destination, start, kept);
        destination[kept] = 0;
    }
    // Moves past the whole string even when it was cut: "hello" into 4 bytes stores "hel", moves 6
    // bytes and returns false.
    m_cursor = nul ? m_cursor + length + 1 : m_size;
    if (nul == nullptr || kept < length) {
        ReportIffError("string runs past the end of the file or its destination", true);
        return false;
    }
    return true;
}

void IffReader::ReportIffError(const std::string& text, bool isError)
{
    // Gives, for example, "File:langcode.iff, Path:/DATA/LANG: Cannot enter FORM 'WIN3' Tag at
    // current position = 'CODE'.", with spaces for bytes past the end of the file.
    std::string message = "File:" + m_name + ", Path:";
    for (const IffStackEntry& entry : m_stack) {
        message += '/';
        message.append(entry.tag, 4);
    }
    message += ": " + text + " Tag at current position = '";
    for (size_t i = 0; i < 4; ++i)
        message += m_cursor + i < m_size ? static_cast<char>(m_buffer[m_cursor + i]) : ' ';
    message += "'.";
    m_diagnostic = std::move(message);
}
