// A reader of IFF files held whole in memory: nested FORM and CHUNK blocks, each opened by a
// 4-character tag and a big-endian 32-bit length.
//
// The reader keeps a stack of open blocks and a cursor. Every failed check forms a diagnostic
// text (kept as LastDiagnostic(), shown nowhere) and makes the operation return false or 0; the
// reader goes on and the loaders above decide what to skip.
//
// The reader knows the size of the file and never reads outside it, whatever the lengths in the
// file say: a block that claims to run past the end of the file ends at the end of the file,
// reads past it give 0 and strings are cut to their destination.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// A tag as a number: the big-endian value of its four characters.
constexpr uint32_t IffTag(const char (&text)[5])
{
    return (static_cast<uint32_t>(static_cast<uint8_t>(text[0])) << 24) |
           (static_cast<uint32_t>(static_cast<uint8_t>(text[1])) << 16) |
           (static_cast<uint32_t>(static_cast<uint8_t>(text[2])) << 8) |
           static_cast<uint32_t>(static_cast<uint8_t>(text[3]));
}

struct IffStackEntry {
    size_t start = 0;   // offset of the block's first byte (its "FORM" or tag)
    int32_t length = 0; // length from the block header
    char tag[5] = {};   // the form type of a FORM, the tag of a CHUNK
};

class IffReader {
public:
    // The bytes are not owned and must outlive the reader.
    IffReader(const uint8_t* buffer, size_t size);

    // The file name shown in diagnostics.
    void SetName(const char* name);

    // The next byte to read.
    const uint8_t* GetCursor() const { return m_buffer + m_cursor; }
    // Bytes from the cursor to the end of the file.
    size_t GetBytesToEndOfFile() const { return m_size - m_cursor; }
    // The tag at the cursor; 0 when fewer than 4 bytes are left in the file.
    uint32_t PeekTag() const;
    // "FORM" at the cursor and, unless type is 0, the form type equal to type.
    bool IsForm(uint32_t type) const;
    // A non-zero tag equal to the 4 bytes at the cursor.
    bool IsChunk(uint32_t tag) const;

    bool EnterForm(uint32_t type);
    bool EnterChunk(uint32_t tag);
    // With check set, data left unread in the chunk gives the diagnostic "extra data in CHUNK".
    bool ExitChunk(uint32_t tag, bool check);
    bool ExitForm(uint32_t type);
    // Enters and leaves the block at the cursor, whatever it is. False when there is none.
    bool SkipBlock();

    bool AtEndOfBlock() const;
    // Bytes from the cursor to the end of the innermost block; 0 at depth 0 or past the end.
    uint32_t GetBytesLeft();
    int32_t ReadInt32(bool bigEndian);
    // Copies bytes up to the first NUL (at most size - 1 of them, always terminated) and moves
    // past the NUL. False when no NUL is left in the file or the string was cut.
    bool ReadString(char* destination, size_t size);

    // tests only: lets a test read what the program keeps.
    int32_t GetDepth() const { return static_cast<int32_t>(m_stack.size()); }
    // tests only: lets a test read what the program keeps.
    int32_t GetLastFormLength() const { return m_lastFormLength; }
    int32_t GetLastChunkLength() const { return m_lastChunkLength; }
    const std::string& LastDiagnostic() const { return m_diagnostic; }

    // Forms the diagnostic text with the path of open blocks and the tag at the cursor.
    void ReportIffError(const std::string& text, bool isError);

private:
    size_t BlockEnd(const IffStackEntry& entry, bool withPad) const;
    int32_t LengthAt(size_t offset) const;
    bool Push(uint32_t headerBytes);

    const uint8_t* m_buffer;
    size_t m_size;
    size_t m_cursor = 0;
    std::string m_name;
    int32_t m_lastFormLength = 0;
    int32_t m_lastChunkLength = 0;
    std::vector<IffStackEntry> m_stack;
    std::string m_diagnostic;
};
