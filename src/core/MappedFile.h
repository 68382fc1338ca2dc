// A read-only memory mapping of one whole file (or, for a small file read again, a copy of it).
//
// The view stays valid, and its bytes unchanged by this program, until Close or destruction.
// Records are read by pointer arithmetic on the view; every reader bounds-checks against Size().
// An empty file cannot be mapped (the open fails, as it does on Windows).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

class MappedFile {
public:
    // A null name is a fatal report.
    explicit MappedFile(const char* name);
    ~MappedFile();
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    // Maps the whole file and returns the view, or null. With showErrors, a failure to open or
    // map shows the "File Error" box naming the path and the system error code.
    const uint8_t* OpenMappedFile(bool showErrors);
    // The same from a descriptor the caller already opened for reading on this file (resolved to
    // path, which an error box names): it is closed here, mapped or not.
    const uint8_t* MapOpenedFile(int fd, const std::string& path, bool showErrors);
    // The same, for a file read again after it was written anew: one of at most maxCopied bytes is
    // read into memory this object keeps for the next such read, a larger one is mapped. Taking a
    // mapping away clears its pages from the tables of every processor the program ran on, which
    // costs far more than copying a small file; no error box is shown.
    const uint8_t* ReadOpenedFile(int fd, const std::string& path, size_t maxCopied);
    // Unmaps; keeps the name so that the file can be opened again.
    void Close();

    const uint8_t* View() const { return m_view; }
    // Bytes measured at the last open (0 when it failed).
    int64_t Size() const { return m_size; }
    const std::string& Name() const { return m_name; }

private:
    std::string m_name;
    const uint8_t* m_view = nullptr;
    size_t m_mappedBytes = 0;
    int64_t m_size = 0;
    // The bytes of the last file read rather than mapped (the view then points into them), kept
    // with their capacity between reads.
    std::unique_ptr<uint8_t[]> m_copy;
    size_t m_copyCapacity = 0;
};
