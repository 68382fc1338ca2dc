// Bytes as the "options" string table, read through the string-table (IFF) reader into the
// options window's layout; every row of every tab is then drawn, clicked at points the input
// picks, applied to the options and reset. The window never saves anything. Half of the inputs
// are wrapped into a well-formed table of the input's strings, so the layout language itself is
// reached as often as the file reader.
#include "FuzzPacketWorld.h"

#include "app/Startup.h"
#include "core/DataFiles.h"
#include "core/Language.h"
#include "core/CharacterData.h"
#include "core/Options.h"
#include "core/StringTable.h"
#include "fixtures/ArtWriters.h"
#include "fixtures/ClientFolder.h"
#include "fixtures/FontWriters.h"
#include "fixtures/OverlayArt.h"
#include "fixtures/TextWriters.h"
#include "fixtures/WindowNotices.h"
#include "graphics/BackBuffer.h"
#include "graphics/SurfacePrimitives.h"
#include "graphics/UnicodeFonts.h"
#include "gumps/interaction/OptionsGump.h"
#include "platform/Platform.h"
#include "platform/headless/HeadlessBackend.h"
#include "ui/GumpManager.h"
#include "ui/UiHooks.h"
#include "world/WorldHooks.h"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <memory>
#include <span>
#include <string>
#include <vector>

// Last: its row getters are named like the options window's row class, which they would hide.
#include "core/OptionTables.h"

