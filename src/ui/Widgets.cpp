#include "ui/Widgets.h"

#include "core/Memory.h"

void NotifyParentOfClick(Gump* window)
{
    if (window != nullptr && IsValidObject(window))
        window->OnButton(window->m_lastButtonId);
}
