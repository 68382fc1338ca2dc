/*
 * Feeds a music track with PCM decoded straight from a file mapping. Open acquires the descriptor,
 * the mapping and then the decoder, and the destructor gives them back with the decoder first. The
 * sample rate is stored last, so a value of 0 or more tells Read and Rewind that Open went
 * through.
 */
#include "media/Mp3StreamReader.h"

#include "core/FileManager.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

uint32_t Id3v2TagSize(const uint8_t* data, size_t size)
{
    // "ID3", two version bytes (neither 0xFF), flags, then a 28-bit size in four 7-bit bytes.
    if (size < 10 || data[0] != 'I' || data[1] != 'D' || data[2] != '3' || data[3] == 0xFF || data[4] == 0xFF) {
        return 0;
    }
    uint32_t body = 0;
    for (int i = 6; i < 10; ++i) {
        if (data[i] & 0x80) {
            return 0;
        }
        // Seven bits per byte, high byte first: 00 00 02 01 gives 2 * 128 + 1 = 257, so the total
        // is 267, or 277 with a footer.
        body = (body << 7) | data[i];
    }
    uint64_t total = 10 + uint64_t{body} + ((data[5] & 0x10) ? 10 : 0);
    return total <= size ? static_cast<uint32_t>(total) : 0;
}

MappedFileReader::~MappedFileReader()
{
    if (m_view != nullptr) {
        // The decoder reads the mapped bytes in place, so it must let go before they are unmapped.
        m_decoder.Release();
        munmap(const_cast<uint8_t*>(m_view), m_mappedBytes);
    }
    if (m_fd >= 0) {
        close(m_fd);
    }
}

bool MappedFileReader::Open(const char* path)
{
    // A failure after the descriptor is opened leaves it set for the destructor to close, so this
    // object then refuses another Open.
    if (path == nullptr || m_fd >= 0) {
        return false;
    }
    std::string resolved = ResolveFilePath(path);
    m_fd = open(resolved.c_str(), O_RDONLY | O_CLOEXEC);
    if (m_fd < 0) {
        return false;
    }
    struct stat st {};
    // The decoder counts in 32 bits: larger files are refused rather than cut short.
    if (fstat(m_fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size <= 0 || st.st_size > 0xFFFFFFFFLL) {
        return false;
    }
    m_mappedBytes = static_cast<size_t>(st.st_size);
    void* view = mmap(nullptr, m_mappedBytes, PROT_READ, MAP_PRIVATE, m_fd, 0);
    if (view == MAP_FAILED) {
        return false;
    }
    m_view = static_cast<const uint8_t*>(view);
    madvise(view, m_mappedBytes, MADV_SEQUENTIAL);

    // A tag block may hold 0xFF bytes of its own: step over it by its size first.
    uint32_t skip = Id3v2TagSize(m_view, m_mappedBytes);
    // Without a tag the scan starts at byte 0; with no 0xFF at all it stops at the file's end,
    // leaving a data size of 0.
    while (skip < m_mappedBytes && m_view[skip] != 0xFF) {
        ++skip;
    }
    m_skip = skip;
    m_dataSize = static_cast<uint32_t>(m_mappedBytes - skip);
    if (m_decoder.Open(m_view + skip, m_dataSize) != 0) {
        return false;
    }
    m_sampleRate = m_decoder.SampleRate();
    return true;
}

int32_t MappedFileReader::Read(void* buffer, int32_t bytes)
{
    if (m_view == nullptr || !m_decoder.IsOpen() || m_sampleRate < 0) {
        return 0;
    }
    return m_decoder.Read(buffer, bytes);
}

void MappedFileReader::Rewind()
{
    if (m_sampleRate >= 0) {
        m_decoder.Rewind();
    }
}

void MappedFileReader::SetOption(int32_t option, uint8_t value)
{
    if (option == kOptionLoop) {
        m_loop = value;
    }
}
