// Animation entries from arbitrary bytes through frame selection, the frame rectangle, the draw in
// every hue mode, the shadow, the hit test and the seated pose. The first six bytes choose the
// anchor, the hue word and a body and action for the selection; the rest is the entry.
#include "graphics/AnimationFrames.h"
#include "graphics/RleBlit.h"
#include "world/SeatedPose.h"
#include "world/MobileFrames.h"
#include "world/View.h"

#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 6)
        return 0;
    int32_t x = static_cast<int8_t>(data[0]), y = static_cast<int8_t>(data[1]);
    uint16_t hue = static_cast<uint16_t>(data[2] << 8 | data[3]);
    int32_t body = data[4] << 3, action = data[5];
    AnimFrameChoice choice;
    int32_t field = action;
    SelectMobileFrame(body, action & 7, action, (action & 1) ? action : -1, &field, action >> 4, action & 2, choice,
                      nullptr);
    SelectCorpseFrame(body, action, choice);

    std::vector<uint8_t> bytes(data + 6, data + size);
    AnimEntry entry;
    if (!ParseAnimEntry(bytes.data(), bytes.size(), entry))
        return 0;
    std::vector<uint16_t> surface(48 * 32, 0x1234);
    SetBlitTarget(surface.data(), 48, 48, 32);
    ViewOffset = {0, 0};
    ScreenRect clip{2, 3, 40, 30};
    for (int32_t f = 0; f < 4; ++f) {
        AnimFrame frame;
        if (!GetAnimFrame(entry, f, frame))
            continue;
        AnimFrameRect(frame, f & 1, x, y);
        DrawAnimFrame(f & 1, hue, x, y, clip, entry, frame);
        DrawAnimFrame(f & 1, static_cast<uint16_t>(hue ^ 0xC000), x, y, clip, entry, frame);
        DrawAnimShadow(f & 1, x, y, clip, frame);
        HitTestAnimFrame(x + 3, y - 4, f & 1, x, y, frame);
        SeatedPose.mirrored = f & 1;
        SeatedPose.seatIndex = f;
        SeatedPose.seatDirection = 2 * f;
        SeatedPose.bufferLeft = x;
        SeatedPose.bufferTop = y;
        SeatedPose.clip = &clip;
        ClearSeatedComposite();
        ComposeSeatedFrame(hue, entry, frame);
        DrawSeatedPose();
        HitTestSeatedPose(x + 10, y + 40);
        SeatedPose.clip = nullptr;
    }
    SetBlitTarget(nullptr, 0, 0, 0);
    return 0;
}
