/*
 * Fills the dispatcher's tables, so that a received packet reaches the function that acts on it.
 * Whole packets are keyed by PacketId, while the sub-commands of the general-information packet go
 * into a table of their own, keyed by GeneralInfoCommand. No packet is read here, so a handler's
 * behaviour has to be looked up where it is defined.
 */
#include "gumps/interaction/InteractionPackets.h"

#include "gumps/interaction/GenericGump.h"

#include "gumps/interaction/BookGump.h"
#include "gumps/interaction/DamageNumbers.h"
#include "gumps/interaction/BulletinBoard.h"
#include "gumps/interaction/InteractionGumps.h"
#include "gumps/interaction/CourseMap.h"
#include "gumps/interaction/LocalizedBark.h"
#include "gumps/interaction/PopupMenu.h"
#include "gumps/interaction/ShopGump.h"
#include "gumps/interaction/SignGump.h"
#include "gumps/interaction/Mahjong.h"
#include "gumps/interaction/ServerDialogs.h"
#include "gumps/interaction/TextGumps.h"
#include "gumps/interaction/TradeGump.h"
#include "gumps/interaction/SystemMessages.h"
#include "net/Dispatcher.h"
#include "net/Socket.h"

void RegisterInteractionPacketHandlers()
{
    // These two calls install groups of handlers of their own, so a packet missing from the list
    // below may be registered through one of them.
    RegisterSpeechPacketHandlers();
    RegisterServerGumpHandlers();
    SetPacketHandler(PacketId::UnicodeSpeech, HandleUnicodeSpeechPacket);
    SetPacketHandler(PacketId::BookHeader, HandleBookHeader);
    SetPacketHandler(PacketId::BookHeaderVar, HandleBookHeaderVar);
    SetPacketHandler(PacketId::BookPages, HandleBookPages);
    SetPacketHandler(PacketId::Damage, ShowDamageNumber);
    SetPacketHandler(PacketId::Sign, HandleSignPacket);
    SetPacketHandler(PacketId::SellList, HandleSellList);
    SetPacketHandler(PacketId::ShopDone, HandleShopDone);
    SetPacketHandler(PacketId::SecureTrade, HandleSecureTrade);
    // Damage can come by two routes, as a packet of its own and as a sub-command, and each route
    // has a separate handler.
    SetGeneralInfoHandler(GeneralInfoCommand::PopupMenuEntries, HandlePopupMenuEntries);
    SetGeneralInfoHandler(GeneralInfoCommand::Damage, HandleDamageSubcommand);
    SetPacketHandler(PacketId::Menu, HandleMenu);
    SetPacketHandler(PacketId::TextQuery, HandleTextQuery);
    SetPacketHandler(PacketId::TipNotice, HandleTipNotice);
    SetPacketHandler(PacketId::BulletinBoard, HandleBulletinBoard);
    SetPacketHandler(PacketId::Mahjong, HandleMahjongPacket);
    SetPacketHandler(PacketId::CourseMap, HandleCourseMap);
}
