#include "gumps/interaction/BookGump.h"

#include "media/Sound.h"
#include "ui/MouseInput.h"

BookGump::BookGump() { m_debugName = "book gump"; }

// The owner's reference to its open window is cleared by the gump destructor.
BookGump::~BookGump() { PlaySoundEffect(kPageSound, 0, 0, 0, 0, 0); }

void BookGump::NextSpread()
{
    if (m_currentPage + 1 >= m_pageCount)
        return;
    m_currentPage = static_cast<uint16_t>(m_currentPage + 2);
    RedrawPages();
    PlaySoundEffect(kPageSound, 0, 0, 0, 0, 0);
}

void BookGump::PreviousSpread()
{
    if (m_currentPage < 2)
        return;
    m_currentPage = static_cast<uint16_t>(m_currentPage - 2);
    RedrawPages();
    PlaySoundEffect(kPageSound, 0, 0, 0, 0, 0);
}

void BookGump::Draw(const ScreenRect& clip)
{
    m_currentImage = m_minimised != 0 ? 1 : 0;
    // A spread waiting to be composed waits on while the book is hidden or minimised.
    if (m_visible != 0 && m_minimised == 0)
        ComposeIfPending();
    Gump::Draw(clip);
}

uint16_t* BookGump::GetPixels()
{
    ComposeIfPending();
    return Gump::GetPixels();
}

void BookGump::OnRightButtonUp(int32_t, int32_t)
{
    m_closing = true;
    SetCaptureGump(nullptr);
    delete this;
}
