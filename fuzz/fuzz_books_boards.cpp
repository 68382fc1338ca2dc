// Book and board packets (0x93, 0xD4, 0x66, 0x71) into a world where a writable book, a bulletin
// board and a message composer are open, then keys into the book and the composer. After every
// key the caret lies inside its page or body, lines keep their length limits and a page holds at
// most 20 lines; a broken rule aborts. The world and its windows are rebuilt for every input.
#include "FuzzChecks.h"
#include "FuzzPacketWorld.h"
#include "core/Memory.h"
#include "fixtures/BookArt.h"
#include "gumps/interaction/BookGump.h"
#include "gumps/interaction/BulletinBoard.h"
#include "gumps/interaction/InteractionPackets.h"
#include "peer/WorldScript.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <vector>

namespace {

constexpr uint32_t kBook = 0x40000001;
constexpr uint32_t kBoard = 0x40000002;
constexpr uint32_t kMessage = 0x40000003;
constexpr uint32_t kSerials[] = {kBook, kBoard, kMessage, 0x40000004};
constexpr uint8_t kIds[] = {0x93, 0xD4, 0x66, 0x66, 0x71, 0x71};
constexpr int32_t kKeys[] = {8, 13, 0xE021, 0xE022, 0xE023, 0xE024, 0xE025, 0xE026, 0xE027, 0xE028, 0xE02E};

// The demo art with the book, the board and the message's scroll cut down so that each window's
// picture stays under the sanitizer allocator's 128 KB with its 2 KB red zone: larger ones were
// mapped fresh from the system, and page-faulted in, for each of the windows of every input (at
// 360 and 216 pixels the board and the message's two pictures were just over). The book, redrawn
// for every key, is also cut below its pages' first lines: a cover smaller than the pages is one
// the window must handle too, and the lines below it are still laid out and clipped. The
// packets, keys and the rules checked are the same at any picture size.
std::map<int32_t, fixtures::GumpArtSpec> SmallerBookArt()
{
    std::map<int32_t, fixtures::GumpArtSpec> art = fixtures::DemoBookGumpArt();
    art[510] = fuzzworld::CroppedGumpArt(art[510], 280, 120);
    art[2170] = fuzzworld::CroppedGumpArt(art[2170], 352, 180);
    art[2080] = fuzzworld::CroppedGumpArt(art[2080], 208, 60);
    return art;
}

fuzzworld::PacketWorld& TheBookWorld()
{
    static fuzzworld::PacketWorld* world = [] {
        auto* w = new fuzzworld::PacketWorld;
        fuzzworld::StartPacketWorld(*w, [](const std::filesystem::path& folder) {
            fixtures::WriteGumpArt(folder, SmallerBookArt());
        });
        RegisterInteractionPacketHandlers();
        CreatePlayerObject(1);
        return w;
    }();
    return *world;
}

fuzzchecks::Rule g_bookPageLines("book page within its lines");
fuzzchecks::Rule g_bookLineLength("book line within its length");
fuzzchecks::Rule g_bookCaretLine("book caret on a line");
fuzzchecks::Rule g_bookCaretColumn("book caret within its line");
fuzzchecks::Rule g_postLines("post within its lines");
fuzzchecks::Rule g_postLineLength("post line within its length");
fuzzchecks::Rule g_postCaretLine("post caret on a line");
fuzzchecks::Rule g_postCaretColumn("post caret within its line");

void CheckBook(WritableBookGump* book)
{
    if (book == nullptr || !IsValidObject(book))
        return;
    for (int32_t page = 1; page <= book->m_pageCount && page <= 64; ++page) {
        const WritableBookGump::Page* p = book->PageAt(page);
        if (p == nullptr)
            continue;
        g_bookPageLines.Require(p->lines.size() <= static_cast<size_t>(WritableBookGump::kMaxLines));
        for (const std::u16string& line : p->lines)
            g_bookLineLength.Require(line.size() <= static_cast<size_t>(WritableBookGump::kMaxLineLength));
    }
    if (book->m_hasCaret) {
        const WritableBookGump::Page* p = book->PageAt(book->CaretPage());
        const int32_t lines = p != nullptr ? static_cast<int32_t>(p->lines.size()) : 0;
        g_bookCaretLine.Require(book->m_caretLine >= 0 && book->m_caretLine <= std::max(lines, 1));
        const int32_t length = p != nullptr && book->m_caretLine < lines
                                   ? static_cast<int32_t>(p->lines[static_cast<size_t>(book->m_caretLine)].size())
                                   : 0;
        g_bookCaretColumn.Require(book->m_caretColumn >= 0 && book->m_caretColumn <= length);
    }
}

void CheckComposer(BbMsgGump* msg)
{
    if (msg == nullptr || !IsValidObject(msg))
        return;
    g_postLines.Require(msg->m_lines.size() <= static_cast<size_t>(BbMsgGump::kMaxLines));
    for (const std::u16string& line : msg->m_lines)
        g_postLineLength.Require(line.size() <= static_cast<size_t>(BbMsgGump::kMaxLineLength));
    if (!msg->m_lines.empty()) {
        g_postCaretLine.Require(msg->m_caretLine >= 0 && msg->m_caretLine < static_cast<int32_t>(msg->m_lines.size()));
        g_postCaretColumn.Require(msg->m_caretColumn >= 0 &&
                                  msg->m_caretColumn <= static_cast<int32_t>(msg->m_lines[static_cast<size_t>(msg->m_caretLine)].size()));
    }
}

// The steps of one input: a key or a book packet redraws the book's two pages, and the many steps a long input
// held kept the target to a few dozen inputs a second under the sanitizers.
constexpr int32_t kSteps = 32;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzworld::PacketWorld& w = TheBookWorld();
    fuzzworld::PlacePlayer(1);
    fuzzworld::DispatchWire(w, peer::WorldItemPacket(kBook, 0x1BFB, 1, 101, 100, 0));
    fuzzworld::DispatchWire(w, peer::WorldItemPacket(kBoard, 0x1E5E, 1, 102, 100, 0));
    peer::DemoWorld::Book book{kBook, true, true, "Fuzz", "Tester", 4, {{1, {"one", "two"}}}};
    fuzzworld::DispatchWire(w, peer::BookHeaderPacket(book, 1));
    fuzzworld::DispatchWire(w, peer::BookPagesPacket(kBook, book.pages));
    fuzzworld::DispatchWire(w, peer::BoardOpenPacket(kBoard, "Fuzz board"));
    fuzzworld::DispatchWire(w, peer::ContainerItemPacket({kMessage, 0x0EB0, 1, 0, 0, kBoard, 0}));
    fuzzworld::DispatchWire(w, peer::BoardSummaryPacket(kBoard, {kMessage, 0, "Mira", "Hello", "now", {}}));
    BbMsgGump* composer = ComposeBoardMessage(FindBoardWindow(FindObjectBySerial(kBoard)), 0, u"Fuzz");
    WritableBookGump* window = FindBookWindow(FindObjectBySerial(kBook));
    if (window != nullptr) {
        window->m_hasCaret = true;
        window->m_caretSide = 0;
    }

