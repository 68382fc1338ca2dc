// Until the journal lands there is nothing to keep.
#include "gumps/interaction/Journal.h"

void InitJournalLists() {}
void FreeJournalLists() {}
void CloseJournalSaveFile() {}
