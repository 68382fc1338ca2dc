// The object property cache, its requests and texts, and the packets that feed it.
//
// Request times are compared by unsigned difference, so requests expire across the wrap of the
// millisecond clock. Replies are read within the packet: a record's text length is bounded by
// the bytes left and an odd length drops its last byte.
#include "gumps/character/ObjectProperties.h"

#include "core/Clock.h"
#include "core/LocalizedText.h"
#include "core/ProgramState.h"
#include "core/Session.h"
#include "core/WString.h"
#include "gumps/character/CharacterGumps.h"
#include "gumps/interaction/LocalizedBark.h"
#include "net/Dispatcher.h"
#include "net/GameConnection.h"
#include "net/Packet.h"
#include "net/PacketBuilders.h"
#include "net/PacketIds.h"
#include "net/Socket.h"
#include "ui/MouseInput.h"
#include "world/Items.h"
#include "world/Mobile.h"
#include "world/WorldObject.h"
#include "world/ObjectUse.h"
#include "world/WorldLists.h"

#include <map>
#include <memory>

namespace {

constexpr int32_t kFeatureProperties = 5;
constexpr uint32_t kAmountAndName = 1050039;
constexpr uint32_t kStrengthRequirement = 1061170;

// Orders serials as signed numbers, so 0x80000000 sorts before 1. TrimPropertyCache walks the map
// in this order, so it also decides which lists go first within a pass.
struct SignedOrder {
    bool operator()(uint32_t a, uint32_t b) const { return static_cast<int32_t>(a) < static_cast<int32_t>(b); }
};

struct PropertyState {
    std::map<uint32_t, std::unique_ptr<PropertyList>, SignedOrder> cache;
    std::map<uint32_t, uint32_t> pending; // serial -> time sent (0 not yet)
    // Set by the latest revision notice and applied to the whole queue at send time, not just to
    // the serial that notice named.
    bool batched = false;
    ItemPropsListener* itemProps = nullptr;
};
PropertyState& State()
{
    static PropertyState state;
    return state;
}

uint32_t HeldSerial() { return DraggedItem.serial; }

// Changes only a to z, at the start and after a space, tab or newline: "iron sword" becomes "Iron
// Sword".
void Capitalize(std::u16string& text)
{
    bool start = true;
    for (char16_t& c : text) {
        if (start && c >= u'a' && c <= u'z')
            c = static_cast<char16_t>(c - 32);
        start = c == u' ' || c == u'\t' || c == u'\n';
    }
}

std::u16string Localized(uint32_t number, std::u16string_view arguments)
{
    WString out;
    GetLocalizedString(out, static_cast<int32_t>(number), true);
    if (!arguments.empty()) {
        // Copied because a string_view need not end in a null, which the pointer passed below
        // relies on.
        std::u16string args(arguments);
        FormatLocalizedArgs(out, args.c_str(), static_cast<int32_t>(number), false);
    }
    return out.GetText() != nullptr ? std::u16string(out.GetText()) : std::u16string();
}

bool PropertiesFeatureOn() { return HasFeatureFlag(kFeatureProperties) || IsEditServerMode(); }

} // namespace

bool IsPropertyListStale(uint32_t serial, int32_t revision)
{
    auto it = State().cache.find(serial);
    if (it == State().cache.end() || !it->second)
        return true;
    // An equal or newer held revision counts as fresh: with 5 held, a notice of 5 asks for nothing
    // and 6 makes the list stale.
    return it->second->revision < revision;
}

// Evicts up to count lists in three passes of rising severity: objects that can't be found, then
// objects without a parent, then whatever is left. The dragged item's list is skipped in every
// pass, so fewer than count may go.
void TrimPropertyCache(size_t count)
{
    auto& cache = State().cache;
    size_t evicted = 0;
    for (int pass = 0; pass < 3 && evicted < count; ++pass) {
        for (auto it = cache.begin(); it != cache.end() && evicted < count;) {
            uint32_t serial = it->first;
            Item* object = serial == HeldSerial() ? nullptr : FindObjectBySerial(serial);
            bool evict = false;
            if (serial != HeldSerial()) {
                if (pass == 0)
                    evict = object == nullptr;
                else if (pass == 1)
                    evict = object == nullptr || object->m_parent == nullptr;
                else
                    evict = true;
            }
            if (evict) {
                it = cache.erase(it);
                ++evicted;
            } else {
                ++it;
            }
        }
    }
}

