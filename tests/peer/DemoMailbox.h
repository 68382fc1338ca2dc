// The demo service's mailbox: the messages and address book of the demo account, kept while the
// peer runs, and the records that answer the client's messenger commands ("/s ", "/b ", "/r ",
// "/x", "/o ", "/j ", "/a ", "/v "). Written apart from the client's classes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace peer {

class DemoMailbox {
public:
    struct Message {
        int32_t id = 0;
        std::u16string toName, toAddress, fromName, fromAddress, date, subject, body;
        int32_t read = 0;
        bool dead = false; // its body is gone: "/r" answers DEAD
    };
    struct Address {
        std::u16string address, name, description;
    };

    // The demo account: mail for two characters, one unread message, a greeting card, a body that
    // is gone, a NEW_ADDRESS notice, and one fixed entry in the book.
    DemoMailbox();

    // The records that answer one of the client's records (none for other commands).
    std::vector<std::u16string> Answer(const std::u16string& record);

    std::u16string ListText() const;
    std::u16string AddressText() const;

    std::vector<Message> messages;
    std::vector<Address> addresses;
    bool noticePending = true;

    static constexpr int32_t kNoticeId = 900;
    static constexpr int32_t kCardId = 103;
    static constexpr int32_t kDeadId = 104;
};

} // namespace peer
