/*
 * Turns a text into measured lines and scrolls them over a picture from a loop of its own. Run
 * loads the text, starts the current song and calls Step until done is set, either by a message or
 * by Scroll when the last line has left the top. The timer's balance links one frame to the next:
 * time left over is slept away at the start of the next Step, and time overrun becomes extra
 * pixels. The default colour and font are file-wide, so a value set by one text stays in force for
 * later loads until ResetCreditsDefaults.
 */
#include "gumps/interaction/Credits.h"

#include "gumps/interaction/InteractionGumps.h"

#include "core/CheckedMath.h"
#include "core/Config.h"
#include "core/DataFiles.h"
#include "graphics/BackBuffer.h"
#include "graphics/GumpArt.h"
#include "graphics/ScreenRect.h"
#include "graphics/Screen.h"
#include "graphics/Spans.h"
#include "graphics/TextStyle.h"
#include "graphics/UnicodeFonts.h"
#include "media/Music.h"
#include "platform/Platform.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int32_t kScreenW = 640, kScreenH = 480;
constexpr int32_t kBackgroundArt = 1280, kEndArt = 5500;

uint16_t g_defaultColour = 0x7777;
int32_t g_defaultFont = 0;

bool IsSpace(char c, bool equalsToo)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || (equalsToo && c == '=');
}

// Splits at white space. With firstWithEquals an equals sign separates too, but only until the
// first token is complete: "!=x" gives "!" and "=x" with the flag, and the single token "!=x"
// without it.
std::vector<std::string> Tokens(std::string_view line, bool firstWithEquals)
{
    std::vector<std::string> out;
    size_t i = 0;
    while (i < line.size()) {
        const bool equals = firstWithEquals && out.empty();
        while (i < line.size() && IsSpace(line[i], equals))
            ++i;
        size_t start = i;
        while (i < line.size() && !IsSpace(line[i], firstWithEquals && out.empty()))
            ++i;
        // White space at the end of the line leaves start at the line's end, and no empty token is
        // added for it.
        if (i > start)
            out.emplace_back(line.substr(start, i - start));
    }
    return out;
}

uint16_t ColourValue(const std::string& value)
{
    if (!value.empty() && value[0] == '#')
        return static_cast<uint16_t>(ParseColorText(value.c_str()));
    // A decimal number read as 0xRRGGBB.
    const uint32_t rgb = static_cast<uint32_t>(std::strtoul(value.c_str(), nullptr, 10));
    // Exactly "#", six digits and the terminator. The mask below keeps the number to six digits,
    // so 16711680 becomes "#FF0000"; a value that does not start with a number reads as 0 and
    // becomes "#000000".
    char text[8];
    std::snprintf(text, sizeof text, "#%06X", rgb & 0xFFFFFF);
    return static_cast<uint16_t>(ParseColorText(text));
}

} // namespace

void ResetCreditsDefaults()
{
    g_defaultColour = 0x7777;
    g_defaultFont = 0;
}

void FrameTimer::Begin() { start = platform::GetTickCount(); }
void FrameTimer::End() { end = platform::GetTickCount(); }

int32_t FrameTimer::TakeMissed()
{
    if (balance >= 0)
        return 0;
    // Division rounds down, so a balance of -70 gives 2 missed frames and leaves -4, which counts
    // against the next frame. A balance of -20 gives 0 and stays as it is.
    const int32_t missed = -balance / interval;
    balance += missed * interval;
    return missed;
}

int32_t FrameTimer::TakeWait()
{
    const int32_t wait = balance;
    balance = 0;
    return wait;
}

