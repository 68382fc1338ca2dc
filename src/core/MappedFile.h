// A read-only memory mapping of one whole file.
//
// The view stays valid, and its bytes unchanged by this program, until Close or destruction.
// Records are read by pointer arithmetic on the view; every reader bounds-checks against Size().
// An empty file cannot be mapped (the open fails, as it does on Windows).
#pragma once

#include <cstdint>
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
    // The same for the file already open as fd (read-only), which is closed: a caller that opened
    // the file to see whether it is there maps it without opening it again.
    const uint8_t* MapOpenedFile(int fd, bool showErrors);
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
};
