// The messenger's windows and panels on a headless screen: the frame and list art, a Unicode font
// of solid glyphs, a service socket whose channel counts as open (one end of a socket pair) and
// whose queued commands the test reads, dates read in UTC, and small mailboxes.
#pragma once

#include "fixtures/FontWriters.h"
#include "graphics/ColorTables.h"
#include "graphics/UnicodeFonts.h"
#include "services/MessageStore.h"
#include "services/ServiceSocket.h"
#include "fixtures/ServiceArt.h"
#include "ui/UiFixture.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

namespace gumptest {

class MessengerTest : public uitest::UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        const char* tz = std::getenv("TZ");
        m_hadTz = tz != nullptr;
        m_savedTz = m_hadTz ? tz : "";
        setenv("TZ", "UTC", 1);
        tzset();
        std::map<char16_t, fixtures::UnicodeGlyphSpec> glyphs;
        for (char16_t c = 0x21; c < 0x80; ++c)
            glyphs[c] = fixtures::SolidUnicodeGlyph(3, 8);
        m_font = fixtures::MakeUnicodeFont(glyphs);
        for (int32_t font = 0; font < kUnicodeFontCount; ++font)
            SetUnicodeFontData(font, reinterpret_cast<const uint8_t*>(m_font.data()), m_font.size());
        RecreateServiceSocket();
        FreeMessageStore();
        FreeAddressStore();
    }
    void TearDown() override
    {
        ShutdownGumpManager();
        DeleteServiceSocket();
        if (m_peer >= 0)
            close(m_peer);
        FreeMessageStore();
        FreeAddressStore();
        SetMessengerState(0);
        UnloadUnicodeFonts();
        if (m_hadTz)
            setenv("TZ", m_savedTz.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
        UiTest::TearDown();
    }
    std::map<int32_t, fixtures::GumpArtSpec> ExtraGumpArt() override
    {
        auto art = fixtures::MakeDemoTextControlGumpArt();
        art.merge(fixtures::DemoServiceGumpArt());
        return art;
    }

    // The service socket gets a connected handle; what it queues stays in its send buffer.
    void OpenChannel()
    {
        int pair[2] = {-1, -1};
        ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
        GetServiceSocket()->AdoptHandle(pair[0]);
        m_peer = pair[1];
    }
    // The commands queued so far, one per text, without their CR LF; the buffer is emptied.
    std::vector<std::u16string> TakeQueued()
    {
        std::vector<std::u16string> out;
        CGMSSock* socket = GetServiceSocket();
        const uint8_t* bytes = socket->SendBytes();
        std::u16string current;
        for (int32_t i = 0; i + 1 < socket->QueuedBytes(); i += 2) {
            char16_t unit = static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8));
            if (unit != 0) {
                current.push_back(unit);
                continue;
            }
            if (current.size() >= 2 && current.compare(current.size() - 2, 2, u"\r\n") == 0)
                current.resize(current.size() - 2);
            out.push_back(current);
            current.clear();
        }
        DrainQueued();
        return out;
    }
    void DrainQueued()
    {
        // Recreating the socket would drop the handle too: send what is queued into the pair.
        CGMSSock* socket = GetServiceSocket();
        while (socket->QueuedBytes() > 0 && socket->IsConnected())
            if (!socket->Flush())
                break;
        if (m_peer >= 0) {
            uint8_t sink[4096];
            while (recv(m_peer, sink, sizeof sink, MSG_DONTWAIT) > 0) {
            }
        }
    }

    // Aria's three (11 Bram 3/1, 12 Cato 3/2, 13 Dara 3/3, Dara's unread), Brin's one (21) and two
    // greeting cards from Velmora without a recipient (31, 32).
    static void FillMessages()
    {
        auto entry = [](int32_t id, const char16_t* to, const char16_t* from, int32_t day, const char16_t* subject,
                        int32_t read) {
            std::string d = "Fri Mar " + std::to_string(day) + " 10:00:00 2024 +0000";
            return std::u16string(u"") + WidenId(id) + u"\r\nTo: \"" + to + u"\"<" + (to[0] ? to : u"") +
                   u"@m>\r\nFrom: \"" + from + u"\"<" + from + u"@m>\r\nDate: " + std::u16string(d.begin(), d.end()) +
                   u"\r\nSubject: " + subject + u"\r\nRead: " + (read ? u"1" : u"0") + u"\r\n";
        };
        ResetMessageStore();
        ParseMessageList(entry(11, u"Aria", u"Bram", 1, u"one", 1) + entry(12, u"Aria", u"Cato", 2, u"two", 1) +
                         entry(13, u"Aria", u"Dara", 3, u"three", 0) + entry(21, u"Brin", u"Eda", 4, u"four", 1) +
                         entry(31, u"", u"Velmora", 5, u"card", 1) + entry(32, u"", u"Velmora", 6, u"card", 1));
        SetMessengerState(2);
    }
    static std::u16string WidenId(int32_t id)
    {
        std::string s = std::to_string(id);
        return std::u16string(s.begin(), s.end());
    }
    // A fixed entry (the greeting cards' sender) and two others.
    static void FillAddresses()
    {
        std::u16string fixed = u"<Velmora@m> \"Velmora Greetings\" (";
        fixed += char16_t{2};
        ParseAddressList(fixed + u")\r\n<bo@m> \"Bo\" ()\r\n<ann@m> \"Ann\" (guild)\r\n.\r\n");
    }

    static bool TextColourAt(Gump* gump, uint16_t colour)
    {
        uint16_t screen = IsUse565() ? Convert555To565(colour) : colour;
        const uint16_t* block = gump->ImageBlock(0);
        const uint16_t* pixels = GumpBlockPixels(block);
        for (int32_t y = 0; y < GumpBlockHeight(block); ++y)
            for (int32_t x = 0; x < GumpBlockWidth(block); ++x)
                if (pixels[static_cast<size_t>(y) * gump->m_stride + x] == screen)
                    return true;
        return false;
    }
    // FNV-1a of the presented pixels of a rectangle.
    uint64_t ScreenHash(const ScreenRect& r) const
    {
        uint64_t hash = 1469598103934665603ull;
        for (int32_t y = r.top; y < r.bottom; ++y)
            for (int32_t x = r.left; x < r.right; ++x) {
                hash = (hash ^ Shown(x, y)) * 1099511628211ull;
            }
        return hash;
    }

    std::string m_font;
    int m_peer = -1;

private:
    bool m_hadTz = false;
    std::string m_savedTz;
};

} // namespace gumptest
