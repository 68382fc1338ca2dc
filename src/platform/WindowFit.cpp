#include "platform/WindowFit.h"

namespace platform {
namespace {

// Rounds towards minus infinity, so the columns left of the frame map to negative values.
int64_t FloorDiv(int64_t a, int64_t b)
{
    int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

} // namespace

FitRect FitFrameToWindow(int32_t windowWidth, int32_t windowHeight, int32_t frameWidth, int32_t frameHeight)
{
    if (windowWidth <= 0 || windowHeight <= 0 || frameWidth <= 0 || frameHeight <= 0)
        return {0, 0, windowWidth > 0 ? windowWidth : 0, windowHeight > 0 ? windowHeight : 0};
    FitRect fit;
    // The wider shape keeps the full height; the other keeps the full width.
    if (int64_t{windowWidth} * frameHeight >= int64_t{frameWidth} * windowHeight) {
        fit.height = windowHeight;
        fit.width = static_cast<int32_t>((int64_t{frameWidth} * windowHeight + frameHeight / 2) / frameHeight);
    } else {
        fit.width = windowWidth;
        fit.height = static_cast<int32_t>((int64_t{frameHeight} * windowWidth + frameWidth / 2) / frameWidth);
    }
    fit.x = (windowWidth - fit.width) / 2;
    fit.y = (windowHeight - fit.height) / 2;
    return fit;
}

void WindowPointToFrame(const FitRect& fit, int32_t frameWidth, int32_t frameHeight, int32_t& x, int32_t& y)
{
    if (fit.width <= 0 || fit.height <= 0 || frameWidth <= 0 || frameHeight <= 0)
        return;
    x = static_cast<int32_t>(FloorDiv((int64_t{x} - fit.x) * frameWidth, fit.width));
    y = static_cast<int32_t>(FloorDiv((int64_t{y} - fit.y) * frameHeight, fit.height));
}

} // namespace platform