    size_t i = 0;
    auto next = [&]() -> uint8_t { return i < size ? data[i++] : 0; };
    for (int32_t steps = 0; i < size && steps < kSteps; ++steps) {
        const uint8_t op = next();
        if ((op & 0xC0) == 0xC0) {
            // A packet: its bytes follow, a serial of the world often written over the first field.
            const uint8_t id = kIds[op % std::size(kIds)];
            size_t length = PacketLengthTable[id];
            if (IsVariableLengthId(id))
                length = 3 + next() % 64;
            std::vector<uint8_t> packet(std::max<size_t>(length, 1), 0);
            packet[0] = id;
            const size_t header = static_cast<size_t>(PacketHeaderSize(id));
            for (size_t k = header; k < packet.size() && i < size; ++k)
                packet[k] = next();
            if ((op & 0x20) != 0)
                fuzzworld::WriteSerial(packet, header + (id == 0x71 ? 1 : 0), kSerials[op / 2 % std::size(kSerials)]);
            fuzzworld::Dispatch(w, std::move(packet));
            window = FindBookWindow(FindObjectBySerial(kBook));
            continue;
        }
        // A key: a character or a navigation key, into the book (bit 5 clear) or the composer.
        const int32_t key = (op & 0x10) != 0 ? kKeys[next() % std::size(kKeys)] : 32 + next() % 95;
        if ((op & 0x20) == 0 && window != nullptr && IsValidObject(window)) {
            window->OnKeyDown(key);
            CheckBook(window);
        } else if (composer != nullptr && IsValidObject(composer)) {
            composer->OnKeyDown(key);
            CheckComposer(composer);
        }
    }
    fuzzworld::ResetPacketWorld();
    return 0;
}
