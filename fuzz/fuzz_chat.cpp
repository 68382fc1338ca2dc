// Conference chat: bytes into 0xB2 and 0xB3 with and without a chat window, typed texts through
// the command table, keys into the window's input and the dialogs, menu picks and the grips'
// sizes. Each input is a list of steps: an op byte picks the step, then its bytes. After every
// step the window keeps its bounds: at most so many conferences, an edit line of at most 1,023
// units, a split point right of x = 34 and below y = 90.
#include "FuzzChecks.h"
#include "FuzzPacketWorld.h"
#include "fixtures/ArtWriters.h"
#include "fixtures/ChatArt.h"
#include "fixtures/FontWriters.h"
#include "graphics/UnicodeFonts.h"
#include "services/Chat.h"
#include "ui/Desktop.h"

#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace {

fuzzchecks::Rule g_conferencesBounded("conferences one to the limit");
fuzzchecks::Rule g_editLineBounded("edit line within its length");
fuzzchecks::Rule g_splitsKeptOpen("panes keep their least sizes");
fuzzchecks::Rule g_commandArgumentBounded("command argument within its length");

fuzzworld::PacketWorld& TheChatWorld()
{
    static fuzzworld::PacketWorld* world = [] {
        auto* w = new fuzzworld::PacketWorld;
        fuzzworld::StartPacketWorld(*w, [](const std::filesystem::path& folder) {
            std::map<int32_t, fixtures::GumpArtSpec> art = fixtures::MakeDemoTextControlGumpArt();
            art.merge(fixtures::DemoChatGumpArt());
            fixtures::WriteGumpArt(folder, art);
            fixtures::WriteDemoChatTable(folder);
        });
        static const std::string font = fixtures::MakeUnicodeFont(fixtures::PatternUnicodeGlyphs());
        for (int32_t i = 0; i < kUnicodeFontCount; ++i)
            SetUnicodeFontData(i, reinterpret_cast<const uint8_t*>(font.data()), font.size());
        RegisterChatHandlers();
        return w;
    }();
    return *world;
}

