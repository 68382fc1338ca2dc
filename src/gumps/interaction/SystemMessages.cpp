#include "gumps/interaction/SystemMessages.h"

#include "core/Options.h"
#include "core/Utf16.h"
#include "core/WordFilters.h"
#include "core/Report.h"
#include "core/WString.h"
#include "graphics/AsciiFonts.h"
#include "gumps/interaction/InteractionGumps.h"
#include "gumps/interaction/Journal.h"
#include "gumps/interaction/OverheadText.h"
#include "ui/GumpManager.h"
#include "ui/SpeechLine.h"
#include "world/Items.h"
#include "world/WorldLists.h"

#include <algorithm>

uint8_t DeathScreenActive = 0;

namespace {

constexpr size_t kSpeechHeader = 48;
constexpr size_t kMaxSpeechUnits = 2048;

void SystemText(std::u16string_view text, int32_t hue, int32_t font, const char* language)
{
    ResetJournalPrefix();
    CreateUnicodeBark(nullptr, text, hue, font, language, nullptr);
}

void ChatLine(const char* tag, std::string_view name, std::u16string_view text, int32_t hue, const char* language)
{
    std::u16string line = WidenBytes(tag) + u"[" + WidenBytes(name) + u"]: " + std::u16string(text);
    SystemText(line, hue, 3, language);
}

} // namespace

void ShowSystemMessage(int32_t hue, int32_t font, const char* text)
{
    if (!IsAsciiFontLoaded(font) || text == nullptr)
        return;
    ResetJournalPrefix();
    CreateBark(nullptr, text, hue, font, nullptr, false);
}

void ShowBarkText(const char* text, int32_t hue, int32_t font) { ShowSystemMessage(hue, font, text); }

void ShowSystemBark(int32_t hue, int32_t font, std::u16string_view text, const char* language)
{
    SystemText(text, hue, font, language);
}

void ShowIncomingSpeech(uint32_t serial, int32_t type, int32_t hue, int32_t font, const char* language,
                        std::string_view name, std::u16string text)
{
    if (DeathScreenActive != 0)
        return;
    if (GetOption(BoolOpt::ObscenityFilter)) {
        text.push_back(u'\0');
        FilterObscenityWide(text.data());
        text.resize(std::char_traits<char16_t>::length(text.c_str()));
    }
    switch (type & 0xFF) {
    case 0: case 2: case 3: case 4: case 7: case 8: case 9: case 6: {
        Item* speaker = serial == 0xFFFFFFFFu ? nullptr : FindObjectBySerial(serial);
        if (speaker == nullptr) {
            SystemText(text, hue, font, language);
            return;
        }
        if (IsOnIgnoreList(serial))
            return;
        Gump* attached = nullptr;
        if ((type & 0xFF) == 6) {
            SetJournalSpeaker(name, 3);
            attached = FindGumpHoldingObject(speaker);
        } else {
            SetJournalSpeaker(name, 2);
        }
        if ((type & 0xFF) == 7)
            ClearOverheadTexts(speaker);
        else
            TrimOverheadTexts(speaker);
        CreateUnicodeBark(speaker, text, hue, font, language, attached);
        return;
    }
    case 13:
        if (!GetOption(BoolOpt::IgnoreGuildChat))
            ChatLine("[Guild]", name, text, GetOption(ColorOpt::GuildChatColor), language);
        return;
    case 14:
        if (!GetOption(BoolOpt::IgnoreAllianceChat))
            ChatLine("[Alliance]", name, text, GetOption(ColorOpt::AllianceChatColor), language);
        return;
    case 15:
        if (GmChatSwitch == 0) {
            const WString* notice = GetGumpText(1074834);
            if (notice != nullptr && notice->GetText() != nullptr)
                SystemText(notice->GetText(), 34, 3, language);
            GmChatSwitch = 1;
        }
        ChatLine("[GM]", name, text, 34, language);
        return;
    case 16:
        GmChatSwitch = 0;
        ChatLine("[GM]", name, text, 34, language);
        return;
    default: return;
    }
}

std::optional<UnicodeSpeech> DecodeUnicodeSpeech(std::span<const uint8_t> packet)
{
    if (packet.size() < kSpeechHeader)
        return std::nullopt;
    auto u16 = [&](size_t at) { return static_cast<uint16_t>(packet[at] << 8 | packet[at + 1]); };
    UnicodeSpeech speech;
    speech.serial = static_cast<uint32_t>(packet[3]) << 24 | static_cast<uint32_t>(packet[4]) << 16 |
                    static_cast<uint32_t>(packet[5]) << 8 | packet[6];
    speech.body = u16(7);
    speech.type = packet[9];
    speech.hue = u16(10);
    speech.font = u16(12);
    for (size_t i = 0; i < 3; ++i)
        speech.language[i] = static_cast<char>(packet[14 + i]);
    const uint8_t* name = packet.data() + 18;
    const uint8_t* nameEnd = std::find(name, name + 30, 0);
    speech.name.assign(reinterpret_cast<const char*>(name), static_cast<size_t>(nameEnd - name));
    size_t units = std::min(kMaxSpeechUnits, (packet.size() - kSpeechHeader) / 2);
    for (size_t i = 0; i < units; ++i) {
        char16_t unit = u16(kSpeechHeader + i * 2);
        if (unit == 0)
            break;
        speech.text.push_back(unit);
    }
    return speech;
}

void HandleUnicodeSpeechPacket(std::span<const uint8_t> packet)
{
    std::optional<UnicodeSpeech> speech = DecodeUnicodeSpeech(packet);
    if (!speech) {
        ReportMessage("0xAE dropped: %zu bytes, shorter than its header", packet.size());
        return;
    }
    ShowIncomingSpeech(speech->serial, speech->type, speech->hue, speech->font, speech->language, speech->name,
                       std::move(speech->text));
}
