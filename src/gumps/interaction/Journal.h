// The journal of received texts.
#pragma once

void InitJournalLists();
void FreeJournalLists();
// Closes the journal's save file when one is open.
void CloseJournalSaveFile();
