// TuttiPart: background scroll, sweep, the active piece with its four echoes, then the flashes.
#include "effects/TuttiPart.h"

#include "effects/PartMath.h"
#include "numeric/Trig.h"

using effects::Signed;
using effects::Single;
using effects::Trunc;

namespace {

constexpr uint32_t kScrollTime = 30000;
constexpr uint32_t kPiecesStart = 2000;
constexpr uint32_t kPieceTime = 3200;
constexpr int32_t kPieceCount = 5;  // s0 ... s4; s5 is the sweep
constexpr int32_t kSweepPiece = 5;
constexpr uint32_t kSweepStart = 18000;
constexpr uint32_t kSweepTime = 3200;
constexpr uint32_t kFlashStarts[] = {1600, 3200, 5200, 7600};
constexpr uint32_t kFlashTime = 1000;
constexpr int32_t kEchoLevel = 32;

// Single-precision values of the fractions that pace the echoes.
constexpr float kOver226 = 1.0f / 226.0f;
constexpr float kOver512 = 1.0f / 512.0f;
constexpr float kOver256 = 1.0f / 256.0f;
constexpr float kOver200 = 1.0f / 200.0f;
constexpr float kOver196 = 1.0f / 196.0f;
constexpr float kOver126 = 1.0f / 126.0f;

}  // namespace

TuttiPart::TuttiPart(const Image& tallPicture, const Image (&textSeries)[kTextCount])
    : tall(tallPicture), texts(textSeries)
{ }

int32_t TuttiPart::ActivePiece(uint32_t t)
{
    if (t < kPiecesStart || t >= kPiecesStart + kPieceCount * kPieceTime) return kNoPiece;
    return static_cast<int32_t>((t - kPiecesStart) / kPieceTime);
}

int32_t TuttiPart::FlashLevel(uint32_t t)
{
    for (uint32_t start : kFlashStarts) {
        if (t >= start && t < start + kFlashTime) {
            const uint32_t f = (t - start) * 64 / kFlashTime;
            return f != 0 ? static_cast<int32_t>(64 - f) : 0;  // 63 fading to 1
        }
    }
    return 0;
}

void TuttiPart::Draw(Image& target, uint32_t t) const
{
    // At t = 0 the picture's bottom fills the frame, at 30000 its top (unsigned steps).
    const uint32_t overhang = static_cast<uint32_t>(tall.height) - 200;
    target.Copy(tall, 0, Signed(t * overhang / kScrollTime - overhang));

    const int32_t piece = ActivePiece(t);
    if (t >= kSweepStart && t < kSweepStart + kSweepTime) DrawSweep(target, t);
    if (piece != kNoPiece) DrawPiece(target, piece, t);

    const int32_t flash = FlashLevel(t);
    if (flash != 0) target.FadeToColor(0x00FFFFFF, flash);
}

void TuttiPart::DrawSweep(Image& target, uint32_t t) const
{
    // s5 scaled to the frame height enters at the right edge and has left at the left edge after 3.2 s.
    const Image& s5 = texts[kSweepPiece];
    if (s5.height <= 0) return;
    const int32_t width = Trunc(Single(200.0f) / s5.height * s5.width);
    const uint32_t x = 320 - (t - kSweepStart) * (static_cast<uint32_t>(width) + 320) / kSweepTime;
    target.BlendScaled(s5, width, 200, Signed(x), 0, 200);
}

void TuttiPart::DrawPiece(Image& target, int32_t piece, uint32_t t) const
{
    const Image& p = texts[piece];
    int32_t ax = 50;
    int32_t ay = 80;
    if (piece == kPieceCount - 1) {  // the last piece is centred
        ax = (320 - p.width) >> 1;
        ay = (200 - p.height) >> 1;
    }
    const auto tf = static_cast<double>(static_cast<float>(t));
    const auto s = static_cast<double>(static_cast<float>(numeric::Sin(tf * kOver226)));
    const auto k = static_cast<double>(static_cast<float>(numeric::Cos(tf * kOver512)));
    const int32_t bx = ax - 50;
    const int32_t by = ay - 80;
    target.BlendAlpha(p, ax, ay);
    // Four faint echoes on their own sine paths, mostly above and left of the anchor.
    target.Blend(p, bx - Trunc(30.0 * k + 50.0), by + Trunc(30.0 * s + 40.0), kEchoLevel);
    target.Blend(p, bx + Trunc(50.0 * (numeric::Cos(tf * kOver256) + 1.0)),
                 by + Trunc(70.0 * numeric::Sin(tf * kOver200) + 100.0), kEchoLevel);
    target.Blend(p, bx - Trunc(90.0 * k + 50.0), by + Trunc(90.0 * s + 100.0), kEchoLevel);
    target.Blend(p, bx - Trunc(20.0 * numeric::Sin(tf * kOver196) + 50.0),
                 by - Trunc(40.0 * numeric::Cos(tf * kOver126) + 100.0), kEchoLevel);
}
