// The packet reader on arbitrary bytes taken as one received packet: the packet's own bytes pick
// which field to read next and how wide, so every reader meets every kind of truncation.
#include "FuzzChecks.h"
#include "net/Packet.h"

#include <algorithm>
#include <cstdlib>

namespace {
fuzzchecks::Rule g_emptyReadGivesNothing("a read of no bytes gives none");
fuzzchecks::Rule g_textWithinWidth("fixed text within its width");
fuzzchecks::Rule g_neverMovesBack("a read never moves back");
fuzzchecks::Rule g_failedReadMovesNothing("a failed read found too few bytes and moved nothing");
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    PacketReader r(std::span<const uint8_t>(data, std::min(size, kMaxPacketSize)));
    for (int step = 0; step < 4096 && r.Remaining() > 0; ++step) {
        const uint8_t op = r.U8();
        const size_t width = op >> 3;
        const size_t before = r.Remaining();
        const bool wasOk = r.ok();
        size_t need = 0; // bytes a read of fixed size needs; 0 for the scanning readers
        switch (op & 7) {
        case 0: (void)r.U16(); need = 2; break;
        case 1: (void)r.U32(); need = 4; break;
        case 2: g_emptyReadGivesNothing.Require(r.Bytes(width).empty() || width != 0); need = width; break;
        case 3: g_textWithinWidth.Require(r.FixedText(width).size() <= width); need = width; break;
        case 4: (void)r.ZText(); break;
        case 5: (void)r.Utf16(width); need = width * 2; break;
        case 6: (void)r.Utf16UpToNul(width); break;
        default: r.Skip(width); need = width; break;
        }
        g_neverMovesBack.Require(r.Remaining() <= before);
        if (wasOk && !r.ok() && need != 0)
            g_failedReadMovesNothing.Require(need > before && r.Remaining() == before);
    }
    return 0;
}
