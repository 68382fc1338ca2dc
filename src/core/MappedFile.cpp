/*
 * Gives callers one pointer and one size for a whole file, whether its bytes are mapped or copied.
 * Opening by name resolves the path and passes the descriptor to the mapping step, which the
 * copying reader also uses for files above its limit. Each way in drops the former view before it
 * touches the file, so pointers from an earlier open end there. The view and size are set only
 * once a step has succeeded.
 */
#include "core/MappedFile.h"

#include "core/FileManager.h"
#include "core/Report.h"

#include "platform/Platform.h"
#include "platform/TouchedPages.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

void ShowFileError(const char* format, const std::string& path, int error)
{
    char text[1200];
    std::snprintf(text, sizeof text, format, path.c_str(), error);
    platform::GetBackend().ShowMessageBox(text, "File Error", platform::MessageBoxIcon::Error);
}

// Exhausted memory is not a file fault: the program cannot go on.
[[noreturn]] void OutOfMemoryStop(const char* file = __builtin_FILE(), unsigned line = __builtin_LINE(),
                                    const char* function = __builtin_FUNCTION())
{
    ReportBrokenAssumption(file, line, function);
}

} // namespace

MappedFile::MappedFile(const char* name)
{
    if (name == nullptr)
        ReportBrokenAssumption();
    m_name = name;
}

MappedFile::~MappedFile() { Close(); }

const uint8_t* MappedFile::OpenMappedFile(bool showErrors)
{
    if (m_name.empty())
        return nullptr;
    Close();
    std::string path = ResolveFilePath(m_name);

    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        int error = errno;
        if (error == ENOMEM)
            OutOfMemoryStop();
        if (showErrors)
            ShowFileError("Failed to open file %s: Error %d.", path, error);
        return nullptr;
    }
    return MapOpenedFile(fd, path, showErrors);
}

const uint8_t* MappedFile::MapOpenedFile(int fd, const std::string& path, bool showErrors)
{
    Close();
    struct stat st {};
    if (fstat(fd, &st) != 0 || st.st_size <= 0 || !S_ISREG(st.st_mode)) {
        int error = st.st_size <= 0 ? EINVAL : errno;
        close(fd);
        if (showErrors)
            ShowFileError("Failed to create mapping for file %s: Error %d.", path, error);
        return nullptr;
    }
    size_t bytes = static_cast<size_t>(st.st_size);
    void* view = mmap(nullptr, bytes, PROT_READ, MAP_PRIVATE, fd, 0);
    // Saved before close, which may overwrite errno; the mapping itself outlives the descriptor.
    int error = errno;
    close(fd);
    if (view == MAP_FAILED) {
        if (error == ENOMEM)
            OutOfMemoryStop();
        if (showErrors)
            ShowFileError("Failed to create mapping for file %s: Error %d.", path, error);
        return nullptr;
    }
    // Tells the kernel to expect scattered reads, so it does little read-ahead.
    madvise(view, bytes, MADV_RANDOM);
    platform::WatchMappedPages(view, bytes, path);
    m_view = static_cast<const uint8_t*>(view);
    m_mappedBytes = bytes;
    m_size = static_cast<int64_t>(st.st_size);
    return m_view;
}

const uint8_t* MappedFile::ReadOpenedFile(int fd, const std::string& path, size_t maxCopied)
{
    Close();
    struct stat st {};
    if (fstat(fd, &st) != 0 || st.st_size <= 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return nullptr;
    }
    const auto bytes = static_cast<size_t>(st.st_size);
    if (bytes > maxCopied)
        return MapOpenedFile(fd, path, false);
    // The buffer only grows: after a 500-byte file, one of 300 bytes reuses it and one of 800
    // replaces it. The new memory is uninitialized, so only the bytes counted in used may be
    // exposed.
    if (bytes > m_copyCapacity) {
        m_copy = std::make_unique_for_overwrite<uint8_t[]>(bytes);
        m_copyCapacity = bytes;
    }
    // Read to the size measured: a file cut short meanwhile holds what was read, as far as it goes.
    size_t used = 0;
    while (used < bytes) {
        const ssize_t got = read(fd, m_copy.get() + used, bytes - used);
        if (got < 0 && errno == EINTR)
            continue;
        // Zero is the end of the file, a negative result an error; either keeps what was read so
        // far.
        if (got <= 0)
            break;
        used += static_cast<size_t>(got);
    }
    close(fd);
    if (used == 0)
        return nullptr;
    // m_mappedBytes stays 0 from the Close above, which marks this view as a copy.
    m_view = m_copy.get();
    m_size = static_cast<int64_t>(used);
    return m_view;
}

void MappedFile::Close()
{
    // A copied view has no mapped bytes and must not reach munmap; its buffer stays for the next
    // read. The watch ends first, while the address range still belongs to this mapping.
    if (m_view != nullptr && m_mappedBytes != 0) {
        platform::UnwatchMappedPages(m_view);
        munmap(const_cast<uint8_t*>(m_view), m_mappedBytes);
    }
    m_view = nullptr;
    m_mappedBytes = 0;
    m_size = 0;
}