// A colour or font directive holds over further directive lines up to the next text line, which
// uses it up; the line after that starts from the defaults again.
bool CreditsScreen::LoadText(std::string_view text)
{
    lines.clear();
    uint16_t colour = g_defaultColour;
    int32_t font = g_defaultFont;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        std::string_view line = text.substr(at, end == std::string_view::npos ? text.size() - at : end - at);
        // A line feed at the very end of the text moves at to the end and stops the loop, so it
        // adds no empty last line. Blank lines in between are kept as entries and take up space.
        at = end == std::string_view::npos ? text.size() : end + 1;
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        std::vector<std::string> first = Tokens(line, true);
        // The mark must stand alone as the first token: "! color 255" is a directive line, while
        // "!color 255" is shown as text.
        if (!first.empty() && first[0] == "!") {
            // The directives after the "!": keyword and value pairs.
            std::vector<std::string> tokens = Tokens(line.substr(line.find('!') + 1), false);
            // The bound leaves out a last token that has no value after it, so tokens[i + 1] is
            // always there.
            for (size_t i = 0; i + 1 < tokens.size(); ++i) {
                const std::string& key = tokens[i];
                const std::string& value = tokens[i + 1];
                if (key == "color") {
                    colour = ColourValue(value);
                } else if (key == "defaultcolor") {
                    // Sets the current colour as well, as the next text line would otherwise still
                    // use the old default.
                    colour = g_defaultColour = ColourValue(value);
                } else if (key == "font") {
                    font = AtoiSaturating(value.c_str());
                } else if (key == "defaultfont") {
                    font = g_defaultFont = AtoiSaturating(value.c_str());
                } else if (key == "song") {
                    songs.Push(AtoiSaturating(value.c_str())); // past 32 songs the ring drops them
                } else {
                    continue; // not a keyword: the next token is read as one
                }
                ++i;
            }
            continue;
        }
        CreditsLine entry;
        // Each byte becomes one character of the same value. The step through uint8_t keeps bytes
        // from 0x80 up from being sign-extended where char is signed: 0xE9 becomes 0x00E9, not
        // 0xFFE9.
        for (char c : line)
            entry.text.push_back(static_cast<char16_t>(static_cast<uint8_t>(c)));
        entry.colour = colour;
        entry.font = font;
        // Measuring uses the globally selected font, so the caller's font is put back afterwards.
        // Draw relies on the width and height stored here.
        const int32_t previous = GetUnicodeFont();
        SetUnicodeFont(font);
        GetUnicodeTextExtent(entry.text.c_str(), &entry.width, &entry.height, &entry.baseline);
        SetUnicodeFont(previous);
        entry.height = std::max(entry.height, 1);
        lines.push_back(std::move(entry));
        colour = g_defaultColour;
        font = g_defaultFont;
    }
    return !lines.empty();
}

