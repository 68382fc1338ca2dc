/*
 * Asks the player for a text when a certain word is said, matches the reply to that prompt, and
 * refuses two account names. Ask remembers the serial and the prompt id, and Answer takes only a
 * reply that repeats both, then closes the prompt. The refusal functions keep no state and compare
 * a name, which the login packets hold in a field of fixed width.
 */
#include "peer/DemoRefusals.h"

#include "net/Packet.h"
#include "net/PacketIds.h"

namespace peer {
namespace {

constexpr uint32_t kRenamePrompt = 1;
constexpr uint32_t kTitlePrompt = 2;

// Does not check the size: four bytes must be there from at on.
uint32_t U32At(const std::vector<uint8_t>& b, size_t at)
{
    return uint32_t{b[at]} << 24 | uint32_t{b[at + 1]} << 16 | uint32_t{b[at + 2]} << 8 | b[at + 3];
}

// Ends at a zero byte, at the field's width or at the packet's end, so a short packet gives a
// shorter or empty text.
std::string FieldText(const std::vector<uint8_t>& b, size_t at, size_t width)
{
    std::string text;
    for (size_t i = at; i < at + width && i < b.size() && b[i] != 0; ++i)
        text.push_back(static_cast<char>(b[i]));
    return text;
}

Bytes LoginError(uint8_t reason) { return {ToByte(PacketId::LoginError), reason}; }

} // namespace

std::optional<Bytes> DemoPrompts::Ask(const std::string& word, uint32_t playerSerial)
{
    if (word == "rename") {
        // Only one prompt is open at a time: asking again replaces one that is still unanswered.
        m_serial = playerSerial;
        m_id = kRenamePrompt;
        PacketWriter w(PacketId::TextPrompt);
        w.U32(m_serial).U32(m_id).U32(0).ZText("What name will you take?");
        return w.Finish().WireBytes();
    }
    if (word == "title") {
        m_serial = playerSerial;
        m_id = kTitlePrompt;
        PacketWriter w(PacketId::UnicodePrompt);
        w.U32(m_serial).U32(m_id).U32(0).FixedText("ENU", 4).Utf16BigEndian(u"What title will you bear?");
        return w.Finish().WireBytes();
    }
    return std::nullopt;
}

std::optional<Bytes> DemoPrompts::Answer(const std::vector<uint8_t>& b)
{
    const bool unicode = !b.empty() && b[0] == ToByte(PacketId::UnicodePrompt);
    // The size comes first because the reads below it reach byte 14. An m_id of 0 means that no
    // prompt is open.
    if (b.size() < 15 || m_id == 0 || U32At(b, 3) != m_serial || U32At(b, 7) != m_id)
        return std::nullopt;
    const uint32_t type = U32At(b, 11);
    std::string text;
    if (unicode) {
        // After the 4-byte language, the units low byte first; others than ASCII show as '?'.
        for (size_t at = 19; at + 1 < b.size(); at += 2) {
            const auto unit = static_cast<char16_t>(b[at] | b[at + 1] << 8);
            text.push_back(unit < 0x80 ? static_cast<char>(unit) : '?');
        }
    } else {
        text = FieldText(b, 15, b.size() - 15);
    }
    // Worked out before m_id is cleared, since the wording depends on it. Clearing closes the
    // prompt, so a second reply to it gets no answer.
    const bool rename = m_id == kRenamePrompt;
    m_id = 0;
    // A type of 0 and an empty text both count as declining.
    if (type == 0 || text.empty())
        return SystemLinePacket(rename ? "You keep your name." : "You bear no title.");
    return SystemLinePacket((rename ? "You are now known as " : "You now bear the title ") + text + ".");
}

std::optional<Bytes> RefusalOfAccountLogin(const std::vector<uint8_t>& accountLogin)
{
    if (FieldText(accountLogin, 1, 30) == "banned")
        return LoginError(0);
    return std::nullopt;
}

std::string AccountOfGameLogin(const std::vector<uint8_t>& gameLogin) { return FieldText(gameLogin, 5, 30); }

std::optional<Bytes> RefusalOfPlay(const std::string& account)
{
    if (account == "moved")
        return LoginError(1);
    return std::nullopt;
}

} // namespace peer
