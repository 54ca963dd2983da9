// TitlePart: opening wipe and blur, title name, text pieces in turn, closing texts, mosaic overlay.
#include "effects/TitlePart.h"

#include "effects/MosaicBlend.h"

namespace {

constexpr int32_t kFrameWidth = 320;
constexpr int32_t kFrameHeight = 200;
constexpr uint32_t kOpeningEnd = 1500;  // wipe and blur before, backdrop and name after
constexpr uint32_t kPiecesStart = 3500;
constexpr uint32_t kPieceStep = 1500;
constexpr uint32_t kPiecesEnd = 20000;     // every piece of the series leaves together
constexpr uint32_t kLastPieceEnd = 23000;  // s12 fades out over 3 s
constexpr uint32_t kRightTextEnd = 26000;  // s11 right-aligned at full strength
constexpr uint32_t kRightTextFadeEnd = 28000;
constexpr int32_t kCentredPiece = 10;
constexpr int32_t kRightText = 11;
constexpr int32_t kLastPiece = 12;

struct PiecePlace {
    int32_t x;
    int32_t y;
};

// Places of s0 ... s9; s10 is centred.
constexpr PiecePlace kPiecePlaces[kCentredPiece] = {
    {30, 20}, {250, 80}, {80, 120}, {190, 40}, {130, 100}, {90, 65}, {40, 140}, {200, 120}, {60, 40}, {120, 80},
};

}  // namespace

TitlePart::TitlePart(Image& backdrop_, Image& titleName_, Image (&textSeries)[kTextCount], const Image& mask_,
                     Image& scratch_, const DivisionTables& divisionTables)
    : backdrop(backdrop_), titleName(titleName_), texts(textSeries), mask(mask_), scratch(scratch_),
      tables(divisionTables)
{ }

void TitlePart::Draw(Image& target, uint32_t t)
{
    DrawOpening(t, target);
    DrawTexts(t, target);
    if (t >= kOpeningEnd) DrawMosaic(t, target);
}

void TitlePart::DrawOpening(uint32_t t, Image& target)
{
    if (t < kOpeningEnd) {
        const uint32_t b = t * 255 / kOpeningEnd;  // 0 ... 254
        scratch.Blit(target, 0, 0);                // the frame drawn so far
        scratch.WipeByMask(backdrop, mask, 0, 0, static_cast<int32_t>(b));
        target.BoxBlur(scratch, tables, static_cast<int32_t>((255 - b) >> 2), 0, 0);  // radius 63 ... 0
        return;
    }
    target.Blit(backdrop, 0, 0);
    target.BlendAlpha(titleName, 0, 0);
}

void TitlePart::DrawTexts(uint32_t t, Image& target)
{
    for (int32_t k = 0; k <= kCentredPiece; ++k) {
        if (t < kPiecesStart + kPieceStep * static_cast<uint32_t>(k) || t >= kPiecesEnd) continue;
        const Image& piece = texts[k];
        if (k == kCentredPiece)
            target.BlendAlpha(piece, (kFrameWidth - piece.width) / 2, (kFrameHeight - piece.height) / 2);
        else
            target.BlendAlpha(piece, kPiecePlaces[k].x, kPiecePlaces[k].y);
    }

    const Image& right = texts[kRightText];
    const int32_t rightX = kFrameWidth - right.width;
    if (t >= kPiecesEnd && t < kLastPieceEnd)
        target.Blend(texts[kLastPiece], 0, 0, static_cast<int32_t>(255 - (t - kPiecesEnd) * 255 / 3000));
    else if (t >= kLastPieceEnd && t < kRightTextEnd)
        target.BlendAlpha(right, rightX, 60);
    else if (t >= kRightTextEnd && t < kRightTextFadeEnd)
        target.Blend(right, rightX, 60, static_cast<int32_t>(255 - (t - kRightTextEnd) * 255 / 2000));
}

void TitlePart::DrawMosaic(uint32_t t, Image& target)
{
    // Sixteen copies of the frame shrunk to 96x60 on steps of 80 and 50: neighbours overlap.
    effects::LayShrunkCopies(scratch, target, tile, 96, 60, 80, 50, kFrameWidth, kFrameHeight, false);

    const uint32_t u = (t > kOpeningEnd && t <= 2 * kOpeningEnd) ? 32 - (t - kOpeningEnd) * 32 / kOpeningEnd : 0;
    const auto level = static_cast<int32_t>(32 - u);
    const uint32_t q = t / 16;
    const auto xo = static_cast<int32_t>(q % kFrameWidth);
    const auto yo = static_cast<int32_t>(q % kFrameHeight);
    effects::BlendMosaicTurned(target, scratch, xo, yo, level);
}

void TitlePart::Release()
{
    backdrop.Resize(1, 1);
    titleName.Resize(1, 1);
    for (Image& text : texts) text.Resize(1, 1);
}
