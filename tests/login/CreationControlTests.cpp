// The profession screen's sliders: the balancer's redistribution (the cases of a fixed sum, odd
// differences, the fill step with and without room), the thumb placement and the drag mapping,
// which are not inverse when the minimum is above 0.
#include "login/CreationControls.h"
#include "ui/UiFixture.h"

namespace {

class CountingListener : public ChangeListener {
public:
    void Notify(int32_t code) override { codes.push_back(code); }
    std::vector<int32_t> codes;
};

class CreationControlTest : public uitest::UiTest {
protected:
    std::map<int32_t, fixtures::GumpArtSpec> ExtraGumpArt() override
    {
        return {{213, fixtures::MakeSolidGump(6, 12, 0x1111)},
                {214, fixtures::MakeSolidGump(30, 12, 0x2222)},
                {215, fixtures::MakeSolidGump(6, 12, 0x3333)},
                {216, fixtures::MakeSolidGump(10, 12, 0x4444)}};
    }
    SliderGump* MakeSlider(int32_t id, int32_t lo, int32_t hi, int32_t v, SliderBalancer* balancer)
    {
        auto* s = new SliderGump;
        s->id = id;
        s->minimum = lo;
        s->maximum = hi;
        s->SetValue(v);
        s->target = balancer;
        s->PlaceThumb();
        AttachGump(s, nullptr);
        balancer->Add(s);
        return s;
    }
    std::vector<int32_t> Values(const SliderBalancer& b) const
    {
        std::vector<int32_t> v;
        for (SliderGump* s : b.members)
            v.push_back(s->value);
        return v;
    }
};

TEST_F(CreationControlTest, TheBalancerKeepsTheSum)
{
    struct Case {
        int32_t total, lo, hi;
        std::vector<int32_t> start;
        int32_t changed, to;
        std::vector<int32_t> expected;
    };
    const Case cases[] = {
        {80, 10, 60, {60, 10, 10}, 0, 40, {40, 20, 20}},
        {80, 10, 60, {40, 20, 20}, 1, 60, {10, 60, 10}},
        {100, 0, 50, {50, 50, 0}, 2, 50, {25, 25, 50}},
        {100, 0, 50, {50, 50, 0}, 0, 0, {0, 50, 50}},
        {80, 10, 60, {60, 10, 10}, 0, 55, {55, 12, 13}}, // the smaller half to the first other
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.start) + " slider " + std::to_string(c.changed));
        CountingListener listener;
        SliderBalancer balancer(c.total, 11, &listener);
        for (int32_t i = 0; i < 3; ++i)
            MakeSlider(i + 1, c.lo, c.hi, c.start[static_cast<size_t>(i)], &balancer);
        balancer.members[static_cast<size_t>(c.changed)]->value = c.to;
        balancer.Notify(c.changed + 1);
        EXPECT_EQ(Values(balancer), c.expected);
        EXPECT_EQ(listener.codes, (std::vector<int32_t>{11}));
        DeleteAllGumps();
    }
}

TEST_F(CreationControlTest, TheFillStepNeedsASliderWithRoomForTheWholeRemainder)
{
    // Skills 0..50 with a total of 100: after the passes the sum is short, and the remainder goes
    // whole to the first other slider that can take it.
    SliderBalancer room(100, 12, nullptr);
    MakeSlider(4, 0, 50, 0, &room);
    MakeSlider(5, 0, 50, 20, &room);
    MakeSlider(6, 0, 50, 10, &room);
    room.Balance(room.members[0]);
    // Two passes move the others toward 100 (capped at 50), then the fill finds no room left.
    EXPECT_EQ(Values(room), (std::vector<int32_t>{0, 50, 50}));

    SliderBalancer fill(80, 11, nullptr);
    fill.fillTarget = 90;
    MakeSlider(1, 10, 60, 30, &fill);
    MakeSlider(2, 10, 60, 30, &fill);
    MakeSlider(3, 10, 60, 20, &fill);
    fill.Balance(fill.members[2]);
    EXPECT_EQ(Values(fill), (std::vector<int32_t>{40, 30, 20})); // 10 short of 90: to the first
    fill.fillTarget = 200;
    fill.Balance(fill.members[2]);
    // Over the total the passes take the difference back first; then 120 short: no room anywhere.
    EXPECT_EQ(Values(fill), (std::vector<int32_t>{35, 25, 20}));
}

TEST_F(CreationControlTest, ThumbPlacementAndDraggingAreNotInverse)
{
    CountingListener listener;
    SliderBalancer balancer(80, 11, &listener);
    SliderGump* slider = MakeSlider(1, 10, 60, 10, &balancer);
    EXPECT_EQ(slider->m_width, 6 + 3 * 30 + 6);
    EXPECT_EQ(slider->thumbWidth, 10);
    EXPECT_EQ(slider->thumb->m_x, 86 * 10 / 60); // 14, though the value is the minimum
    slider->valueListener.Notify(0);
    EXPECT_EQ(slider->value, 10);
    slider->valueListener.Notify(86);
    EXPECT_EQ(slider->value, 60);
    slider->valueListener.Notify(43);
    EXPECT_EQ(slider->value, 35);

    // Dragging the thumb (of a slider outside a balancer, which would place it again): it stays
    // on the track and reports each new x.
    slider->target = nullptr;
    slider->thumb->OnLeftButtonDown(2, 2);
    slider->thumb->OnMouseDrag(2 - 100, 2);
    EXPECT_EQ(slider->thumb->m_x, 0);
    EXPECT_EQ(slider->value, 10);
    slider->thumb->OnMouseDrag(2 + 500, 2);
    EXPECT_EQ(slider->thumb->m_x, slider->m_width - 10);
    EXPECT_EQ(slider->value, 60);
    slider->thumb->OnLeftButtonUp(2, 2);

    // Drawn: the track's pieces and the thumb of a slider at 10 of 10-60, 14 pixels in.
    slider->value = 10;
    slider->PlaceThumb();
    MoveGumpTo(slider, 100, 100, 1, nullptr, 0);
    Present();
    EXPECT_EQ(Shown(102, 105), 0x1111);
    EXPECT_EQ(Shown(113, 105), 0x2222);
    EXPECT_EQ(Shown(114, 105), 0x4444);
    EXPECT_EQ(Shown(123, 105), 0x4444);
    EXPECT_EQ(Shown(124, 105), 0x2222);
    EXPECT_EQ(Shown(199, 105), 0x3333);

    // A maximum of 0 places the thumb at 0.
    slider->maximum = 0;
    slider->value = 0;
    slider->PlaceThumb();
    EXPECT_EQ(slider->thumb->m_x, 0);
}

} // namespace
