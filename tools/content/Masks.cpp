// Masks: the seven grey layer masks; a wipe or fade through one lets its dark parts through first.
#include "Generators.h"

#include "imaging/Image.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr int kWidth = 320, kHeight = 200;
constexpr double kPi = 3.14159265358979323846;

double Fraction(double v)
{
    return v - std::floor(v);
}

// The shape's raw value at a pixel centre; only its order matters, the range is stretched later.
double MaskValue(MaskShape shape, double x, double y)
{
    const double dx = x - kWidth * 0.5, dy = y - kHeight * 0.5;
    const double radius = std::sqrt(dx * dx + dy * dy) / std::sqrt(160.0 * 160.0 + 100.0 * 100.0);
    const double turn = Fraction(std::atan2(dx, -dy) / (2 * kPi) + 1.0);  // 0 at the top, clockwise
    switch (shape) {
    case MaskShape::Square: return std::max(std::fabs(dx), std::fabs(dy));
    case MaskShape::Circle: return radius;
    case MaskShape::Circular: return turn;
    case MaskShape::Sun: {
        const double ray = std::fabs(Fraction(turn * 12.0) - 0.5) * 2.0;          // 1 on a ray, 0 between two
        return radius * 0.75 + (1.0 - ray) * 0.25 * std::min(1.0, radius * 4.0);  // rays open out of the centre
    }
    case MaskShape::Spiral: {
        // One arm unrolled from the centre: the value grows along the arm, turn after turn.
        const double turns = 3.0;
        const double ring = std::floor(radius * turns * 1.15 - turn + 0.5);
        return std::max(0.0, ring + turn);
    }
    case MaskShape::Spiral2:
        // Two blades turning the other way while they grow outward.
        return 0.55 * Fraction(2.0 * (1.0 - turn) + radius * 2.5) + 0.45 * radius;
    case MaskShape::Vertical: {
        const double bar = std::floor(x / 40.0);
        return 0.8 * Fraction(x / 40.0) + 0.2 * bar / 7.0 + 0.02 * (y / kHeight);
    }
    }
    return 0;
}

}  // namespace

void DrawMask(Image& image, MaskShape shape)
{
    image.Resize(kWidth, kHeight);
    if (!image.IsUsable()) return;
    std::vector<double> values(size_t(kWidth) * kHeight);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) values[size_t(y) * kWidth + x] = MaskValue(shape, x + 0.5, y + 0.5);
    // Equalised: each grey level covers about the same area, so a wipe moves at an even pace and
    // every level from 0 to 255 is used. The order of the pixels, the shape, is kept.
    std::vector<size_t> order(values.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return values[a] < values[b]; });
    size_t lastBelow = 0;  // pixels below the highest value
    for (size_t k = order.size(); k-- > 0;)
        if (values[order[k]] < values[order.back()]) {
            lastBelow = k + 1;
            break;
        }
    size_t below = 0;
    for (size_t k = 0; k < order.size(); ++k) {
        if (k > 0 && values[order[k]] > values[order[k - 1]]) below = k;
        const uint32_t grey = uint32_t(std::lround(double(below) / double(std::max<size_t>(lastBelow, 1)) * 255.0));
        image.pixels[order[k]] = grey * 0x010101u;
    }
}
