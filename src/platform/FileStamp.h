// What a file's status tells of its contents, for readers that keep what they parsed from a file
// (the settings store, the folder listings of the data-file lookup, the house tables) and read it
// again only when it changed: the same file (device and inode) with the same size and
// modification time holds the same bytes.
//
// One stat cannot tell a change made within the file system's timestamp granularity of the read:
// size and time can stay as they were. What was read from a file that changed that recently is
// therefore not kept (Settled).
#pragma once

#include <cstdint>
#include <ctime>
#include <sys/stat.h>

struct FileStamp {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};
    timespec statusChanged{};

    static FileStamp Of(const struct stat& st)
    {
        return {st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim};
    }

    // Same file, size and modification time. The status-change time is left out: renaming a
    // program's own temporary file into place moves it without changing a byte.
    bool SameContents(const FileStamp& other) const
    {
        return device == other.device && inode == other.inode && size == other.size &&
               SameTime(modified, other.modified);
    }

    // Same folder with the same modification and status-change times: adding or removing a name
    // sets both, and a tool that puts the modification time back still moves the other.
    bool SameFolderNames(const FileStamp& other) const
    {
        return device == other.device && inode == other.inode && SameTime(modified, other.modified) &&
               SameTime(statusChanged, other.statusChanged);
    }

    // Same file, size and both times: also a rewrite in place whose modification time was put
    // back moves the status-change time (a reader of a data file another tool may touch).
    bool SameState(const FileStamp& other) const
    {
        return SameContents(other) && SameTime(statusChanged, other.statusChanged);
    }

    // Whether the file last changed long enough before readAt (ReadClock) for what was read then
    // to be kept; a folder asks also that its status had not changed after the read began.
    bool Settled(const timespec& readAt) const { return Nanoseconds(readAt) - Nanoseconds(modified) > kSettleNs; }
    // Settled by both times, for a reader that compares SameState.
    bool StateSettled(const timespec& readAt) const
    {
        return Settled(readAt) && Nanoseconds(readAt) - Nanoseconds(statusChanged) > kSettleNs;
    }
    bool FolderSettled(const timespec& readAt) const
    {
        return Settled(readAt) && Nanoseconds(statusChanged) < Nanoseconds(readAt);
    }

    // The clock file systems stamp changes with, taken before a read: a change after it is
    // stamped at least with its time.
    static timespec ReadClock()
    {
        timespec now{};
        clock_gettime(CLOCK_REALTIME_COARSE, &now);
        return now;
    }

private:
    static constexpr int64_t kSettleNs = 2'000'000'000; // coarser than any file system's timestamps

    static bool SameTime(const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }
    static int64_t Nanoseconds(const timespec& t) { return int64_t{t.tv_sec} * 1'000'000'000 + t.tv_nsec; }
};
