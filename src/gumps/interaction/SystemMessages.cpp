/*
 * Brings system lines, chat channels and speech over heads to the screen and the journal. Lines
 * without a speaker reset the journal prefix and become barks with no object; speech with a
 * speaker sets the journal speaker first and then barks over that object. The 0xAE handler decodes
 * a packet and either shows it at once or, under manual translation, holds it by key until the
 * translation callback shows it. Both ways end in the same routing by speech type. The GM chat
 * switch and the held speech last from one packet to the next.
 */
#include "gumps/interaction/SystemMessages.h"

#include "core/Options.h"
#include "core/TranslationServer.h"
#include "core/Utf16.h"
#include "core/WordFilters.h"
#include "core/Report.h"
#include "core/WString.h"
#include "graphics/AsciiFonts.h"
#include "graphics/Screen.h"
#include "gumps/interaction/InteractionGumps.h"
#include "gumps/interaction/Journal.h"
#include "gumps/interaction/OverheadText.h"
#include "ui/GumpManager.h"
#include "ui/SpeechLine.h"
#include "world/Items.h"
#include "world/WorldLists.h"

#include <algorithm>
#include <map>


namespace {

// The text starts here: the name field begins at byte 18 and takes 30 bytes.
constexpr size_t kSpeechHeader = 48;
constexpr size_t kMaxSpeechUnits = 2048;

void SystemText(std::u16string_view text, int32_t hue, int32_t font, const char* language)
{
    // Must come before the bark, or the line would be entered under the speaker set last.
    ResetJournalPrefix();
    CreateUnicodeBark(nullptr, text, hue, font, language, nullptr);
}

void ChatLine(const char* tag, std::string_view name, std::u16string_view text, int32_t hue, const char* language)
{
    // A guild line reads "[Guild][name]: text".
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
    // The death packet starts the fade; speech is dropped until it ends.
    if (DeathFadeCounter != 0)
        return;
    if (GetOption(BoolOpt::ObscenityFilter)) {
        // The filter edits the buffer in place. Cutting at the first NUL afterwards drops the one
        // added here and follows any shortening.
        text.push_back(u'\0');
        FilterObscenityWide(text.data());
        text.resize(std::char_traits<char16_t>::length(text.c_str()));
    }
    // Only the low byte of the type counts. Types without a case, such as 1, 5 and 10, show
    // nothing here.
    switch (type & 0xFF) {
    case 0: case 2: case 3: case 4: case 7: case 8: case 9: case 6: {
        Item* speaker = serial == 0xFFFFFFFFu ? nullptr : FindObjectBySerial(serial);
        // Speech from an object the client doesn't know still appears, as a system line without
        // the name.
        if (speaker == nullptr) {
            SystemText(text, hue, font, language);
            return;
        }
        if (IsOnIgnoreList(serial))
            return;
        Gump* attached = nullptr;
        // A label may belong to an object shown inside an open gump, so its text is attached to
        // that gump; other speech has no such gump.
        if ((type & 0xFF) == 6) {
            SetJournalSpeaker(name, 3);
            attached = FindGumpHoldingObject(speaker);
        } else {
            SetJournalSpeaker(name, 2);
        }
        // Type 7 replaces all the texts over the speaker, while the other types only trim them.
        // Either has to happen before the new bark is added, or it would count among the old ones.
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
        // The notice comes before the first GM line only. The switch then stays at 1 until a type
        // 16 line sets it back to 0, after which the next type 15 line brings the notice again.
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
    // Every fixed field lies within these 48 bytes, so the reads below need no checks of their
    // own. A packet of exactly 48 bytes is valid and has an empty text.
    if (packet.size() < kSpeechHeader)
        return std::nullopt;
    // High byte first: bytes 0x01 0x02 give 0x0102.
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
    // A name that fills all 30 bytes has no NUL; the search then returns the field's end.
    const uint8_t* nameEnd = std::find(name, name + 30, 0);
    speech.name.assign(reinterpret_cast<const char*>(name), static_cast<size_t>(nameEnd - name));
    // An odd last byte is left out: 53 bytes hold 2 units after the header. A zero unit can end
    // the text sooner.
    size_t units = std::min(kMaxSpeechUnits, (packet.size() - kSpeechHeader) / 2);
    for (size_t i = 0; i < units; ++i) {
        char16_t unit = u16(kSpeechHeader + i * 2);
        if (unit == 0)
            break;
        speech.text.push_back(unit);
    }
    return speech;
}

namespace {

// Speech held back while its translation is asked for (manual translation), by the key the
// request carries; the oldest goes when too many wait.
std::map<int32_t, UnicodeSpeech>& HeldSpeech()
{
    static std::map<int32_t, UnicodeSpeech> held;
    return held;
}
// Keys only grow, so the map's first entry is the oldest one waiting.
int32_t g_heldKey = 0;
constexpr size_t kMaxHeldSpeech = TranslationServer::kMaxPending;

void ShowTranslatedSpeech(void*, int32_t key, const char16_t*, const char16_t* text)
{
    // An answer whose speech was already dropped to make room finds no entry and is ignored.
    auto it = HeldSpeech().find(key);
    if (it == HeldSpeech().end())
        return;
    // Taken out of the map before it is shown, so each held speech appears at most once.
    UnicodeSpeech speech = std::move(it->second);
    HeldSpeech().erase(it);
    // When no translation came, the original text is shown instead.
    ShowIncomingSpeech(speech.serial, speech.type, speech.hue, speech.font, speech.language, speech.name,
                       text != nullptr ? std::u16string(text) : speech.text);
}

// Automatic translation: the answer follows the speech as a system line.
void ShowTranslation(void*, int32_t, const char16_t* prefix, const char16_t* text)
{
    if (text != nullptr)
        ShowSystemBark(946, 3, std::u16string(prefix != nullptr ? prefix : u"") + text, "ENU");
}

} // namespace

void HandleUnicodeSpeechPacket(std::span<const uint8_t> packet)
{
    std::optional<UnicodeSpeech> speech = DecodeUnicodeSpeech(packet);
    if (!speech) {
        ReportMessage("0xAE dropped: %zu bytes, shorter than its header", packet.size());
        return;
    }
    // Manual translation holds the speech until its translation comes; a refused request (always,
    // while no translation server is connected) shows it at once.
    if (TranslationServer::IsEnabled() && !TranslationServer::IsAutomatic() &&
        TranslationServer::SetSourceLanguage(speech->language)) {
        const int32_t key = ++g_heldKey;
        if (TranslationServer::RequestTranslation(nullptr, speech->text.c_str(), ShowTranslatedSpeech, nullptr, key) !=
            -1) {
            // Stored only after the request was accepted; a refused one leaves the speech whole
            // for the direct path below.
            HeldSpeech()[key] = std::move(*speech);
            while (HeldSpeech().size() > kMaxHeldSpeech)
                HeldSpeech().erase(HeldSpeech().begin());
            return;
        }
    }
    // Copied because the call below moves the text away, and the translation request still needs
    // it.
    const std::u16string shown = speech->text;
    const std::string prefix = speech->name + ": ";
    ShowIncomingSpeech(speech->serial, speech->type, speech->hue, speech->font, speech->language, speech->name,
                       std::move(speech->text));
    if (TranslationServer::IsEnabled() && TranslationServer::IsAutomatic() &&
        TranslationServer::SetSourceLanguage(speech->language)) {
        const std::u16string label = WidenBytes(prefix);
        TranslationServer::RequestTranslation(label.c_str(), shown.c_str(), ShowTranslation, nullptr, 0);
    }
}
