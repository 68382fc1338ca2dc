#include "gumps/interaction/InteractionPackets.h"

#include "core/Session.h"
#include "gumps/interaction/InteractionGumps.h"
#include "gumps/interaction/CourseMap.h"
#include "gumps/interaction/LocalizedBark.h"
#include "gumps/interaction/Mahjong.h"
#include "gumps/interaction/ServerDialogs.h"
#include "gumps/interaction/TextGumps.h"
#include "gumps/interaction/SystemMessages.h"
#include "net/Dispatcher.h"
#include "net/Socket.h"

namespace {
constexpr int32_t kNewerFeatureSetFlag = 5;
} // namespace

void HandleLocalizedItemTextCommand(std::span<const uint8_t> body)
{
    if (HasFeatureFlag(kNewerFeatureSetFlag) || IsEditServerMode())
        return;
    ShowLocalizedItemText(body);
}

void RegisterInteractionPacketHandlers()
{
    RegisterSpeechPacketHandlers();
    SetPacketHandler(PacketId::UnicodeSpeech, HandleUnicodeSpeechPacket);
    SetGeneralInfoHandler(GeneralInfoCommand::LocalizedItemText, HandleLocalizedItemTextCommand);
    SetPacketHandler(PacketId::Menu, HandleMenu);
    SetPacketHandler(PacketId::TextQuery, HandleTextQuery);
    SetPacketHandler(PacketId::TipNotice, HandleTipNotice);
    SetPacketHandler(PacketId::Mahjong, HandleMahjongPacket);
    SetPacketHandler(PacketId::CourseMap, HandleCourseMap);
}