bool CreditsScreen::Load()
{
    std::optional<std::vector<uint8_t>> bytes = ReadDataFile("credits.dat");
    if (!bytes)
        return false;
    return LoadText(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
}

void CreditsScreen::Scroll(int32_t pixels)
{
    for (int32_t i = 0; i < pixels && !done; ++i) {
        ++offset;
        if (firstLine < static_cast<int32_t>(lines.size()) &&
            offset >= lines[static_cast<size_t>(firstLine)].height + kScreenH) {
            if (firstLine + 1 >= static_cast<int32_t>(lines.size())) {
                done = true;
                return;
            }
            ++firstLine;
            // The next line's top is now exactly at the top edge, which is an offset of one full
            // screen height.
            offset = kScreenH;
        }
    }
}

void CreditsScreen::Draw() const
{
    if (BackBuffer.pixels == nullptr)
        return;
    const int32_t pitch = BackBuffer.width;
    const int32_t rows = std::min(BackBuffer.height, kScreenH);
    DrawGump(SpanCopyOpaque, kBackgroundArt, 0, 0, BackBuffer.pixels, pitch, rows);
    const ScreenRect clip{0, 0, std::min(kScreenW, pitch), rows};
    // With the starting offset of -30 this is 510, below the picture, so the first line comes into
    // view only after more than 30 pixels.
    int32_t y = kScreenH - offset;
    const int32_t previous = GetUnicodeFont();
    for (size_t i = static_cast<size_t>(std::max(firstLine, 0)); i < lines.size() && y < kScreenH; ++i) {
        const CreditsLine& line = lines[i];
        SetUnicodeFont(line.font);
        // Centred on the 640 columns: a width of 200 starts at 220. A wider line gets a negative
        // start and is cut by the clip.
        DrawUnicodeText(BackBuffer.pixels, pitch, line.text.c_str(), (kScreenW - line.width) / 2, y, line.colour, clip);
        y += line.height;
    }
    SetUnicodeFont(previous);
}

namespace {

// Takes what is queued and hands it back without its characters: the key that ends the credits
// has typed its character already (a window system delivers it with the key), and the screen
// behind the credits would take it.
void DropTypedCharacters()
{
    platform::Backend& backend = platform::GetBackend();
    std::vector<platform::Message> kept;
    for (platform::Message m; backend.PeekMessage(m);)
        if (m.type != platform::MessageType::Char)
            kept.push_back(m);
    // Handed back only once the queue is empty; posting inside the loop above would make it meet
    // its own messages again.
    for (const platform::Message& m : kept)
        backend.PostMessage(m);
}

} // namespace

// Takes at most one message per call. Step calls it after each slice of waiting and once more
// before drawing.
void CreditsScreen::TakeMessage()
{
    platform::Message message;
    if (!platform::GetBackend().PeekMessage(message))
        return;
    using platform::MessageType;
    switch (message.type) {
    case MessageType::KeyDown:
    case MessageType::SysKeyDown:
        // The key that ends the credits goes no further: its character would be typed into the
        // screen behind them.
        done = true;
        DropTypedCharacters();
        break;
    case MessageType::LeftButtonDown:
    case MessageType::LeftButtonUp:
    case MessageType::RightButtonDown:
    case MessageType::RightButtonUp: done = true; break;
    case MessageType::Destroy:
    case MessageType::Close:
    case MessageType::Quit:
        // The program ends, through the main loop's shutdown rather than at once.
        done = true;
        // The peek has removed the message, so a quit is posted again for the main loop to find. A
        // received quit keeps its own code; destroy and close use 1.
        platform::GetBackend().PostQuitMessage(message.type == MessageType::Quit ? message.a : 1);
        break;
    case MessageType::MidiNotify:
        if (songs.Count() > 0)
            PlayMusic(static_cast<uint16_t>(songs.Next()), 1);
        break;
    default: break;
    }
}

void CreditsScreen::Step()
{
    int32_t pixels = 1, wait = 0;
    // Behind by 70 ms, the frame scrolls 2 + 1 = 3 pixels and does not sleep. Otherwise it scrolls
    // one pixel after the wait.
    if (timer.IsBehind())
        pixels = timer.TakeMissed() + 1;
    else
        wait = timer.TakeWait();
    while (wait > 0 && !done) {
        // Short slices keep keys and clicks responsive: a wait of 33 ms sleeps 20 and then 13,
        // with a message taken after each.
        const int32_t slice = std::min(wait, 20);
        platform::SleepMs(static_cast<uint32_t>(slice));
        wait -= slice;
        TakeMessage();
    }
    if (!done)
        TakeMessage();
    // Started after the wait, so that only scrolling, drawing and presenting count as the frame's
    // work. If they take 10 ms, Account adds 23 to the balance, which the next Step sleeps.
    if (!done)
        timer.Begin();
    Scroll(pixels);
    Draw();
    PresentBackBuffer();
    timer.End();
    timer.Account();
}

bool CreditsScreen::Run()
{
    if (!Load())
        return false;
    StopMusic();
    if (songs.Count() > 0)
        PlayMusic(static_cast<uint16_t>(songs.Current()), 1);
    while (!done)
        Step();
    StopMusic();
    ClearViewArea();
    // Replaces the credits picture in the back buffer; it is not presented here.
    if (BackBuffer.pixels != nullptr)
        DrawGump(SpanCopyOpaque, kEndArt, 0, 0, BackBuffer.pixels, BackBuffer.width, std::min(BackBuffer.height, kScreenH));
    return true;
}

bool RunCreditsScreen()
{
    // A new object for each run, because Run does not reset done, offset or firstLine.
    CreditsScreen credits;
    return credits.Run();
}
