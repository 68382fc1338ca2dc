// The two-line description over an item that the server sends as numbered messages (0xBF 0x10):
// a title and a line of affixes ("[fire: 5/durable]"), an optional maker's text, or the message
// for an item not identified. It takes part in the owner's chain of overhead texts like the other
// texts (stacking, trimming, expiry, right click) and catches the mouse without highlighting.
//
// A text is made only through CreateLocalizedBark, which gives null for an item whose holder
// shows no gump, and replaces an earlier localized text of the same owner. It draws nothing
// until Build; Build writes both lines to the journal. The packet's worker reads the whole
// record list first: a list cut short by the packet's end drops the packet with a report and
// makes no text. Main thread only.
#pragma once

#include "gumps/interaction/OverheadText.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

inline constexpr int32_t kLocalizedBarkHue = 1153;
inline constexpr int32_t kMaxLocalizedAffixes = 10;

class LocalizedBarkGump : public BarkGump {
public:
    void Draw(const ScreenRect& clip) override;
    static constexpr GumpKind kKind = GumpKind::LocalizedBark;
    GumpKind Kind() const override { return kKind; }
    bool PassesRightClicks() const override { return false; }
    bool IsHighlightable() const override { return true; }
    bool IsTimed() const override { return m_timed; }
    // Never highlighted: hovering leaves the image as it is.
    void RedrawText(int32_t) override {}

    // Appends while fewer than ten are stored; value -1 shows no value.
    void AddAffix(uint32_t number, int16_t value);
    // A length below 1 leaves no extra text.
    void SetExtraText(const char* bytes, int32_t length);
    // Lays out and draws the title and the second line, and journals both.
    void Build();
    // tests only: lets a test read what the program keeps.
    bool IsBuilt() const { return m_built; }
    // The second line as Build makes it.
    std::u16string SecondLine() const;

    bool m_timed = true;
    bool m_identified = true;
    bool m_hasExtraText = false;
    std::string m_extraText;
    struct Affix {
        uint32_t number;
        int16_t value;
    };
    std::vector<Affix> m_affixes;

private:
    bool m_built = false;
};

// The text over owner with the title of message titleNumber (attached: the gump showing the
// item, or null); null when owner is an item whose holder shows no gump.
LocalizedBarkGump* CreateLocalizedBark(uint32_t titleNumber, Gump* attached, WorldObject* owner);

// The fields of 0xBF sub-command 0x10, read from the bytes after the sub-command.
struct LocalizedItemText {
    uint32_t serial = 0;
    uint32_t title = 0;
    bool identified = true;
    bool hasExtraText = false;
    std::string extraText;                               // the last extra text given
    std::vector<LocalizedBarkGump::Affix> affixes;       // in order, every one the packet holds
};
// Nothing when a field or record is cut short; the list ends at 0xFFFFFFFF, at 0xFFFFFFFC (not
// identified) or at the end of the bytes.
std::optional<LocalizedItemText> DecodeLocalizedItemText(std::span<const uint8_t> body);
// The worker of 0xBF 0x10: body is what follows the sub-command. Shows the text over the object
// the serial names, when it is in the world.
void ShowLocalizedItemText(std::span<const uint8_t> body);