namespace {

struct OptionsWorld {
    fixtures::ClientFolder folder;
    std::unique_ptr<fixtures::OpenedDataFiles> files;
    std::string font;
};

OptionsWorld& TheOptionsWorld()
{
    static OptionsWorld* world = [] {
        auto* w = new OptionsWorld;
        auto backend = platform::CreateHeadlessBackend();
        // Nobody looks at past frames; keeping eight copied a whole frame per present.
        backend->SetFrameHistory(0);
        backend->CreateMainWindow("Velmora Online", 640, 480);
        // The fields' "Missing Font!" notes (no 8-bit font is loaded) are kept, not written to
        // stderr: four writes an input that nobody reads.
        backend->SetEchoMessageBoxes(false);
        platform::SetBackend(std::move(backend));
        auto art = fixtures::DemoOverlayGumpArt();
        // The tabs are drawn at every redraw (a dozen per input) but never pressed here: small
        // tabs run the same drawing on a fraction of the pixels.
        for (int32_t id = 217; id <= 237; ++id)
            if (art.count(id) != 0)
                art[id] = fuzzworld::CroppedGumpArt(art[id], 8, 8);
        // So are the filter page's two lists, sized by their backgrounds and redrawn for every
        // entry added as the window opens; a few rows of each still fit.
        for (int32_t id : {2430, 2431, 2433, 2434})
            art[id] = fuzzworld::CroppedGumpArt(art[id], 48, 40);
        fixtures::WriteGumpArt(w->folder.Path(), art);
        w->files = std::make_unique<fixtures::OpenedDataFiles>(w->folder.Path());
        SetDataDirectory(w->folder.Path().string());
        w->font = fixtures::MakeUnicodeFont(fixtures::PatternUnicodeGlyphs());
        for (int32_t i = 0; i < kUnicodeFontCount; ++i)
            SetUnicodeFontData(i, reinterpret_cast<const uint8_t*>(w->font.data()), w->font.size());
        fixtures::StartWindowFramework(640, 480);
        RegisterWindowFolders();
        return w;
    }();
    return *world;
}

// The inputs' tables mostly go straight among the loaded ones: one table read from the file (in
// an input's run, where its reach counts) keeps the reader's own way in reached whatever the
// inputs hold.
void ReadOneTableFromTheFile(const OptionsWorld& w)
{
    fixtures::StringTableContent table;
    table.tableName = "options";
    table.strings = {u"restart", u"##", u"#TAB0", u"Title", u"Description"};
    const std::string bytes = fixtures::StringTableBytes(table);
    std::ofstream(w.folder.Path() / "options.enu", std::ios::binary | std::ios::trunc)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    FreeStringTables();
    (void)GetStringTable("options", GetLanguageCode(), "options", false, false, false);
    FreeStringTables();
}

// The options as set-up left them. The rows' Apply sets options the next input's window reads
// (whether the filter page asks for a password, ...), so each input is put back to them: an input
// then reaches what it reaches alone, whatever ran before it.
struct KeptOptions {
    std::vector<BoolOption> bools;
    std::vector<AdvancedBoolOption> advanced;
    std::vector<ColorOption> colors;
    std::vector<IntOption> ints;
    std::vector<FontOption> fonts;
    std::vector<StringOption> strings;
    SpeechStyle speech;
    bool advancedChanged = false;
};

KeptOptions KeepOptions()
{
    KeptOptions kept;
    kept.bools.assign(BoolOptions().begin(), BoolOptions().end());
    kept.advanced.assign(AdvancedBoolOptions().begin(), AdvancedBoolOptions().end());
    kept.colors.assign(ColorOptions().begin(), ColorOptions().end());
    kept.ints.assign(IntOptions().begin(), IntOptions().end());
    kept.fonts.assign(FontOptions().begin(), FontOptions().end());
    kept.strings.assign(StringOptions().begin(), StringOptions().end());
    kept.speech = GetSpeechStyle();
    kept.advancedChanged = AdvancedOptionsChanged();
    return kept;
}

// Only the rows an input changed are set back, through the setters so that the modules that act
// on an option hear it return; the rows are then copied whole, which leaves them exactly as kept.
void RestoreOptions(const KeptOptions& kept)
{
    const auto bools = BoolOptions();
    for (size_t i = 0; i < bools.size(); ++i)
        if (bools[i].value != kept.bools[i].value)
            SetOption(static_cast<BoolOpt>(i), kept.bools[i].value != 0);
    const auto colors = ColorOptions();
    for (size_t i = 0; i < colors.size(); ++i)
        if (colors[i].value != kept.colors[i].value)
            SetOption(static_cast<ColorOpt>(i), kept.colors[i].value);
    const auto ints = IntOptions();
    for (size_t i = 0; i < ints.size(); ++i)
        if (ints[i].value != kept.ints[i].value)
            SetOption(static_cast<IntOpt>(i), kept.ints[i].value);
    const auto fonts = FontOptions();
    for (size_t i = 0; i < fonts.size(); ++i)
        if (fonts[i].value != kept.fonts[i].value)
            SetOption(static_cast<FontOpt>(i), kept.fonts[i].value);
    const auto strings = StringOptions();
    for (size_t i = 0; i < strings.size(); ++i)
        if (strings[i].value != kept.strings[i].value) {
            const std::string& value = kept.strings[i].value;
            SetOption(static_cast<StringOpt>(i), std::u16string(value.begin(), value.end()));
        }
    std::copy(kept.bools.begin(), kept.bools.end(), bools.begin());
    std::copy(kept.advanced.begin(), kept.advanced.end(), AdvancedBoolOptions().begin());
    std::copy(kept.colors.begin(), kept.colors.end(), colors.begin());
    std::copy(kept.ints.begin(), kept.ints.end(), ints.begin());
    std::copy(kept.fonts.begin(), kept.fonts.end(), fonts.begin());
    for (size_t i = 0; i < strings.size(); ++i)
        if (strings[i].value != kept.strings[i].value)
            strings[i].value = kept.strings[i].value;
    GetSpeechStyle() = kept.speech;
    if (!kept.advancedChanged)
        ClearAdvancedOptionsChanged();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    OptionsWorld& w = TheOptionsWorld();
    if (size == 0)
        return 0;
    static const bool tableFileRead = (ReadOneTableFromTheFile(w), true);
    (void)tableFileRead;
    static const KeptOptions keptOptions = KeepOptions();
    // The input's lines as the table's strings, laid into a buffer kept from input to input.
    static std::vector<uint8_t> wrapped;
    std::span<const uint8_t> bytes(data + 1, size - 1);
    if ((data[0] & 1) != 0) {
        fixtures::LinesAsStringTable({reinterpret_cast<const char*>(data + 1), size - 1}, "options", wrapped);
        bytes = wrapped;
    }
    // The table goes straight among the loaded ones, where the window's first read of its file
    // would have put it. Only a table the window would not find there (not a table, or another
    // language or table name inside) is written to the file for the window to read as before.
    FreeStringTables();
    const StringTable* added = AddStringTable("options", bytes, "options.enu");
    if (added == nullptr || FindLoadedStringTable("options", GetLanguageCode(), "options", false) != added) {
        FreeStringTables();
        std::ofstream out(w.folder.Path() / "options.enu", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    OptionsGump* gump = CreateOptionsGump();
    // One page for every input's rows to draw on, as the window keeps one. It is cleared where
    // the last input's rows drew, so every input starts on a clear page without clearing it whole.
    static PixelBlock page(640, 480);
    static std::vector<ScreenRect> drawn;
    for (const ScreenRect& r : drawn)
        for (int32_t y = r.top; y < r.bottom; ++y)
            FillPixels(&page.At(r.left, y), static_cast<size_t>(r.right - r.left), 0);
    drawn.clear();
    OptionImage image(page);
    image.drawn = &drawn;
    size_t at = 1;
    for (const auto& row : gump->rows) {
        row->Draw(image, kOptionRowsTop);
        const int32_t x = at < size ? data[at++] * 3 : 70;
        const int32_t y = at < size ? data[at++] : 0;
        row->Click(x, kOptionRowsTop + y, kOptionRowsTop);
        row->Apply();
        row->Reset();
    }
    // Each tab's page is laid once after its steps, as the frame after them would: its switch,
    // scroll step and reset asked for the same frame, tabs and texts, the rows one place apart.
    for (int32_t tab = 0; tab < kOptionTabs; ++tab) {
        gump->SelectTab(tab);
        gump->ScrollStep(true);
        gump->ResetTab();
        gump->ComposeIfPending();
    }
    PresentScreenRect(ScreenRect{0, 0, 640, 480}, 1);
    delete gump;
    static_cast<platform::HeadlessBackend&>(platform::GetBackend()).ClearMessageBoxes();
    // The table goes with the input that read it: an input that leaves more allocated than it
    // found makes the fuzzer scan the whole heap for leaks.
    FreeStringTables();
    RestoreOptions(keptOptions);
    return 0;
}
