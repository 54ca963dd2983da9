// Start-up files: the start-up archive, the information files, LoadPicture and the shared pictures.
#pragma once

#include <cstdint>
#include <memory>

class Image;
class PackArchive;

// How a picture is prepared after decoding, in this order: ReplaceRange, BuildAlpha, Soften or SoftenH
// (the soften filter first instead when its listing puts it first).
struct PicturePreparation {
    bool replaceRange = false;
    uint32_t rangeFrom = 0, rangeTo = 0;     // the first colour is also the replacement colour
    bool buildAlpha = false;
    uint32_t alphaKey = 0;
    enum class SoftenKind { None, Both, Horizontal } soften = SoftenKind::None;
    int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;  // corners handed to the soften filter
    bool softenFirst = false;
    bool hasAlpha = false;                   // set the image's alpha flag afterwards
};

constexpr int32_t kMaskCount = 7;
extern Image MaskImages[kMaskCount];         // in this order: square, circle, circular, sun, spiral, spiral 2, vertical
extern Image& MaskSquare;
extern Image& MaskCircle;
extern Image& MaskCircular;
extern Image& MaskSun;
extern Image& MaskSpiral;
extern Image& MaskSpiral2;
extern Image& MaskVertical;
extern Image FirstDemoImage;
extern Image EndTextImage;

// The start-up archive; exists from phase 1 until start-up ends.
PackArchive* StartupArchive();
void CloseStartupArchive();

// Reads, decodes and prepares a picture; on failure reports through FatalError and returns false.
bool LoadPicture(Image& image, const char* entry, const PicturePreparation& preparation = {});
// Reads an entry of the start-up archive (loose file first); null when missing.
std::unique_ptr<uint8_t[]> ReadStartupEntry(const char* entry, uint32_t& size);

// The shared pictures back to 1 x 1, as at program start.
void ResetStartupPictures();

bool OpenArchiveAndInformationFiles();   // phase 1
bool LoadLoadingPicture();               // phase 6
bool LoadMasks();                        // phase 10
bool LoadOpeningCaption();               // phase 11
bool LoadClosingText();                  // phase 23
