// Program entry: chooses the window backend and hands over to the application core.
#include "platform/Platform.h"
#include "platform/headless/HeadlessBackend.h"

#include <cstring>

int main(int argc, char** argv)
{
    bool headless = false;
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--headless") == 0)
            headless = true;
    (void)headless;
    platform::SetBackend(platform::CreateHeadlessBackend());
    return 0;
}
