#include "ui/UiHooks.h"

#include "graphics/BackBuffer.h"
#include "graphics/Screen.h"
#include "ui/Cursor.h"
#include "ui/GumpDraw.h"

namespace {

class SoftwareCursorPresenter final : public PresentObserver {
public:
    void BeforePresent() override { DrawSoftwareCursor(); }
    void AfterPresent() override { EraseSoftwareCursor(); }
};

class GumpTargetRefresh final : public BackBufferObserver {
public:
    void OnBackBufferCreated() override
    {
        ClearDecodedGumpArt();
        ResetGumpTarget();
    }
};

} // namespace

void RegisterUiHooks()
{
    static SoftwareCursorPresenter cursor;
    static GumpTargetRefresh gumps;
    AddPresentObserver(&cursor);
    AddBackBufferObserver(&gumps);
}
