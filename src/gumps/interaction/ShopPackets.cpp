// The vendor packets that open, refresh and close the shop windows: the sell list 0x9E and the
// shop's 0x3B.
#include "gumps/interaction/ShopGump.h"

#include "core/DefTables.h"
#include "core/Memory.h"
#include "net/Packet.h"
#include "ui/GumpManager.h"
#include "world/Items.h"
#include "world/Mobile.h"
#include "world/WorldLists.h"

#include <string>
#include <vector>

// Walks the gump list from its head and stops at the first entry that no longer tests valid.
// Owners are compared as pointers, so the caller looks the vendor up by serial first.
ShopGump* FindShopOf(const WorldObject* vendor)
{
    for (Gump* g = GetTopGumpHead(); g != nullptr && IsValidObject(g); g = g->m_next)
        if (auto* shop = GumpCast<ShopGump>(g); shop != nullptr && shop->m_owner == vendor)
            return shop;
    return nullptr;
}

void HandleSellList(std::span<const uint8_t> packet)
{
    PacketReader r(packet);
    const uint32_t vendorSerial = r.U32();
    const uint16_t count = r.U16();
    if (!r.ok() || vendorSerial == 0 || count == 0)
        return;
    std::vector<ShopListEntry> list;
    // Entries are read one after another, so one cut short ends the list while those before it are
    // kept: a count of 5 with data for 3 lists 3.
    for (uint16_t i = 0; i < count; ++i) {
        ShopListEntry e;
        e.serial = r.U32();
        e.graphic = r.U16();
        e.hue = r.U16();
        e.amount = r.U16();
        e.price = r.U16();
        const uint16_t length = r.U16();
        std::span<const uint8_t> name = r.Bytes(length);
        if (!r.ok())
            break; // a cut entry is not listed
        e.name.assign(reinterpret_cast<const char*>(name.data()), name.size());
        e.name = e.name.substr(0, e.name.find('\0'));
        const DefTable* art = GetDefTable(kDefArt);
        // The art table numbers items from 0x4000, so graphic 0x0EED is looked up as 0x4EED and
        // the offset is taken off again after translation. The bound of 0xC000 keeps the sum
        // within 16 bits: 0xBFFF gives 0xFFFF.
        const uint16_t asked = static_cast<uint16_t>(e.graphic + 0x4000);
        if (art != nullptr && e.graphic < 0xC000 && art->IsRemapped(asked)) {
            // The table's hue only fills in for a missing one; a hue sent by the server wins.
            if (e.hue == 0)
                e.hue = static_cast<uint16_t>(art->GetValue(asked));
            e.graphic = static_cast<uint16_t>(TranslateId(art, asked, 0) - 0x4000);
        }
        list.push_back(std::move(e));
    }
    Item* vendor = FindObjectBySerial(vendorSerial);
    if (vendor == nullptr || !vendor->IsMobile() || list.empty())
        return;
    // A vendor has one shop at a time, and a new list replaces the open one. This comes after the
    // checks above, so a bad or empty list leaves the open shop alone.
    if (ShopGump* open = FindShopOf(vendor))
        delete open;
    auto* shop = new ShopGump(100, 0, vendor, std::move(list));
    AttachGump(shop, nullptr);
    if (BillGump* bill = shop->Bill())
        bill->Gump::BringToFront(0);
}

void HandleShopDone(std::span<const uint8_t> packet)
{
    PacketReader r(packet);
    const uint32_t vendorSerial = r.U32();
    const uint8_t flag = r.U8();
    if (!r.ok())
        return;
    Item* vendor = FindObjectBySerial(vendorSerial);
    if (vendor == nullptr)
        return;
    // Any flag other than 0 and 1 changes nothing.
    if (flag == 1) {
        for (Gump* g = GetTopGumpHead(); g != nullptr && IsValidObject(g); g = g->m_next)
            if (auto* shop = GumpCast<ShopGump>(g); shop != nullptr && shop->m_owner == vendor) {
                shop->ClearReplySent();
                shop->Refresh();
                if (BillGump* bill = shop->Bill()) {
                    bill->RecomputeTotal();
                    bill->Refresh();
                }
            }
    } else if (flag == 0) {
        const int32_t saved = TeardownInProgress;
        TeardownInProgress = 1;
        // The search starts again from the head after each delete, because a deleted shop's link
        // to the next gump can't be followed. The teardown mark is put back to its former value,
        // not to 0, so an enclosing teardown keeps its own.
        while (ShopGump* shop = FindShopOf(vendor))
            delete shop;
        TeardownInProgress = saved;
    }
}
