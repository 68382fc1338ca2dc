// The packet ids of the game protocol, in one list that gives each id its name, its length and
// whether a background connection in game mode still handles it. The list makes both the
// `PacketId` names that every handler registration and packet builder uses and the rows of the
// packet table (net/PacketTable.cpp), so a name, a length and a flag can never disagree.
//
// A row is NAMED(id, name, length, background) for the ids the client sends or handles, and
// UNNAMED(id, length, background) for ids it only has to frame; lengths are total lengths in
// bytes or kVariablePacketLength. Every id 0x00-0xDC has one row, in order (the table checks
// this when the program is built). Where several ids carry packets the client reads and
// ignores alike, the name ends in the id.
#pragma once

#include <cstdint>

inline constexpr uint8_t kMaxPacketId = 0xDC;
// The length mark of a variable-length id: its total length travels in bytes 1-2.
inline constexpr uint16_t kVariablePacketLength = 0x8000;

#define VELMORA_PACKETS(NAMED, UNNAMED) \
    NAMED(0x00, CreateCharacter, 104, false)                         \
    NAMED(0x01, LogoutNotice, 5, false)                              \
    NAMED(0x02, WalkRequest, 7, false)                               \
    UNNAMED(0x03, kVariablePacketLength, false)                      \
    UNNAMED(0x04, 2, false)                                          \
    NAMED(0x05, AttackRequest, 5, false)                             \
    NAMED(0x06, DoubleClick, 5, false)                               \
    NAMED(0x07, PickUpItem, 7, false)                                \
    NAMED(0x08, DropItem, 14, false)                                 \
    NAMED(0x09, SingleClick, 5, false)                               \
    UNNAMED(0x0A, 11, false)                                         \
    NAMED(0x0B, Damage, 7, false)                                    \
    UNNAMED(0x0C, kVariablePacketLength, false)                      \
    UNNAMED(0x0D, 3, false)                                          \
    UNNAMED(0x0E, kVariablePacketLength, true)                       \
    UNNAMED(0x0F, 61, false)                                         \
    UNNAMED(0x10, 215, false)                                        \
    NAMED(0x11, Status, kVariablePacketLength, false)                \
    NAMED(0x12, TextCommand, kVariablePacketLength, false)           \
    NAMED(0x13, WearItem, 10, false)                                 \
    UNNAMED(0x14, 6, false)                                          \
    NAMED(0x15, Follow, 9, false)                                    \
    NAMED(0x16, StatusFlagsReplace, kVariablePacketLength, false)    \
    NAMED(0x17, StatusFlagsUpdate, kVariablePacketLength, false)     \
    UNNAMED(0x18, kVariablePacketLength, false)                      \
    UNNAMED(0x19, kVariablePacketLength, false)                      \
    NAMED(0x1A, WorldItem, kVariablePacketLength, false)             \
    NAMED(0x1B, LoginConfirm, 37, true)                              \
    NAMED(0x1C, AsciiSpeech, kVariablePacketLength, false)           \
    NAMED(0x1D, DeleteObject, 5, false)                              \
    UNNAMED(0x1E, 4, false)                                          \
    UNNAMED(0x1F, 8, false)                                          \
    NAMED(0x20, PlayerUpdate, 19, false)                             \
    NAMED(0x21, MoveRejection, 8, false)                             \
    NAMED(0x22, MoveAccept, 3, false)                                \
    NAMED(0x23, DragEffect, 26, false)                               \
    NAMED(0x24, OpenContainer, 7, false)                             \
    NAMED(0x25, ContainerItem, 20, false)                            \
    UNNAMED(0x26, 5, false)                                          \
    NAMED(0x27, PickUpRejection, 2, false)                           \
    NAMED(0x28, DropResult, 5, false)                                \
    NAMED(0x29, DropAck, 1, false)                                   \
    UNNAMED(0x2A, 5, false)                                          \
    UNNAMED(0x2B, 2, false)                                          \
    NAMED(0x2C, Death, 2, false)                                     \
    NAMED(0x2D, Vitals, 17, false)                                   \
    NAMED(0x2E, EquipItem, 15, false)                                \
    NAMED(0x2F, Swing, 10, false)                                    \
    NAMED(0x30, AttackOk, 5, false)                                  \
    NAMED(0x31, IgnoredPairs, kVariablePacketLength, false)          \
    UNNAMED(0x32, 2, false)                                          \
    NAMED(0x33, Pause, 2, true)                                      \
    NAMED(0x34, StatusRequest, 10, false)                            \
    UNNAMED(0x35, 653, true)                                         \
    UNNAMED(0x36, kVariablePacketLength, false)                      \
    UNNAMED(0x37, 8, false)                                          \
    NAMED(0x38, PathfindRequest, 7, false)                           \
    NAMED(0x39, GroupNotice, 9, false)                               \
    NAMED(0x3A, Skills, kVariablePacketLength, false)                \
    NAMED(0x3B, ShopDone, kVariablePacketLength, false)              \
    NAMED(0x3C, ContainerContents, kVariablePacketLength, false)     \
    UNNAMED(0x3D, 2, false)                                          \
    NAMED(0x3E, NineWords, 37, false)                                \
    NAMED(0x3F, EditIgnored3F, kVariablePacketLength, false)         \
    NAMED(0x40, EditIgnored40, 201, false)                           \
    NAMED(0x41, TiledataPatch, kVariablePacketLength, false)         \
    NAMED(0x42, ArtPatch, kVariablePacketLength, false)              \
    NAMED(0x43, EditIgnored43, 553, false)                           \
    NAMED(0x44, BlockSwap, 713, false)                               \
    NAMED(0x45, OneWord, 5, false)                                   \
    UNNAMED(0x46, kVariablePacketLength, false)                      \
    UNNAMED(0x47, 11, false)                                         \
    UNNAMED(0x48, 73, false)                                         \
    UNNAMED(0x49, 93, false)                                         \
    UNNAMED(0x4A, 5, false)                                          \
    UNNAMED(0x4B, 9, false)                                          \
    UNNAMED(0x4C, kVariablePacketLength, false)                      \
    UNNAMED(0x4D, kVariablePacketLength, false)                      \
    NAMED(0x4E, PersonalLight, 6, false)                             \
    NAMED(0x4F, LightLevel, 2, false)                                \
    UNNAMED(0x50, kVariablePacketLength, false)                      \
    UNNAMED(0x51, kVariablePacketLength, false)                      \
    UNNAMED(0x52, kVariablePacketLength, false)                      \
    NAMED(0x53, LoginError, 2, false)                                \
    NAMED(0x54, Sound, 12, false)                                    \
    NAMED(0x55, LoginComplete, 1, false)                             \
    NAMED(0x56, CourseMap, 11, false)                                \
    NAMED(0x57, EditRecord, 110, false)                              \
    UNNAMED(0x58, 106, false)                                        \
    UNNAMED(0x59, kVariablePacketLength, false)                      \
    UNNAMED(0x5A, kVariablePacketLength, false)                      \
    NAMED(0x5B, GameTime, 4, false)                                  \
    UNNAMED(0x5C, 2, false)                                          \
    NAMED(0x5D, PlayCharacter, 73, false)                            \
    UNNAMED(0x5E, kVariablePacketLength, false)                      \
    UNNAMED(0x5F, 49, false)                                         \
    UNNAMED(0x60, 5, false)                                          \
    UNNAMED(0x61, 9, false)                                          \
    UNNAMED(0x62, 15, false)                                         \
    UNNAMED(0x63, 13, false)                                         \
    UNNAMED(0x64, 1, false)                                          \
    NAMED(0x65, Weather, 4, false)                                   \
    NAMED(0x66, BookPages, kVariablePacketLength, false)             \
    UNNAMED(0x67, 21, false)                                         \
    UNNAMED(0x68, kVariablePacketLength, false)                      \
    NAMED(0x69, IgnoredBytes69, kVariablePacketLength, false)        \
    NAMED(0x6A, IgnoredBytes6A, 3, false)                            \
    UNNAMED(0x6B, 9, false)                                          \
    NAMED(0x6C, Target, 19, false)                                   \
    NAMED(0x6D, Music, 3, false)                                     \
    NAMED(0x6E, MobileAction, 14, false)                             \
    NAMED(0x6F, SecureTrade, kVariablePacketLength, false)           \
    NAMED(0x70, GraphicEffect, 28, false)                            \
    NAMED(0x71, BulletinBoard, kVariablePacketLength, false)         \
    NAMED(0x72, WarMode, 5, false)                                   \
    NAMED(0x73, KeepAlive, 2, true)                                  \
    NAMED(0x74, VendorPrices, kVariablePacketLength, false)          \
    NAMED(0x75, RenameRequest, 35, false)                            \
    NAMED(0x76, ServerChange, 16, false)                             \
    NAMED(0x77, MobileMoving, 17, false)                             \
    NAMED(0x78, MobileIncoming, kVariablePacketLength, false)        \
    UNNAMED(0x79, 9, false)                                          \
    UNNAMED(0x7A, kVariablePacketLength, false)                      \
    NAMED(0x7B, Sequence, 2, false)                                  \
    NAMED(0x7C, Menu, kVariablePacketLength, false)                  \
    NAMED(0x7D, MenuChoice, 13, false)                               \
    UNNAMED(0x7E, 2, false)                                          \
    UNNAMED(0x7F, kVariablePacketLength, false)                      \
    NAMED(0x80, AccountLogin, 62, false)                             \
    NAMED(0x81, CharacterServerList, kVariablePacketLength, false)   \
    NAMED(0x82, LoginDenied, 2, false)                               \
    NAMED(0x83, DeleteCharacter, 39, false)                          \
    UNNAMED(0x84, 69, false)                                         \
    NAMED(0x85, DeleteResult, 2, false)                              \
    NAMED(0x86, CharacterListUpdate, kVariablePacketLength, false)   \
    UNNAMED(0x87, kVariablePacketLength, false)                      \
    NAMED(0x88, OpenPaperdoll, 66, false)                            \
    NAMED(0x89, CorpseEquipment, kVariablePacketLength, false)       \
    UNNAMED(0x8A, kVariablePacketLength, false)                      \
    NAMED(0x8B, Sign, kVariablePacketLength, false)                  \
    NAMED(0x8C, Relay, 11, true)                                     \
    UNNAMED(0x8D, kVariablePacketLength, false)                      \
    UNNAMED(0x8E, kVariablePacketLength, false)                      \
    UNNAMED(0x8F, kVariablePacketLength, false)                      \
    NAMED(0x90, OpenCourseMap, 19, false)                            \
    NAMED(0x91, GameServerLogin, 65, false)                          \
    NAMED(0x92, MultiPatch, kVariablePacketLength, false)            \
    NAMED(0x93, BookHeader, 99, false)                               \
    NAMED(0x94, SkillPatch, kVariablePacketLength, false)            \
    NAMED(0x95, HuePicker, 9, false)                                 \
    UNNAMED(0x96, kVariablePacketLength, false)                      \
    NAMED(0x97, MovePlayer, 2, false)                                \
    NAMED(0x98, Name, kVariablePacketLength, false)                  \
    NAMED(0x99, MultiPlacement, 26, false)                           \
    NAMED(0x9A, TextPrompt, kVariablePacketLength, false)            \
    NAMED(0x9B, HelpRequest, 258, false)                             \
    UNNAMED(0x9C, 309, false)                                        \
    UNNAMED(0x9D, 51, false)                                         \
    NAMED(0x9E, SellList, kVariablePacketLength, false)              \
    NAMED(0x9F, SellReply, kVariablePacketLength, false)             \
    NAMED(0xA0, ServerSelect, 3, false)                              \
    NAMED(0xA1, Hits, 9, false)                                      \
    NAMED(0xA2, Mana, 9, false)                                      \
    NAMED(0xA3, Stamina, 9, false)                                   \
    UNNAMED(0xA4, 149, false)                                        \
    NAMED(0xA5, WebPage, kVariablePacketLength, false)               \
    NAMED(0xA6, TipNotice, kVariablePacketLength, false)             \
    NAMED(0xA7, TipRequest, 4, false)                                \
    NAMED(0xA8, ServerList, kVariablePacketLength, false)            \
    NAMED(0xA9, CharacterList, kVariablePacketLength, true)          \
    NAMED(0xAA, Attacker, 5, false)                                  \
    NAMED(0xAB, TextQuery, kVariablePacketLength, false)             \
    NAMED(0xAC, TextEntryReply, kVariablePacketLength, false)        \
    NAMED(0xAD, UnicodeSpeechRequest, kVariablePacketLength, false)  \
    NAMED(0xAE, UnicodeSpeech, kVariablePacketLength, false)         \
    NAMED(0xAF, DeathAnimation, 13, false)                           \
    NAMED(0xB0, ServerGump, kVariablePacketLength, false)            \
    NAMED(0xB1, GumpMenuReply, kVariablePacketLength, false)         \
    NAMED(0xB2, ChatMessage, kVariablePacketLength, false)           \
    NAMED(0xB3, ChatText, kVariablePacketLength, false)              \
    NAMED(0xB4, ObjectListPlacement, kVariablePacketLength, false)   \
    NAMED(0xB5, ChatOpen, 64, false)                                 \
    NAMED(0xB6, ObjectTextRequest, 9, false)                         \
    NAMED(0xB7, ObjectText, kVariablePacketLength, false)            \
    NAMED(0xB8, ProfileReply, kVariablePacketLength, false)          \
    NAMED(0xB9, Features, 3, false)                                  \
    NAMED(0xBA, QuestPointer, 6, false)                              \
    NAMED(0xBB, IgnoredPair, 9, false)                               \
    NAMED(0xBC, Season, 3, false)                                    \
    NAMED(0xBD, ClientVersion, kVariablePacketLength, true)          \
    NAMED(0xBE, VersionQuery, kVariablePacketLength, true)           \
    NAMED(0xBF, GeneralInfo, kVariablePacketLength, true)            \
    NAMED(0xC0, HuedEffect, 36, false)                               \
    NAMED(0xC1, LocalizedMessage, kVariablePacketLength, false)      \
    NAMED(0xC2, UnicodePrompt, kVariablePacketLength, false)         \
    NAMED(0xC3, QueuedCall, kVariablePacketLength, true)             \
    NAMED(0xC4, MarkMobile, 6, false)                                \
    NAMED(0xC5, MapBlock, 203, false)                                \
    NAMED(0xC6, MapBlockCheck, 1, false)                             \
    NAMED(0xC7, ParticleEffect, 49, false)                           \
    NAMED(0xC8, UpdateRange, 2, false)                               \
    NAMED(0xC9, IgnoredFlagSerialC9, 6, false)                       \
    NAMED(0xCA, IgnoredFlagSerialCA, 6, false)                       \
    NAMED(0xCB, GlobalQueueCount, 7, true)                           \
    NAMED(0xCC, LocalizedMessageAffix, kVariablePacketLength, false) \
    UNNAMED(0xCD, 1, false)                                          \
    UNNAMED(0xCE, kVariablePacketLength, false)                      \
    UNNAMED(0xCF, 78, false)                                         \
    NAMED(0xD0, ConfigFile, kVariablePacketLength, false)            \
    NAMED(0xD1, LogoutRequest, 2, false)                             \
    NAMED(0xD2, MobileMovingEx, 25, false)                           \
    NAMED(0xD3, MobileIncomingEx, kVariablePacketLength, false)      \
    NAMED(0xD4, BookHeaderVar, kVariablePacketLength, false)         \
    UNNAMED(0xD5, kVariablePacketLength, false)                      \
    NAMED(0xD6, ObjectProperties, kVariablePacketLength, false)      \
    NAMED(0xD7, EncodedCommand, kVariablePacketLength, false)        \
    NAMED(0xD8, HouseDesign, kVariablePacketLength, false)           \
    NAMED(0xD9, SystemInfo, 268, false)                              \
    NAMED(0xDA, Mahjong, kVariablePacketLength, false)               \
    NAMED(0xDB, TransferLog, kVariablePacketLength, false)           \
    NAMED(0xDC, ItemRevision, 9, false)

