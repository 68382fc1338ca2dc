// Child processes started without a shell, and their reaping.
#include "platform/Platform.h"

#include <cerrno>
#include <mutex>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace platform {
namespace {

// Guards the list of children still to be reaped, which SpawnProcess adds to and ReapChildren
// removes from.
std::mutex g_childrenLock;
std::vector<pid_t>& Children()
{
    static std::vector<pid_t> children;
    return children;
}

} // namespace

int64_t SpawnProcess(const std::vector<std::string>& argv, const std::string& workingFolder)
{
    // Three kinds of result: a positive process id, 0 when there is no program to run (an empty
    // command or ENOENT), and -1 for other failures.
    if (argv.empty() || argv[0].empty())
        return 0;
    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    // posix_spawnp finds the end of the arguments by this null. The pointers borrow the strings in
    // argv, which outlive the call.
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init(&actions) != 0)
        return -1;
    if (!workingFolder.empty())
        posix_spawn_file_actions_addchdir_np(&actions, workingFolder.c_str());
    pid_t child = 0;
    int rc = posix_spawnp(&child, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc == ENOENT)
        return 0;
    if (rc != 0)
        return -1;
    std::lock_guard<std::mutex> guard(g_childrenLock);
    Children().push_back(child);
    return child;
}

std::vector<ChildExit> ReapChildren()
{
    std::vector<ChildExit> ended;
    std::lock_guard<std::mutex> guard(g_childrenLock);
    auto& children = Children();
    for (size_t i = 0; i < children.size();) {
        int status = 0;
        // WNOHANG makes this return 0 at once for a child still running. Only then does i advance,
        // since erasing moves the next child into slot i.
        pid_t r = waitpid(children[i], &status, WNOHANG);
        if (r == 0) {
            ++i;
            continue;
        }
        // The status stays -1 for a child ended by a signal, or one that waitpid can't report on.
        ChildExit exit{children[i], -1};
        if (r > 0 && WIFEXITED(status))
            exit.status = WEXITSTATUS(status);
        ended.push_back(exit);
        children.erase(children.begin() + static_cast<std::ptrdiff_t>(i));
    }
    return ended;
}

} // namespace platform
