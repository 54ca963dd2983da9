// CreditsPart: the three credit pages over a zoomed, softened and tinted feedback trail.
#pragma once

#include <array>
#include <cstdint>

#include "imaging/Image.h"

class CreditsPart {
public:
    static constexpr int32_t kWidth = 320;
    static constexpr int32_t kHeight = 200;

    enum class Page { Code, Graphics, Music };

    // Prepares each page with an alpha channel from black (the pages are not owned) and makes the
    // two work images, cleared to black.
    CreditsPart(uint32_t fadeTime, uint32_t pageTime, Image& codePage, Image& graphicsPage, Image& musicPage);

    // False when a work image could not be made; such a part must not be drawn.
    bool IsReady() const { return zoom.IsUsable() && feedback.IsUsable(); }

    // Draw a page for its local time t (ms), 0 <= t <= page time, into the 320x200 target.
    void DrawFirst(Image& target, uint32_t t) { DrawPage(Page::Code, target, t); }
    void DrawSecond(Image& target, uint32_t t) { DrawPage(Page::Graphics, target, t); }
    void DrawThird(Image& target, uint32_t t) { DrawPage(Page::Music, target, t); }
    // True when a page drawn at local time t writes every pixel of the target, whatever it held
    // (a 320x200 target, the page shown whole between its transitions).
    bool CoversWhole(const Image& target, uint32_t t) const;

    // destination(x, y) = source(column map[x], row map[y]); both images 320x200, else nothing happens.
    void Remap(const Image& source, Image& destination) const;
    // Average of the four neighbours inside the border; columns 0 and 319 black; rows 0 and 199 untouched.
    // Both images 320x200, else nothing happens.
    void Smooth(const Image& source, Image& destination) const;

    const std::array<int32_t, kWidth>& ColumnMap() const { return columnMap; }
    const std::array<int32_t, kHeight>& RowMap() const { return rowMap; }
    const Image& Feedback() const { return feedback; }
    uint32_t EdgeTime() const { return edgeTime; }

private:
    static bool IsWorkSize(const Image& image);
    void DrawPage(Page page, Image& target, uint32_t t);
    void BuildMaps(uint32_t t, Page page);
    void Transfer(Page page, Image& target, uint32_t t);
    void SmoothTintAndLay(const Image* picture, uint32_t tint, Image* copy);

    uint32_t edgeTime;
    uint32_t pageTime;
    Image& codePage;
    Image& graphicsPage;
    Image& musicPage;
    Image zoom;
    Image feedback;
    std::array<int32_t, kWidth> columnMap{};
    std::array<int32_t, kHeight> rowMap{};
};