void AddProperty(uint32_t serial, int32_t revision, uint32_t number, std::u16string_view text)
{
    auto& cache = State().cache;
    auto it = cache.find(serial);
    // Trimming comes before the insertion, so the new list can't be evicted by its own arrival.
    // The test is "greater than", so the cache can reach the bound plus one before a new serial
    // triggers it.
    if (it == cache.end() && cache.size() > kPropertyCacheBound)
        TrimPropertyCache(kPropertyEvictionBlock);
    std::unique_ptr<PropertyList>& list = cache[serial];
    // A different revision starts an empty list, so entries of two revisions never mix.
    if (!list || list->revision != revision) {
        list = std::make_unique<PropertyList>();
        list->revision = revision;
    }
    // A placeholder whose revision happens to match is reused rather than replaced, so its state
    // must be reset here.
    list->state = 0;
    // A repeated number keeps its latest text and moves to the end: adding 1, 2, 1 leaves 2, 1.
    // Order matters because the first entry serves as the title.
    for (auto e = list->entries.begin(); e != list->entries.end(); ++e)
        if (e->number == number) {
            list->entries.erase(e);
            break;
        }
    list->entries.push_back(PropertyEntry{number, std::u16string(text)});
}

bool IsPropertyPlaceholder(uint32_t serial)
{
    auto it = State().cache.find(serial);
    return it != State().cache.end() && it->second && it->second->state == 4;
}

// Leaves an empty list in state 4 instead of a gap, so FindPropertyList returns a list with no
// entries and IsPropertyPlaceholder is true until AddProperty fills it.
void ForgetPropertyList(uint32_t serial)
{
    auto& cache = State().cache;
    // Noted before the erase: replacing a list doesn't grow the cache, so only a new serial may
    // cause a trim.
    bool had = cache.count(serial) != 0;
    cache.erase(serial);
    if (!had && cache.size() > kPropertyCacheBound)
        TrimPropertyCache(kPropertyEvictionBlock);
    auto list = std::make_unique<PropertyList>();
    list->state = 4;
    cache[serial] = std::move(list);
}

// Sends nothing: each waiting serial becomes a placeholder and its request is dropped.
// QueuePropertyPlaceholders can queue them again.
void FlushPendingPropertyRequests()
{
    std::map<uint32_t, uint32_t> pending = std::move(State().pending);
    // A moved-from map has no guaranteed contents, so it is emptied explicitly.
    State().pending.clear();
    for (const auto& [serial, time] : pending)
        if (serial != 0)
            ForgetPropertyList(serial);
}

void QueuePropertyPlaceholders()
{
    for (const auto& [serial, list] : State().cache)
        if (list && list->state == 4)
            State().pending.emplace(serial, 0);
}

// emplace leaves an existing entry alone, so queueing a serial already in flight neither resets
// its time nor sends it twice.
void QueuePropertyRequest(uint32_t serial) { State().pending.emplace(serial, 0); }

void DropPropertyList(uint32_t serial) { State().cache.erase(serial); }

void PropertyListComplete(uint32_t serial)
{
    // Erasing the request frees its in-flight slot before the listener is told.
    State().pending.erase(serial);
    if (State().itemProps != nullptr)
        State().itemProps->OnPropertyListComplete(serial);
}

void SetItemPropsListener(ItemPropsListener* listener) { State().itemProps = listener; }

// The count includes the title entry; a placeholder and an unknown serial both give 0.
int32_t PropertyCount(uint32_t serial)
{
    const PropertyList* list = FindPropertyList(serial);
    return list != nullptr ? static_cast<int32_t>(list->entries.size()) : 0;
}

// The cache keeps ownership. The pointer dies when the list is trimmed, dropped, forgotten or
// replaced by another revision, so don't hold it across those calls.
const PropertyList* FindPropertyList(uint32_t serial)
{
    auto it = State().cache.find(serial);
    return it != State().cache.end() ? it->second.get() : nullptr;
}

size_t PropertyCacheSize() { return State().cache.size(); }
size_t PendingPropertyRequestCount() { return State().pending.size(); }
bool IsBatchedPropertyRequests() { return State().batched; }

void ResetPropertyCaches()
{
    State().pending.clear();
    // The dragged item's list survives this, since trimming skips it.
    TrimPropertyCache(State().cache.size());
}

