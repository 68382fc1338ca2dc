/*
 * Keeps doubly linked sibling lists whose ends live in the parent or, for a gump without one, in
 * the caller's head and tail. LinkFirst overwrites the gump's links, so a gump still in a list
 * must go through Unlink first, as MoveFirst does.
 */
#include "ui/GumpLinks.h"

#include "ui/Gump.h"

namespace gump_links {

void LinkFirst(Gump* gump, Gump* parent, Gump*& head, Gump*& tail)
{
    gump->m_prev = nullptr;
    gump->m_parent = parent;
    Gump*& first = parent != nullptr ? parent->m_firstChild : head;
    Gump*& last = parent != nullptr ? parent->m_lastChild : tail;
    gump->m_next = first;
    if (first != nullptr)
        first->m_prev = gump;
    else
        last = gump;
    first = gump;
}

void Unlink(Gump* gump, Gump*& head, Gump*& tail)
{
    Gump*& first = gump->m_parent != nullptr ? gump->m_parent->m_firstChild : head;
    Gump*& last = gump->m_parent != nullptr ? gump->m_parent->m_lastChild : tail;
    // A gump alone in its list has no neighbours either, so only the list's first pointer tells it
    // from an unlinked one.
    const bool linked = gump->m_prev != nullptr || gump->m_next != nullptr || first == gump;
    if (!linked)
        return;
    if (gump->m_prev != nullptr)
        gump->m_prev->m_next = gump->m_next;
    else if (first == gump)
        first = gump->m_next;
    if (gump->m_next != nullptr)
        gump->m_next->m_prev = gump->m_prev;
    else if (last == gump)
        last = gump->m_prev;
    gump->m_next = gump->m_prev = nullptr;
}

void MoveFirst(Gump* gump, Gump*& head, Gump*& tail)
{
    const Gump* first = gump->m_parent != nullptr ? gump->m_parent->m_firstChild : head;
    // Without neighbours the gump is either alone or unlinked, and neither needs a move.
    if (first == gump || (gump->m_prev == nullptr && gump->m_next == nullptr))
        return;
    Gump* parent = gump->m_parent;
    Unlink(gump, head, tail);
    LinkFirst(gump, parent, head, tail);
}

} // namespace gump_links
