// The transfer log: 0xDB appends a readable record of a transfer of items to "translog.txt" in the
// user folder (the working directory).
//
// The body length T and each item's length L are clamped to the bytes the packet holds, so a
// hostile packet writes no more lines than it carries. The whole record is formatted in memory
// and appended with one write; a log that cannot be opened is reported once and skipped.
#include "gumps/character/ObjectProperties.h"

#include "core/Config.h"
#include "core/LocalizedText.h"
#include "core/Report.h"
#include "core/WString.h"
#include "net/Dispatcher.h"
#include "net/PacketIds.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <string>

namespace {

constexpr uint32_t kMarker = 187;
bool g_reportedUnwritable = false;

std::string Narrow(const char16_t* text)
{
    std::string out;
    for (; text != nullptr && *text != 0; ++text)
        out.push_back(*text < 0x100 ? static_cast<char>(*text) : '?');
    return out;
}

struct Cursor {
    std::span<const uint8_t> bytes;
    size_t at = 0;
    bool Has(size_t n) const { return at + n <= bytes.size(); }
    uint32_t Be32()
    {
        uint32_t v = uint32_t{bytes[at]} << 24 | uint32_t{bytes[at + 1]} << 16 | uint32_t{bytes[at + 2]} << 8 | bytes[at + 3];
        at += 4;
        return v;
    }
    uint32_t Le32()
    {
        uint32_t v = uint32_t{bytes[at + 3]} << 24 | uint32_t{bytes[at + 2]} << 16 | uint32_t{bytes[at + 1]} << 8 | bytes[at];
        at += 4;
        return v;
    }
    uint16_t Be16()
    {
        auto v = static_cast<uint16_t>(bytes[at] << 8 | bytes[at + 1]);
        at += 2;
        return v;
    }
};

} // namespace

std::string FormatTransferLog(std::span<const uint8_t> packet, bool* valid)
{
    *valid = false;
    Cursor c{packet, 3};
    if (!c.Has(8))
        return {};
    if (c.Be32() != kMarker)
        return {};
    uint64_t bodyLength = c.Be32();
    if (!c.Has(12))
        return {};
    uint32_t transferId = c.Le32();
    c.Le32();
    c.Le32();
    *valid = true;
    std::string out(80, '-');
    out += '\n';
    std::time_t now = std::time(nullptr);
    std::tm local{};
    char when[64] = "";
    if (localtime_r(&now, &local) != nullptr)
        std::strftime(when, sizeof when, "%a %b %e %H:%M:%S %Y\n", &local);
    out += std::string("Date: ") + when;
    out += "Account: " + GetAccountName() + "\n";
    out += "Server: " + GetShardName() + "\n";
    out += "Character: " + GetCharacterName() + "\n";
    out += "Transfer ID: " + std::to_string(transferId) + "\n";
    out += std::string(80, '-') + "\n\n";
    // The counter counts from the transfer id (16 bytes before the items); T beyond the packet
    // is cut to what the packet holds.
    bodyLength = std::min<uint64_t>(bodyLength, 16 + (packet.size() - c.at));
    uint64_t progress = 16;
    while (progress < bodyLength && c.Has(8)) {
        uint32_t item = c.Le32();
        uint64_t length = std::min<uint64_t>(c.Le32(), packet.size() - c.at);
        progress += 8;
        out += "Item " + std::to_string(item) + " - ";
        uint64_t used = 0;
        while (used < length) {
            if (!c.Has(4)) {
                used = length;
                break;
            }
            uint32_t number = c.Be32();
            if (number != 0) {
                if (!c.Has(2)) {
                    used = length;
                    break;
                }
                size_t n = std::min<size_t>(c.Be16(), packet.size() - c.at);
                std::u16string text;
                size_t units = (n & 0xFFFE) < 1024 ? n / 2 : 511;
                for (size_t i = 0; i < std::min<size_t>(units, 511); ++i)
                    text.push_back(static_cast<char16_t>(packet[c.at + 2 * i] | packet[c.at + 2 * i + 1] << 8));
                c.at += n;
                WString line;
                GetLocalizedString(line, static_cast<int32_t>(number), true);
                if (!text.empty())
                    FormatLocalizedArgs(line, text.c_str(), static_cast<int32_t>(number), false);
                out += Narrow(line.GetText()) + "\n";
                used += n + 6;
            } else if (used + 4 < length && c.Has(2)) {
                c.Be16();
                out += "Transfer Crate\n";
                used += 6;
            } else {
                used += 4;
                break;
            }
        }
        progress += used;
        out += "\n";
    }
    out += "\n\n";
    return out;
}

void HandleTransferLog(std::span<const uint8_t> packet)
{
    bool valid = false;
    std::string record = FormatTransferLog(packet, &valid);
    if (!valid)
        return;
    FILE* file = std::fopen("translog.txt", "a");
    if (file == nullptr) {
        if (!g_reportedUnwritable)
            ReportMessage("the transfer log \"translog.txt\" cannot be opened; transfers are not logged\n");
        g_reportedUnwritable = true;
        return;
    }
    std::fwrite(record.data(), 1, record.size(), file);
    std::fclose(file);
}
