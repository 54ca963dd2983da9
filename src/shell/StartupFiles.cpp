// Start-up files: the archive opened once, the information files copied when absent, and every picture's loader.
#include "shell/StartupFiles.h"

#include "imaging/Image.h"
#include "shell/DemoSettings.h"
#include "shell/Runner.h"
#include "storage/PackArchive.h"

#include <cstdio>

Image MaskImages[kMaskCount];
Image& MaskSquare = MaskImages[0];
Image& MaskCircle = MaskImages[1];
Image& MaskCircular = MaskImages[2];
Image& MaskSun = MaskImages[3];
Image& MaskSpiral = MaskImages[4];
Image& MaskSpiral2 = MaskImages[5];
Image& MaskVertical = MaskImages[6];
Image FirstDemoImage;
Image EndTextImage;

namespace {

const char* const kReadError = "Tpack2: File reading error";

const char* const kMaskEntries[kMaskCount] = {
    "data\\gfx\\calques\\calque_carre.jpg",     "data\\gfx\\calques\\calque_cercle.jpg",
    "data\\gfx\\calques\\calque_circulaire.jpg", "data\\gfx\\calques\\calque_soleil.jpg",
    "data\\gfx\\calques\\calque_spirale.jpg",    "data\\gfx\\calques\\calque_spirale_2.jpg",
    "data\\gfx\\calques\\calque_vertical.jpg",
};

std::unique_ptr<PackArchive>& Archive() {
    static std::unique_ptr<PackArchive> archive;
    return archive;
}

// Creates `path` from the archive entry when no such file can be read; never overwrites.
void CopyInformationFile(const char* path, const char* entry) {
    if (FILE* existing = std::fopen(path, "rb")) {
        std::fclose(existing);
        return;
    }
    // Created only when the archive holds the entry, and removed when it cannot be written whole:
    // an empty or cut file would stand in the way of every later copy.
    uint32_t size = 0;
    std::unique_ptr<uint8_t[]> data = ReadStartupEntry(entry, size);
    if (!data) return;
    FILE* file = std::fopen(path, "wb");
    if (!file) return;
    const bool written = std::fwrite(data.get(), 1, size, file) == size;
    if (std::fclose(file) != 0 || !written) std::remove(path);
}

// Decodes `data` into `image`; a failure is reported with the image's own error text.
bool Decode(Image& image, const uint8_t* data, uint32_t size) {
    if (image.Load(data, size)) return true;
    FatalError(ScreenWindow(), image.errorText);
    return false;
}

}  // namespace

PackArchive* StartupArchive() { return Archive().get(); }

void CloseStartupArchive() {
    if (Archive()) Archive()->Close();
    Archive().reset();
}

std::unique_ptr<uint8_t[]> ReadStartupEntry(const char* entry, uint32_t& size) {
    size = 0;
    if (Archive()) return Archive()->ReadFile(entry, size);
    return nullptr;
}

static void ApplySoften(Image& image, const PicturePreparation& preparation) {
    if (preparation.soften == PicturePreparation::SoftenKind::Both)
        image.Soften(preparation.x1, preparation.y1, preparation.x2, preparation.y2);
    else if (preparation.soften == PicturePreparation::SoftenKind::Horizontal)
        image.SoftenH(preparation.x1, preparation.y1, preparation.x2, preparation.y2);
}

bool LoadPicture(Image& image, const char* entry, const PicturePreparation& preparation) {
    uint32_t size = 0;
    std::unique_ptr<uint8_t[]> data = ReadStartupEntry(entry, size);
    if (!data) {
        FatalError(ScreenWindow(), kReadError);
        return false;
    }
    if (!Decode(image, data.get(), size)) return false;
    if (preparation.softenFirst) ApplySoften(image, preparation);
    if (preparation.replaceRange) image.ReplaceRange(preparation.rangeFrom, preparation.rangeTo);
    if (preparation.buildAlpha) image.BuildAlpha(preparation.alphaKey);
    if (!preparation.softenFirst) ApplySoften(image, preparation);
    if (preparation.hasAlpha) image.hasAlpha = 1;
    return true;
}

bool OpenArchiveAndInformationFiles() {
    Archive() = std::make_unique<PackArchive>();
    // Read only: the show never writes the archive, so a read-only copy plays too. A missing archive
    // shows up as failed reads later.
    Archive()->Open(DemoSettings::archiveName, FileMode::Read);
    CopyInformationFile("file_id.diz", "data\\file_id.diz");
    CopyInformationFile("velum.nfo", "data\\velum.nfo");
    return true;
}

bool LoadLoadingPicture() {
    uint32_t size = 0;
    std::unique_ptr<uint8_t[]> data = ReadStartupEntry("data\\gfx\\loading.jpg", size);
    if (!data) return true;   // the checkpoints then show a 1 x 1 picture
    return Decode(LoadingImage, data.get(), size);
}

bool LoadMasks() {
    for (int32_t i = 0; i < kMaskCount; ++i)
        if (!LoadPicture(MaskImages[i], kMaskEntries[i])) return false;
    return true;
}

bool LoadOpeningCaption() {
    PicturePreparation caption;
    caption.buildAlpha = true;
    caption.alphaKey = 0x000000;
    caption.hasAlpha = true;
    return LoadPicture(FirstDemoImage, "data\\gfx\\texte\\firstdemo.jpg", caption);
}

bool LoadClosingText() { return LoadPicture(EndTextImage, "data\\gfx\\fin\\texte_end.jpg"); }

void ResetStartupPictures() {
    for (Image& mask : MaskImages) mask.Resize(1, 1);
    FirstDemoImage.Resize(1, 1);
    FirstDemoImage.hasAlpha = 0;
    EndTextImage.Resize(1, 1);
}
