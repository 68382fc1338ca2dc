/*
 * Carries character creation from the first screen to the packet that ends it. The three Open
 * functions bring up one step after another; the appearance screen stays alive after its step,
 * because the town step still reads the choices from it. ApplyCharacterCreation gathers
 * everything: it copies the appearance into CreationChoices(), beside the skills already held
 * there, adds the location byte and a free slot, and passes the result to SendCreateCharacter. A
 * town is a position in Login().locations until StartingLocationByte turns it into the server's
 * index. ReadCityText stands apart and only fetches a town's description.
 */
#include "login/CharacterCreation.h"

#include "login/CharCreationGump.h"

#include "login/CharacterSelect.h"
#include "login/LoginState.h"
#include "login/ProfessionGump.h"
#include "login/Professions.h"

#include "core/CharacterData.h"
#include "core/Config.h"
#include "core/ConfigKeys.h"
#include "core/Language.h"
#include "core/Memory.h"
#include "core/StringTable.h"
#include "core/WString.h"
#include "core/NameValidation.h"
#include "core/ServerConfigFiles.h"
#include "core/Session.h"
#include "net/GameConnection.h"
#include "net/PacketBuilders.h"
#include "login/TownMapGump.h"
#include "ui/GumpManager.h"

#include <algorithm>
#include <array>
#include <string>

void OpenProfessionGump()
{
    // The list is hidden, not deleted: FreeCharacterSlot still needs its row keys at the end of
    // creation.
    if (LoginGump* login = Login().loginGump; login != nullptr && IsValidObject(login))
        login->m_visible = 0;
    if (ProfessionGump* old = GetProfessionGump(); old != nullptr && IsValidObject(old))
        delete old;
    AttachGump(new ProfessionGump, nullptr);
}

// A screen kept from an earlier visit is shown again with every choice it holds.
void OpenAppearanceScreen()
{
    if (CharCreationGump* kept = GetCharCreationGump(); kept != nullptr && IsValidObject(kept)) {
        kept->m_visible = 1;
        return;
    }
    AttachGump(new CharCreationGump, nullptr);
}

void OpenTownChoice()
{
    // A map made earlier still waits for the server's answer to its creation.
    if (GetTownMapGump() != nullptr)
        return;
    auto* map = new TownMapGump(GetCharCreationGump(), 5528);
    if (IsAdvancedProfessionMode()) {
        AddLoginScreenButtons(map);
        AttachGump(map, nullptr);
        return;
    }
    // Never shown: the town is drawn among the locations the server offered and sent at once.
    AddLoginScreenButtons(map);
    map->selectedTown = map->describedTown = DrawStartingTown();
    // The map is not attached on this path, yet it still goes along as the owner of the waiting
    // box.
    ApplyCharacterCreation(map->describedTown, map);
}

int32_t DrawStartingTown()
{
    // Drawn among the locations the server offered, so every one of them can come up.
    const auto count = static_cast<int32_t>(Login().locations.size());
    // Town numbers stop at 8, so 12 offered locations still give a limit of 9, while 3 give a
    // limit of 3. Without a list the draw has no effect on the packet, since StartingLocationByte
    // then returns 0xFF for every town.
    return RandomBelow(count > 0 ? std::min(count, 9) : 9);
}

uint8_t StartingLocationByte(int32_t town)
{
    const std::vector<StartingLocation>& list = Login().locations;
    if (list.empty())
        return 0xFF;
    // A town past the list, or on a hole, takes the first entry the server sent.
    if (town < 0 || town >= static_cast<int32_t>(list.size()) || list[static_cast<size_t>(town)].index < 0)
        town = 0;
    // The entry's own index is sent, not its position in the list. Should the first entry itself
    // hold -1, the cast gives 0xFF, the same byte as for an empty list.
    return static_cast<uint8_t>(list[static_cast<size_t>(town)].index);
}

int32_t FreeCharacterSlot()
{
    LoginGump* login = Login().loginGump;
    if (login == nullptr || !IsValidObject(login))
        return 0;
    // One element more than there are slots, because the test below lets a key equal to
    // kCharacterSlotCount through.
    bool taken[kCharacterSlotCount + 1] = {};
    const int32_t rows = std::min(GetCharacterSlotCount(), static_cast<int32_t>(login->rowKeys.size()));
    for (int32_t i = 0; i < rows; ++i)
        if (const int32_t key = login->rowKeys[static_cast<size_t>(i)]; key >= 0 && key <= kCharacterSlotCount)
            taken[key] = true;
    // Keys 0, 1 and 3 in use give slot 2. With every slot taken the result is kCharacterSlotCount,
    // which is no valid index into the slots, so a caller must test it first.
    int32_t slot = 0;
    while (slot < kCharacterSlotCount && taken[slot])
        ++slot;
    return slot;
}

