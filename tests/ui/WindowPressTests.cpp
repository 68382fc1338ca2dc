// The window press many windows count their clicks with: what a release reports after each way a
// press can go, on a controlled clock with a 500 ms double-click time.
#include "platform/Platform.h"
#include "ui/WindowPress.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class WindowPressTest : public testing::Test {
protected:
    void SetUp() override
    {
        platform::SetTickSourceForTesting([this] { return now; });
        platform::SetDoubleClickTimeForTesting(500);
    }
    void TearDown() override
    {
        platform::SetTickSourceForTesting(nullptr);
        platform::SetDoubleClickTimeForTesting(0);
    }
    uint32_t now = 1000;
};

// Each step: 'p' press (counted), 'w' press counted only within the time, 'r' release (its end
// is noted), 't' the mouse timer (a '+' noted when it ends a first press), a digit advances the
// clock by that many hundred milliseconds.
TEST_F(WindowPressTest, ReleasesTellClicksDoubleClicksAndDrags)
{
    struct Case {
        const char* steps;
        const char* ends;
    };
    const Case cases[] = {
        {"prt", "c"},         // a lone click: the timer has not yet found it old
        {"pr6t", "c+"},       // ... and finds it so after the double-click time: a single click
        {"prpr", "cd"},       // a second press makes a double click
        {"pr1t1pr", "cd"},    // as long as the timer has not ended the first
        {"pr6tpr", "c+c"},    // after that the second press is a first again
        {"p6tr", "+D"},       // held past the time: a drag, which ends the count
        {"p6trpr", "+Dc"},    // the press after a drag is a first
        {"pr6pr", "cd"},      // counted without the time, an old first press still pairs
        {"wr6wr", "cc"},      // counted within the time, it does not
        {"wr4wr", "cd"},
    };
    for (const Case& c : cases) {
        WindowPress press;
        std::string ends;
        for (const char* s = c.steps; *s != 0; ++s) {
            switch (*s) {
            case 'p': press.Press(); break;
            case 'w':
                press.held = 1;
                press.CountWithinTime();
                break;
            case 't':
                if (press.Tick())
                    ends += '+';
                break;
            case 'r': {
                const PressEnd end = press.Release();
                ends += end == PressEnd::DoubleClick ? 'd' : end == PressEnd::Drag ? 'D' : 'c';
                EXPECT_EQ(press.held, 0) << c.steps;
                break;
            }
            default: now += static_cast<uint32_t>(*s - '0') * 100; break;
            }
        }
        EXPECT_EQ(ends, c.ends) << c.steps;
    }
}

} // namespace
