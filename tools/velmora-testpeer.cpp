// The loopback test server as a command, for manual runs.
#include <cstdio>

int main()
{
    std::fprintf(stderr, "velmora-testpeer: not available yet\n");
    return 1;
}