class Input {
public:
    Input(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    bool More() const { return m_at < m_size; }
    uint8_t Byte() { return m_at < m_size ? m_data[m_at++] : 0; }
    // Reads in statements of their own: the order of the operands of "|" and of a call's
    // arguments is up to the compiler, and an input must mean the same under clang and g++.
    uint16_t Short()
    {
        const uint8_t high = Byte();
        const uint8_t low = Byte();
        return static_cast<uint16_t>(high << 8 | low);
    }
    // Mostly printable text with the command words' characters, sometimes any unit.
    std::u16string Text()
    {
        std::u16string text;
        const int32_t length = Byte() % 40;
        text.reserve(static_cast<size_t>(length));
        for (int32_t i = 0; i < length && More(); ++i) {
            const uint8_t b = Byte();
            text.push_back(b < 220 ? static_cast<char16_t>(0x20 + b % 0x5F) : static_cast<char16_t>(Short()));
        }
        return text;
    }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_at = 0;
};

// A packet's first bytes with room for the longest a step writes (a code, two texts of 40 units):
// grown byte by byte, each packet took a few allocations.
std::vector<uint8_t> NewPacket(std::initializer_list<uint8_t> head)
{
    std::vector<uint8_t> p;
    p.reserve(256);
    p.insert(p.end(), head);
    return p;
}

constexpr uint16_t kCodes[] = {1, 3, 37, 38, 39, 40, 1000, 1001, 1003, 1004, 1005, 1006, 1007, 1008, 1009, 0, 2000};

void PutText(std::vector<uint8_t>& p, const std::u16string& text, bool terminate)
{
    for (char16_t c : text) {
        p.push_back(static_cast<uint8_t>(c >> 8));
        p.push_back(static_cast<uint8_t>(c));
    }
    if (terminate) {
        p.push_back(0);
        p.push_back(0);
    }
}

void Check(const ChatWindowGump* window)
{
    if (window == nullptr)
        return;
    g_conferencesBounded.Require(static_cast<int32_t>(window->Conferences().size()) <= kMaxChatConferences &&
                                 !window->Conferences().empty());
    // The edit line read in place: a copy of it after every step was an allocation per step.
    g_editLineBounded.Require(window->input->lastLine == nullptr ||
                              window->input->lastLine->text.size() <= static_cast<size_t>(TextAreaControl::kMaxEditLength));
    g_splitsKeptOpen.Require(window->SplitX() >= 34 && window->SplitY() >= 90);
}

ChatDialogGump* AnyDialog(ChatWindowGump* window)
{
    for (Gump* g = GetTopGumpHead(); g != nullptr; g = g->m_next)
        if (auto* d = GumpCast<ChatDialogGump>(g))
            return d;
    if (window != nullptr)
        for (Gump* g = window->m_firstChild; g != nullptr; g = g->m_next)
            if (auto* d = GumpCast<ChatDialogGump>(g))
                return d;
    return nullptr;
}

// The text areas a frame would draw: those shown, in shown windows.
void PaintWaitingTextAreas(Gump* gump)
{
    if (gump->m_visible == 0)
        return;
    if (auto* area = dynamic_cast<TextAreaControl*>(gump))
        area->ComposeIfPending();
    for (Gump* child = gump->m_firstChild; child != nullptr; child = child->m_next)
        PaintWaitingTextAreas(child);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzworld::PacketWorld& w = TheChatWorld();
    // The window opens where a saved desktop put it, at 320 x 240 rather than the whole screen:
    // its text areas' pictures then stay under the sanitizer allocator's mapping size instead of
    // being page-faulted in fresh for every input (resizes still reach any size). Set for every
    // input, as a resize with the grips keeps its split in the remembered layout.
    SetRememberedLayout(RememberedWindow::Chat, RememberedLayout{0, 0, 320, 240});
    Input in(data, size);
    for (int32_t steps = 0; in.More() && steps < 96; ++steps) {
        ChatWindowGump* window = CurrentChatWindow();
        const uint8_t op = in.Byte();
        switch (op % 9) {
        case 0: {
            // 0xB2 of any bytes.
            std::vector<uint8_t> p = NewPacket({0xB2, 0, 0});
            const size_t length = in.Byte() % 64;
            for (size_t i = 0; i < length; ++i)
                p.push_back(in.Byte());
            fuzzworld::Dispatch(w, std::move(p));
            break;
        }
        case 1: {
            // 0xB2 with a known code and two texts, the last one sometimes unterminated.
            std::vector<uint8_t> p = NewPacket({0xB2, 0, 0});
            const uint16_t code = (op & 0x80) != 0 ? in.Short() : kCodes[in.Byte() % std::size(kCodes)];
            p.push_back(static_cast<uint8_t>(code >> 8));
            p.push_back(static_cast<uint8_t>(code));
            p.insert(p.end(), {'e', 'n', 'u', 0});
            PutText(p, in.Text(), true);
            PutText(p, in.Text(), (op & 0x40) != 0);
            fuzzworld::Dispatch(w, std::move(p));
            break;
        }
        case 2: {
            std::vector<uint8_t> p = NewPacket({0xB3, 0, 0, 'e', 'n', 'u', 0, 0, static_cast<uint8_t>(in.Byte() % 8)});
            PutText(p, in.Text(), (op & 0x40) != 0);
            fuzzworld::Dispatch(w, std::move(p));
            break;
        }
        case 3: {
            const ChatCommand command = ParseChatCommand(in.Text());
            g_commandArgumentBounded.Require(command.argument.size() <= 40);
            break;
        }
        case 4:
            // Keys: characters, Enter, Backspace and the navigation keys.
            if (ChatDialogGump* dialog = AnyDialog(window)) {
                const uint8_t k = in.Byte();
                dialog->OnKeyDown(k < 200 ? 0x20 + k % 0x5F : (k & 1) != 0 ? 13 : 8);
            } else if (window != nullptr) {
                const uint8_t k = in.Byte();
                window->OnKeyDown(k < 180 ? 0x20 + k % 0x5F : k < 200 ? 0xE023 + k % 12 : (k & 1) != 0 ? 13 : 8);
            }
            break;
        case 5:
            // A menu opened and one of its entries (or a made-up text) picked.
            if (window != nullptr) {
                const int32_t menu = in.Byte() & 1;
                window->OnButton(menu);
                PopupListControl* popup = menu == 0 ? window->conferencePopup : window->commandPopup;
                const auto& list = menu == 0 ? window->Conferences() : window->Commands();
                const uint8_t pick = in.Byte();
                const std::u16string text = pick < list.size() ? list[pick].first : in.Text();
                if (popup != nullptr)
                    window->OnChildNotify(text.c_str(), popup);
            }
            break;
        case 6:
            if (ChatDialogGump* dialog = AnyDialog(window)) {
                if ((op & 0x80) != 0)
                    dialog->OnRightButtonUp(0, 0);
                else
                    dialog->OnButton(in.Byte() & 1);
            } else if (window != nullptr) {
                window->OnChildNotify(in.Text().c_str(), window->users);
            }
            break;
        case 7:
            if (window != nullptr) {
                // Sizes as the grips' outlines give them: up to a large screen's.
                const int32_t width = in.Short() % 1100 - 40;
                const int32_t height = in.Short() % 900 - 40;
                window->SetSize(width, height, in.Byte() & 1);
            }
            break;
        default:
            if (window != nullptr) {
                if ((op & 0x80) != 0)
                    window->minimiseButton->callback(window);
                for (bool down : {true, false}) {
                    const int32_t x = in.Byte();
                    const int32_t y = in.Byte();
                    if (down)
                        window->OnLeftButtonDown(x, y);
                    else
                        window->OnLeftButtonUp(x, y);
                }
            }
            break;
        }
        Check(CurrentChatWindow());
    }
    // Text areas paint when they are next drawn: the pictures the input's last layouts and
    // scrolls asked for are painted here, as the next frame would, without composing the screen.
    for (Gump* g = GetTopGumpHead(); g != nullptr; g = g->m_next)
        PaintWaitingTextAreas(g);
    fuzzworld::ResetPacketWorld();
    return 0;
}
