// The messenger's stores and list panels on arbitrary bytes. Byte 0 picks what the rest is: 0 a
// message list ("/s"), 1 an address list ("/b"), 2 a body ("/r"), all as UTF-16 little-endian
// text, or 3 the fields of 0xBF 0x03. Byte 1 sets which message a panel selects and how far it
// scrolls. After each input both panels rebuild from the stores, and the stores' limits and the
// panels' rows must hold.
#include "FuzzChecks.h"
#include "fixtures/FontWriters.h"
#include "graphics/UnicodeFonts.h"
#include "services/MessageStore.h"
#include "services/Messenger.h"
#include "services/MessengerLists.h"
#include "ui/GumpManager.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

fuzzchecks::Rule g_storesBounded("stores within the limit");
fuzzchecks::Rule g_fieldsFit("fields within their length, on one line");
fuzzchecks::Rule g_sortedByRecipient("messages sorted by recipient");
fuzzchecks::Rule g_messageRowsBounded("message list rows bounded");
fuzzchecks::Rule g_addressRowsBounded("address list rows bounded");

void SetupOnce()
{
    static bool done = [] {
        static std::string font = fixtures::MakeUnicodeFont(fixtures::PatternUnicodeGlyphs());
        for (int32_t f = 0; f < kUnicodeFontCount; ++f)
            SetUnicodeFontData(f, reinterpret_cast<const uint8_t*>(font.data()), font.size());
        return true;
    }();
    (void)done;
}

std::u16string Units(const uint8_t* data, size_t size)
{
    std::u16string text;
    for (size_t i = 0; i + 1 < size; i += 2)
        text.push_back(static_cast<char16_t>(data[i] | (data[i + 1] << 8)));
    return text;
}

void CheckStores()
{
    g_storesBounded.Require(MessageCount() <= kMessengerStoreLimit && AddressCount() <= kMessengerStoreLimit);
    for (int32_t i = 0; i < MessageCount(); ++i) {
        const MessageRecord* m = MessageAt(i);
        for (const std::u16string* f : {&m->recipientName, &m->recipientAddress, &m->senderName, &m->senderAddress,
                                        &m->subject, &m->dateText})
            g_fieldsFit.Require(f->size() <= kMessengerFieldLimit && f->find_first_of(u"\r\n") == std::u16string::npos);
        if (i > 0)
            g_sortedByRecipient.Require(MessageAt(i - 1)->recipientName <= m->recipientName);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SetupOnce();
    if (size < 2)
        return 0;
    const uint8_t branch = data[0] % 4;
    const uint8_t pick = data[1];
    const uint8_t* rest = data + 2;
    const size_t restSize = size - 2;
    switch (branch) {
    case 0:
        ResetMessageStore();
        ParseMessageList(Units(rest, restSize));
        break;
    case 1:
        ResetAddressStore();
        ParseAddressList(Units(rest, restSize));
        break;
    case 2: AttachMessageBody(Units(rest, restSize)); break;
    default: HandleHelpMailCommand(rest, restSize); break;
    }
    CheckStores();

    auto* messages = new MessageListGump(nullptr);
    if (MessageRecord* m = MessageAt(pick % (MessageCount() + 1)))
        messages->Select(m->id, MessageAt(MessageCount() - 1)->id);
    messages->SetBounds(0, 0, 200 + pick, 100 + pick);
    messages->OnScrollStep(pick & 1, nullptr);
    messages->OnScrollTo(pick, 255, nullptr);
    g_messageRowsBounded.Require(messages->rows.size() <= 1500);
    auto* addresses = new AddressListGump(nullptr, 0);
    addresses->PressAddress(pick % (AddressCount() + 1));
    addresses->SetBounds(0, 0, 150, 60 + pick);
    g_addressRowsBounded.Require(addresses->rows.size() <= 500);
    delete messages;
    delete addresses;
    DeleteAllGumps();
    return 0;
}
