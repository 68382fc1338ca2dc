// The messenger against the loopback game shard and the demo service: the list, reading a body,
// replying, deleting, a dead body, and the shard's help mail.
#include "ServiceShardFixture.h"

#include "core/ConfigKeys.h"
#include "html/Html.h"
#include "peer/DemoMailbox.h"
#include "peer/ServicePeer.h"
#include "services/MessageStore.h"
#include "services/MessengerLists.h"
#include "services/MessengerWindows.h"
#include "services/ServiceSocket.h"
#include "ui/GumpManager.h"
#include "ui/Macros.h"
#include "ui/SpeechQueue.h"

#include <functional>
#include <string>

namespace {

class MessengerLoopbackTest : public ServiceShardTest {
protected:
    void SetUp() override
    {
        ServiceShardTest::SetUp();
        if (HasFatalFailure())
            return;
        EnterWorldWithDesktop();
        ASSERT_TRUE(Run([] { return IsServiceSocketOpen(); }));
    }
};

TEST_F(MessengerLoopbackTest, TheMailboxIsReadAnsweredAndDeleted)
{
    // The mail window as the "Open Mail" macro opens it.
    OpenMessengerWindow();
    ASSERT_TRUE(ServiceGot(u"/s \r\n"));
    // The list holds four messages; the NEW_ADDRESS notice is answered and brings the book.
    ASSERT_TRUE(Run([] { return MessageCount() == 4 && AddressCount() == 1; }));
    EXPECT_TRUE(ServiceGot(u"/o 900\r\n"));
    EXPECT_TRUE(ServiceGot(u"/b \r\n"));
    MessageListWindow* list = GetMessageListWindow();
    ASSERT_NE(list, nullptr);

    // Read Cato's unread message: its body comes first.
    list->panel->Select(102, 102);
    list->OnButton(49);
    ASSERT_TRUE(ServiceGot(u"/r 102\r\n"));
    ASSERT_TRUE(Run([] { return GetReadMessageWindow() != nullptr; }));
    EXPECT_TRUE(ServiceGot(u"/j 102 1\r\n"));
    EXPECT_EQ(CountUnreadMessages(), 0);

    // Reply from the read window, then send.
    GetReadMessageWindow()->OnButton(7);
    MessageEditorWindow* editor = GetMessageEditorWindow();
    ASSERT_NE(editor, nullptr);
    editor->bodyField->BeginEditing();
    editor->bodyField->InsertText(u"On my way");
    editor->OnButton(6);
    EXPECT_EQ(GetMessageEditorWindow(), nullptr);
    ASSERT_TRUE(Run([this] {
        for (const std::u16string& r : m_service.Received())
            if (r.rfind(u"/x\r\nTo: <cato@velmora.example> \"Cato\"", 0) == 0)
                return true;
        return false;
    }));

    // A body that is gone asks for the list again.
    delete GetReadMessageWindow();
    list->panel->Select(peer::DemoMailbox::kDeadId, peer::DemoMailbox::kDeadId);
    list->OnButton(49);
    ASSERT_TRUE(ServiceGot(u"/r 104\r\n"));
    ASSERT_TRUE(ServiceGot(u"/s \r\n", 2));
    EXPECT_EQ(GetReadMessageWindow(), nullptr);
    // The sent mail landed in the list.
    ASSERT_TRUE(Run([] { return MessageCount() == 5; }));

    // Delete Bram's message.
    list->panel->Select(101, 101);
    list->OnButton(8);
    Gump* prompt = list->m_firstChild;
    while (prompt != nullptr && dynamic_cast<MessengerPromptWindow*>(prompt) == nullptr)
        prompt = prompt->m_next;
    ASSERT_NE(prompt, nullptr);
    prompt->OnButton(MessengerWindow::kPartOk);
    ASSERT_TRUE(ServiceGot(u"/o 101\r\n"));
    EXPECT_EQ(FindMessageById(101), -1);

    delete list;
    EXPECT_TRUE(ServiceGot(u"/y \r\n"));
}

TEST_F(MessengerLoopbackTest, TheShardsHelpMailWaitsForSend)
{
    SendUnicodeSpeechPacket(u"demo mail", 0);
    ASSERT_TRUE(Run([] { return GetMessageEditorWindow() != nullptr; }));
    MessageEditorWindow* editor = GetMessageEditorWindow();
    EXPECT_EQ(editor->title, u"Help Email");
    EXPECT_EQ(editor->toText, u"Velmora Help");
    for (int i = 0; i < 20; ++i)
        Run([] { return false; }, 1);
    for (const std::u16string& r : m_service.Received())
        EXPECT_NE(r.rfind(u"/x", 0), 0u) << "nothing leaves before Send";
    editor->OnButton(6);
    ASSERT_TRUE(Run([this] {
        for (const std::u16string& r : m_service.Received())
            if (r.rfind(u"/x\r\nTo: <help@velmora.example> \"Velmora Help\" (dummy)\r\nFrom: <", 0) == 0)
                return true;
        return false;
    }));
}

} // namespace
