// Every test process keeps its temporary folders, and its death tests' children's, in one folder
// it removes as it ends.
#include "fixtures/TempDir.h"

namespace {

const fixtures::ProcessScratchFolder g_scratchFolder;

} // namespace
