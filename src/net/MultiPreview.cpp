// Until the placement preview lands there is nothing to place.
#include "net/MultiPreview.h"

void MultiPreview::Init() {}
void MultiPreview::Release() {}