// Works in two steps: first it clears dead requests and counts those in flight, then it sends
// unsent ones until the limit is reached. What doesn't fit stays queued for a later call.
void RequestObjectProperties()
{
    if (RightButtonHeld)
        return;
    if (!IsInWorld() && !IsInGame())
        return;
    PropertyState& state = State();
    uint32_t now = GetClockMs();
    int32_t inFlight = 0;
    for (auto it = state.pending.begin(); it != state.pending.end();) {
        // Time 0 means unsent, and such an entry can't expire. An expired request is erased, not
        // resent, so it must be queued again.
        bool expired = it->second != 0 && ElapsedTicks(now, it->second) > kPropertyRequestTimeout;
        if (expired || FindObjectBySerial(it->first) == nullptr) {
            it = state.pending.erase(it);
            continue;
        }
        if (it->second != 0)
            ++inFlight;
        ++it;
    }
    if (inFlight >= kPropertyRequestsInFlight)
        return;
    PacketWriter batch(PacketId::ObjectProperties);
    int32_t batchCount = 0;
    for (auto& [serial, time] : state.pending) {
        if (inFlight >= kPropertyRequestsInFlight)
            break;
        if (time != 0)
            continue;
        // Batched mode gathers the serials into one packet sent after the loop; otherwise each
        // serial goes out in its own packet.
        if (state.batched) {
            batch.U32(serial);
            ++batchCount;
        } else {
            SendPacket(BeginGeneralInfo(GeneralInfoCommand::PropertyRequest).U32(serial).Finish());
        }
        // A clock reading of 0 is stored as 1, because 0 would mark the request as still unsent.
        time = now != 0 ? now : 1;
        ++inFlight;
    }
    if (batchCount > 0)
        SendPacket(batch.Finish());
}

// Uses the first cached entry as the title. Without one, a non-mobile object gets a name built
// from its graphic, and anything else gets an empty title.
void FormatPropertyTitle(uint32_t serial, std::u16string& out, bool centre, bool keepAmount)
{
    out.clear();
    if (centre)
        out += u"<CENTER>";
    const PropertyList* list = FindPropertyList(serial);
    if (list != nullptr && !list->entries.empty()) {
        const PropertyEntry& first = list->entries.front();
        std::u16string_view args = first.text;
        if (!keepAmount && first.number == kAmountAndName) {
            size_t tab = args.find(u'\t');
            // Keeps the tab so the first argument becomes empty while the second stays in place:
            // "12\tgold coin" turns into "\tgold coin".
            args = tab == std::u16string_view::npos ? std::u16string_view() : args.substr(tab);
        }
        std::u16string text = Localized(first.number, args);
        // The emptied amount can leave a leading space, which is removed before capitalizing.
        if (!keepAmount && first.number == kAmountAndName && !text.empty() && text[0] == u' ')
            text.erase(0, 1);
        Capitalize(text);
        out += text;
    } else if (Item* object = FindObjectBySerial(serial); object != nullptr && !object->IsMobile()) {
        // The graphic is an offset into the localized names: graphic 3821 reads text 1023821. An
        // amount of 12 then appends " 12", whatever keepAmount says.
        std::u16string name = Localized(1020000u + object->m_graphic, u"");
        if (object->m_amount > 1) {
            name.push_back(u' ');
            for (char c : std::to_string(object->m_amount))
                name.push_back(static_cast<char16_t>(c));
        }
        Capitalize(name);
        out += name;
    }
    if (centre)
        out += u"</CENTER>";
}

// Lists the entries after the title, so at least two are needed. With fewer, quiet leaves out
// empty and otherwise a fixed sentence is given.
void BuildPropertyTooltip(uint32_t serial, std::u16string& out, bool centre, bool quiet)
{
    out.clear();
    const PropertyList* list = FindPropertyList(serial);
    if (list != nullptr && list->entries.size() >= 2) {
        if (centre)
            out += u"<CENTER>";
        for (size_t i = 1; i < list->entries.size(); ++i) {
            const PropertyEntry& e = list->entries[i];
            std::u16string line = Localized(e.number, e.text);
            Capitalize(line);
            bool red = false;
            if (e.number == kStrengthRequirement && ThePlayer != nullptr) {
                int64_t value = 0;
                // Reads leading digits only, so text without them gives 0. Stopping past 1000000
                // keeps long digit runs from overflowing. A requirement of 95 against a strength
                // of 80 turns the line red; 80 against 80 does not.
                for (char16_t c : e.text) {
                    if (c < u'0' || c > u'9')
                        break;
                    value = value * 10 + (c - u'0');
                    if (value > 1000000)
                        break;
                }
                red = value > ThePlayer->m_strength;
            }
            if (red)
                out += u"<BASEFONT COLOR=#FF0000>" + line + u"<BASEFONT COLOR=#FFFFFF>";
            else
                out += line;
            if (i + 1 < list->entries.size())
                out += u"<BR>";
        }
        if (centre)
            out += u"</CENTER>";
        return;
    }
    if (quiet)
        return;
    out = centre ? u"<CENTER>No significant properties...</CENTER>" : u"No significant properties...";
}