void ApplyCharacterCreation(int32_t town, Gump* owner)
{
    CharCreationGump* screen = GetCharCreationGump();
    // Everything about the figure is read from this screen, so without it nothing is stored or
    // sent.
    if (screen == nullptr || !IsValidObject(screen))
        return;
    CreationChoicesRecord& c = CreationChoices();
    const bool female = screen->female != 0;
    // The packet counts hues from one and the pickers from zero: picker hue 0 goes out as 1.
    auto wire = [](int32_t hue) { return static_cast<uint16_t>(hue + 1); };
    c.gender = female ? 1 : 0;
    c.skinHue = wire(screen->hues[CharCreationGump::kSkin]);
    c.hairStyle = static_cast<uint16_t>(screen->hairItem);
    c.hairHue = wire(screen->hues[CharCreationGump::kHair]);
    // The screen may still hold a style picked while the figure was male, so a female is forced to
    // none here.
    c.facialHairStyle = female ? 0 : static_cast<uint16_t>(screen->facialHairItem);
    c.facialHairHue = wire(screen->hues[CharCreationGump::kFacialHair]);
    c.shirtHue = wire(screen->hues[CharCreationGump::kShirt]);
    c.pantsHue = wire(screen->hues[CharCreationGump::kPants]);
    c.startingTown = StartingLocationByte(town);

    LoginState& login = Login();
    const int32_t slot = FreeCharacterSlot();
    login.currentCharacterSlot = slot;
    SpeechStyle& style = GetSpeechStyle();
    // A new character starts from these two fixed hues, where an existing one gets those stored
    // for its slot in RememberPlayed.
    style.currentSpeechHue = 90;
    style.currentEmoteHue = 549;
    if (slot < kCharacterSlotCount)
        login.slots[static_cast<size_t>(slot)].name = GetCharacterName();
    WriteConfigKey(ConfigKey::PlayerName, GetCharacterName());
    WriteConfigKey(ConfigKey::DefaultChar, std::to_string(slot));

    CharacterCreationValues v;
    v.sex = c.gender;
    v.strength = c.strength;
    v.dexterity = c.dexterity;
    v.intelligence = c.intelligence;
    v.skill1 = c.skill1;
    v.value1 = c.skill1Value;
    v.skill2 = c.skill2;
    v.value2 = c.skill2Value;
    v.skill3 = c.skill3;
    v.value3 = c.skill3Value;
    v.skinHue = c.skinHue;
    v.hairStyle = c.hairStyle;
    v.hairHue = c.hairHue;
    v.facialHairStyle = c.facialHairStyle;
    v.facialHairHue = c.facialHairHue;
    v.serverIndex = static_cast<uint8_t>(login.creationServerIndex);
    v.startingLocation = c.startingTown;
    v.slot = static_cast<uint32_t>(slot);
    v.shirtHue = c.shirtHue;
    v.pantsHue = c.pantsHue;
    SendCreateCharacter(v, owner);
}

namespace {

bool IsEndMark(const WString* entry)
{
    static constexpr char16_t kMark[] = u".END";
    // The length is tested first, so the loop can read four characters without running past the
    // text, and an entry with trailing blanks is not a mark.
    if (entry == nullptr || entry->GetText() == nullptr || entry->GetLength() != 4)
        return false;
    for (int32_t i = 0; i < 4; ++i) {
        char16_t c = entry->GetText()[i];
        if (c >= u'a' && c <= u'z')
            c = static_cast<char16_t>(c - u'a' + u'A');
        if (c != kMark[i])
            return false;
    }
    return true;
}

} // namespace

std::optional<std::u16string> ReadCityText(int32_t town)
{
    // A negative town would skip the search below and return the first block, which belongs to no
    // town.
    if (town < 0)
        return std::nullopt;
    const StringTable* table = GetStringTable("citytext", GetLanguageCode(), "citytext", false, false, false);
    if (table == nullptr)
        return std::nullopt;
    int32_t entry = 0;
    // The increment also runs after the step that finds the last mark, so entry ends on the first
    // paragraph behind it. Town 0 stops after one mark and reads the second block.
    for (int32_t marks = 0; marks < town + 1; ++entry) {
        const WString* s = table->GetString(entry);
        if (s == nullptr)
            return std::nullopt;
        if (IsEndMark(s))
            ++marks;
    }
    std::u16string text;
    bool any = false;
    for (const WString* s = table->GetString(entry); s != nullptr && !IsEndMark(s); s = table->GetString(++entry)) {
        if (any)
            text += u"\n\n";
        if (s->GetText() != nullptr)
            text.append(s->GetText(), static_cast<size_t>(std::max(0, s->GetLength())));
        any = true;
    }
    // A block without a paragraph describes nothing.
    if (!any)
        return std::nullopt;
    return text;
}

// --- The creation packet

void SendCreateCharacter(const CharacterCreationValues& values, Gump* owner)
{
    ShowLoginPopup("Creating character... ", owner, true, false, false, true);
    // A new character starts from the settings the server holds: each one it sends is sent back
    // at once, so the server keeps it for this character too.
    ServerConfigFiles::SetResendFlag(true);
    // Built only after the flag is set, because the block carries the flag's value.
    const std::array<uint8_t, 30> block =
        ClientInfoBlock(ServerConfigFiles::ResendFlag() ? 1 : 0, static_cast<uint8_t>(CreationChoices().profession));
    SendPacket(BuildCreateCharacter(GetCharacterName(), std::span<const uint8_t, 30>(block), values));
}