enum class PacketId : uint8_t {
#define VELMORA_PACKET_ID_NAMED(id, name, length, background) name = (id),
#define VELMORA_PACKET_ID_UNNAMED(id, length, background)
    VELMORA_PACKETS(VELMORA_PACKET_ID_NAMED, VELMORA_PACKET_ID_UNNAMED)
#undef VELMORA_PACKET_ID_NAMED
#undef VELMORA_PACKET_ID_UNNAMED
};

// The id's byte, as it leads the packet.
constexpr uint8_t ToByte(PacketId id) { return static_cast<uint8_t>(id); }

// The sub-commands of the general-information packet 0xBF (its u16 at offset 3) that the client
// sends or handles.
enum class GeneralInfoCommand : uint16_t {
    ScreenSize = 0x05,
    Language = 0x0B,
    MapFileMask = 0x0F,
    // Received: an object's localized description (or, with the newer feature set, its property
    // revision). Sent (before any 0xDC arrived): the request for one object's property list.
    LocalizedItemText = 0x10,
    PropertyRequest = 0x10,
    // Received: the player's five walk keys, and one more.
    WalkKeys = 0x01,
    AddWalkKey = 0x02,
    // Both ways: the party's members, removals, chat and invitations; the client's requests.
    Party = 0x06,
    // Sent: a click on the pointer arrow (0 left, 1 right).
    PointerArrowClick = 0x07,
    // Received: the facet number.
    SetFacet = 0x08,
    // Sent: the two legacy move requests.
    LegacyPrimaryMove = 0x09,
    LegacySecondaryMove = 0x0A,
    // Sent: the client no longer shows a mobile's status.
    CloseStatus = 0x0C,
    // Received: the difference-list counts of facets 0 and 1, and of every facet.
    DiffListCounts = 0x11,
    DiffListCountsAll = 0x18,
    // Received: close the gumps of a kind (of one serial, or all).
    CloseGumpsOfKind = 0x16,
    // Received: a mobile's dead flag and the player's stat locks.
    MobileStatusInfo = 0x19,
    // Sent: a stat lock's new state.
    StatLock = 0x1A,
    // Received: the player's fast-movement flag.
    FastMovement = 0x26,
    // Received: the spells a spellbook holds.
    SpellbookContent = 0x1B,
    // Sent: a spell cast (with the newer feature set).
    CastSpell = 0x1C,
    // Received: the selected weapon ability is cleared.
    ClearWeaponAbility = 0x21,
    // Received: a spell's toggle.
    SpellToggle = 0x25,
    PopupMenuRequest = 0x13,
    PopupMenuEntries = 0x14,
    PopupMenuChoice = 0x15,
    Damage = 0x22,
    // Received: the revision of a house's design (the client asks for the design with 0x1E when
    // its cached one is older).
    HouseDesignRevision = 0x1D,
    HouseDesignRequest = 0x1E,
    // Received: design mode begins or ends; a component is added or removed.
    HouseCustomization = 0x20,
    // Received: close the server gumps of a type id.
    CloseGenericGumps = 0x04,
    // Received: the server's help request (open a topic, stop the help button's blinking, place
    // or lock the help window).
    HelpRequest = 0x17,
    // Received: a mail for the player to send (address, name, subject, body).
    HelpMail = 0x03,
};