void HandlePropertyRevision(uint32_t serial, int32_t revision, bool batched)
{
    // Stored even when the list turns out to be fresh, since requests already queued use it too.
    State().batched = batched;
    if (!IsPropertyListStale(serial, revision))
        return;
    // When the listener asks for it, a stale list of an object without a parent becomes a
    // placeholder and no request is queued. Objects that have a parent or can't be found are
    // queued as usual.
    if (State().itemProps != nullptr && State().itemProps->ForgetsStaleListsOnTheGround()) {
        Item* object = FindObjectBySerial(serial);
        if (object != nullptr && object->m_parent == nullptr)
            ForgetPropertyList(serial);
        else
            QueuePropertyRequest(serial);
    } else {
        QueuePropertyRequest(serial);
    }
}

void HandleItemRevision(std::span<const uint8_t> packet)
{
    PacketReader r(packet);
    uint32_t serial = r.U32();
    auto revision = static_cast<int32_t>(r.U32());
    if (r.ok())
        HandlePropertyRevision(serial, revision, true);
}

// Replaces the whole list of one serial from a reply. Records are read until a zero number or
// fewer than 4 bytes remain, and completion is reported even if there were none.
void HandleObjectProperties(std::span<const uint8_t> packet)
{
    PacketReader r(packet);
    uint16_t kind = r.U16();
    uint32_t serial = r.U32();
    r.U8();
    r.U8();
    auto revision = static_cast<int32_t>(r.U32());
    if (!r.ok() || kind > 1)
        return;
    // Dropped first because AddProperty would otherwise merge into a held list of the same
    // revision and keep entries the reply no longer has.
    DropPropertyList(serial);
    while (r.Remaining() >= 4) {
        uint32_t number = r.U32();
        if (number == 0 || !r.ok())
            break;
        size_t bytes = r.Remaining() >= 2 ? r.U16() : 0;
        bytes = std::min(bytes, r.Remaining());
        std::span<const uint8_t> raw = r.Bytes(bytes);
        std::u16string text;
        // Text is low byte first: 0x41 0x00 gives "A". It is cut at 511 characters, but the
        // record's bytes were already consumed, so the next record still starts in the right
        // place.
        for (size_t i = 0; i + 1 < raw.size() && text.size() < 511; i += 2)
            text.push_back(static_cast<char16_t>(raw[i] | raw[i + 1] << 8));
        AddProperty(serial, revision, number, text);
    }
    PropertyListComplete(serial);
}

// One command carries two meanings: item text when the property feature is off, a revision notice
// when it is on. The notice holds serial and revision, high byte first, so 40 00 00 01 is
// 0x40000001; shorter bodies are ignored.
void HandlePropertyOrItemText(std::span<const uint8_t> body)
{
    if (!PropertiesFeatureOn()) {
        ShowLocalizedItemText(body);
        return;
    }
    if (body.size() < 8)
        return;
    uint32_t serial = uint32_t{body[0]} << 24 | uint32_t{body[1]} << 16 | uint32_t{body[2]} << 8 | body[3];
    auto revision = static_cast<int32_t>(uint32_t{body[4]} << 24 | uint32_t{body[5]} << 16 | uint32_t{body[6]} << 8 | body[7]);
    HandlePropertyRevision(serial, revision, false);
}

void RegisterObjectPropertyHandlers()
{
    SetPacketHandler(PacketId::ItemRevision, HandleItemRevision);
    SetPacketHandler(PacketId::ObjectProperties, HandleObjectProperties);
    SetGeneralInfoHandler(GeneralInfoCommand::LocalizedItemText, HandlePropertyOrItemText);
    SetPacketHandler(PacketId::TransferLog, HandleTransferLog);
}

bool WantsPropertyList(const WorldObject* object)
{
    if (object == nullptr)
        return false;
    if (object->IsContainer())
        return true;
    // This check must precede the cast below, which assumes a StaticObject.
    if (!object->IsStaticBased())
        return false;
    int32_t g = static_cast<const StaticObject*>(object)->m_graphic;
    // Both ends of each range are included: 3086 matches and 3087 does not.
    return (g >= 2979 && g <= 3086) || (g >= 3796 && g <= 3806) || (g >= 4453 && g <= 4484) ||
           (g >= 4759 && g <= 4766) || (g >= 15946 && g <= 15957) || g == 7976 || g == 7977;
}

void ResetPropertyRequests() { ResetPropertyCaches(); }
