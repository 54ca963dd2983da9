// Start-up files: the archive opened once, the information files copied when absent, and every picture's loader.
#include "shell/StartupFiles.h"

#include "imaging/Image.h"
#include "imaging/ImageDecode.h"
#include "platform/Folders.h"
#include "platform/UserFolders.h"
#include "shell/DataFolders.h"
#include "shell/DemoSettings.h"
#include "shell/RunControl.h"
#include "shell/Show.h"
#include "shell/StartUpWork.h"
#include "storage/PackArchive.h"
#include "storage/ReplaceFile.h"

#include <atomic>
#include <cstdio>
#include <new>
#include <string>

namespace {

const char* const kReadError = "Tpack2: File reading error";

// The memory the pictures decoded since phase 1 take together, and the most they may take.
std::atomic<uint64_t> pictureBudget{kPictureBudgetBytes};
std::atomic<uint64_t> pictureBytes{0};

// Takes a decoded picture's pixels from the budget; false (nothing taken) when they do not fit.
bool TakeFromBudget(uint64_t bytes, uint64_t& before)
{
    before = pictureBytes.load();
    while (before + bytes <= pictureBudget.load())
        if (pictureBytes.compare_exchange_weak(before, before + bytes)) return true;
    return false;
}

}  // namespace

void ExplainUnreadable(PackArchive* archive, const char* entry)
{
    std::string reason;
    if (archive) {
        uint32_t size = 0;
        archive->ReadFile(entry, size);  // again, for its reason: this path ends start-up or leaves a picture out
        reason = archive->GetErrorText();
    }
    if (reason.empty()) reason = std::string(entry) + " is neither in the archive nor a file of its own";
    std::fprintf(stderr, "velum: %s\n", reason.c_str());
}

namespace {

// Creates `path` from the archive entry when nothing of that name exists; never overwrites, never writes through
// a link.
void CopyInformationFile(Show& show, const std::string& path, const char* entry)
{
    // Created only when the archive holds the entry, and only whole: an empty or cut file would stand in the way
    // of every later copy. A file that cannot be written is no error.
    uint32_t size = 0;
    std::unique_ptr<uint8_t[]> data = ReadStartupEntry(show, entry, size);
    if (!data) {
        const char* reason = show.startupArchive ? show.startupArchive->GetErrorText() : "";
        if (*reason) std::fprintf(stderr, "velum: %s; %s is not written\n", reason, path.c_str());
        return;
    }
    std::string error;
    WriteNewFile(
        path,
        [&](const std::string& temporary) {
            FILE* file = std::fopen(temporary.c_str(), "wb");
            if (!file) return false;
            const bool written = std::fwrite(data.get(), 1, size, file) == size;
            return std::fclose(file) == 0 && written;
        },
        error);
}

// A picture that did not decode is reported with the image's own error text; stderr names the entry and says
// when memory ran out or the pictures' budget would be passed.
void ReportUndecodable(Show& show, const Image& image, const char* entry, PictureOutcome outcome)
{
    if (outcome == PictureOutcome::OverBudget)
        std::fprintf(stderr,
                     "velum: cannot decode %s: with it the pictures would take more than the %llu MiB the "
                     "show allows them\n",
                     entry, static_cast<unsigned long long>(pictureBudget.load() >> 20));
    else if (outcome == PictureOutcome::OutOfMemory)
        std::fprintf(stderr, "velum: out of memory while decoding %s\n", entry);
    else
        std::fprintf(stderr, "velum: cannot decode %s\n", entry);
    FatalError(show, show.ScreenWindow(), image.errorText);
}

// Decodes `data` into `image` within the pictures' budget: Ready, OverBudget (the image's error text set, the
// image untouched), OutOfMemory (memory for the picture cannot be had), or Undecodable.
PictureOutcome DecodeCounted(Image& image, const uint8_t* data, uint32_t size)
{
    int32_t width = 0, height = 0;
    const bool sized = PictureSize(data, size, width, height);
    const uint64_t bytes = sized ? uint64_t(width) * uint64_t(height) * 4 : 0;
    uint64_t before = 0;
    if (!TakeFromBudget(bytes, before)) {
        image.SetError("Not enought memory to convert form JPEG");
        return PictureOutcome::OverBudget;
    }
    if (image.Load(data, size)) return PictureOutcome::Ready;
    pictureBytes -= bytes;
    if (sized) {  // a picture whose size is known fails for want of memory when a block of its size cannot be had
        std::unique_ptr<uint8_t[]> probe(new (std::nothrow) uint8_t[bytes + (bytes >> 1)]);
        if (!probe) return PictureOutcome::OutOfMemory;
    }
    return PictureOutcome::Undecodable;
}

// Decodes `data` into `image`; false after the failure was reported.
bool Decode(Show& show, Image& image, const uint8_t* data, uint32_t size, const char* entry)
{
    const PictureOutcome outcome = DecodeCounted(image, data, size);
    if (outcome == PictureOutcome::Ready) return true;
    ReportUndecodable(show, image, entry, outcome);
    return false;
}

void ApplySoften(Image& image, const PicturePreparation& preparation)
{
    if (preparation.soften == PicturePreparation::SoftenKind::Both)
        image.Soften(preparation.x1, preparation.y1, preparation.x2, preparation.y2);
    else if (preparation.soften == PicturePreparation::SoftenKind::Horizontal)
        image.SoftenH(preparation.x1, preparation.y1, preparation.x2, preparation.y2);
}

}  // namespace

void SetPictureBudget(uint64_t bytes)
{
    pictureBudget = bytes;
}

NewFileWrite WriteNewFile(const std::string& path, const std::function<bool(const std::string& temporary)>& fill,
                          std::string& error)
{
    switch (platform::ClaimNewFile(path, error)) {
    case platform::NewFile::Exists: return NewFileWrite::Exists;
    case platform::NewFile::Failed: return NewFileWrite::Failed;
    case platform::NewFile::Created: break;
    }
    // The claimed empty file is ours alone: the complete content replaces it, a failure removes it.
    if (WriteFileReplacingByName(path, fill, error)) return NewFileWrite::Written;
    std::remove(path.c_str());
    return NewFileWrite::Failed;
}

void CloseStartupArchive(Show& show)
{
    if (show.startupArchive) show.startupArchive->Close();
    show.startupArchive.reset();
}

std::unique_ptr<uint8_t[]> ReadStartupEntry(Show& show, const char* entry, uint32_t& size)
{
    size = 0;
    if (show.startupArchive) return show.startupArchive->ReadFile(entry, size);
    return nullptr;
}

PictureOutcome ReadPicture(PackArchive* archive, Image& image, const char* entry, const PicturePreparation& preparation)
{
    uint32_t size = 0;
    std::unique_ptr<uint8_t[]> data = archive ? archive->ReadFile(entry, size) : nullptr;
    if (!data) return PictureOutcome::Missing;
    const PictureOutcome decoded = DecodeCounted(image, data.get(), size);
    if (decoded != PictureOutcome::Ready) return decoded;
    if (preparation.softenFirst) ApplySoften(image, preparation);
    if (preparation.replaceRange) image.ReplaceRange(preparation.rangeFrom, preparation.rangeTo);
    if (preparation.buildAlpha) image.BuildAlpha(preparation.alphaKey);
    if (!preparation.softenFirst) ApplySoften(image, preparation);
    if (preparation.hasAlpha) image.hasAlpha = 1;
    return PictureOutcome::Ready;
}

bool LoadPicture(Show& show, Image& image, const char* entry, const PicturePreparation& preparation)
{
    PictureOutcome outcome;
    if (show.work && show.work->Has(&image)) {
        // Read, decoded and prepared ahead (or here, when the worker has not come to it).
        outcome = static_cast<PictureOutcome>(show.work->Finish(&image, show.startupArchive.get()));
    } else {
        outcome = ReadPicture(show.startupArchive.get(), image, entry, preparation);
    }
    if (outcome == PictureOutcome::Missing) {
        ExplainUnreadable(show.startupArchive.get(), entry);
        FatalError(show, show.ScreenWindow(), kReadError);
        return false;
    }
    if (outcome != PictureOutcome::Ready) {
        ReportUndecodable(show, image, entry, outcome);
        return false;
    }
    return true;
}

bool LoadPictures(Show& show, const std::vector<PictureLoad>& pictures)
{
    for (const PictureLoad& picture : pictures)
        if (!LoadPicture(show, *picture.image, picture.entry.c_str(), picture.preparation)) return false;
    return true;
}

bool OpenArchiveAndInformationFiles(Show& show)
{
    pictureBytes = 0;  // a new start-up: no picture decoded yet
    show.startupArchive = std::make_unique<PackArchive>();
    // Read only: the show never writes the archive, so a read-only copy plays too. A missing archive
    // shows up as failed reads later (loose files may stand in for every entry); stderr says where it was looked for.
    if (show.startupArchive->Open(DemoSettings::archiveName, FileMode::Read) != PackResult::Ok) {
        const ArchiveSearch& search = show.archiveSearch;
        const std::string reason = show.startupArchive->GetErrorText();
        if (!search.tried.empty() && search.folder.empty())
            std::fprintf(stderr, "velum: no datas.pak in %s\n", ListFolders(search.tried).c_str());
        else
            std::fprintf(stderr, "velum: no usable datas.pak in %s%s%s\n",
                         search.folder.empty() ? platform::WorkingFolder().c_str() : search.folder.c_str(),
                         reason.empty() ? "" : ": ", reason.c_str());
    }
    std::string note;
    show.outputFolder = OutputFolder(note);
    if (!note.empty()) std::fprintf(stderr, "velum: %s\n", note.c_str());
    for (const manifest::Entry& entry : manifest::kEntries)
        if (entry.kind == manifest::Kind::Text)
            CopyInformationFile(show, OutputPath(show.outputFolder, manifest::FileName(entry.name)), entry.name);
    return true;
}

bool LoadLoadingPicture(Show& show)
{
    uint32_t size = 0;
    const char* entry = manifest::EntryOf(manifest::Asset::LoadingPicture).name;
    std::unique_ptr<uint8_t[]> data = ReadStartupEntry(show, entry, size);
    if (!data) {  // the checkpoints then show a 1 x 1 picture; an entry that is there but unreadable is told
        const char* reason = show.startupArchive ? show.startupArchive->GetErrorText() : "";
        if (*reason) std::fprintf(stderr, "velum: %s; the loading picture is left out\n", reason);
        return true;
    }
    return Decode(show, show.loadingImage, data.get(), size, entry);
}

Image* PictureOf(Show& show, manifest::Asset asset, size_t index)
{
    using manifest::Asset;
    PartPictures& p = show.pictures;
    if (manifest::IsMask(asset)) return &show.masks[manifest::MaskIndex(asset)];
    switch (asset) {
    case Asset::OpeningCaption: return &show.firstDemoImage;
    case Asset::ClosingText: return &show.endTextImage;
    case Asset::Text1: return &p.text1Image;
    case Asset::Text2: return &p.text2Image;
    case Asset::Text3: return &p.text3Image;
    case Asset::Text4: return &p.text4Image;
    case Asset::Text5: return &p.text5Image;
    case Asset::Text6: return &p.text6Image;
    case Asset::TitleTexts: return &p.titleTextImages[index];
    case Asset::TuttiTexts: return &p.tuttiTextImages[index];
    case Asset::FlowerBackdrop: return &p.flowa2Image;
    case Asset::FlowerOnWhite: return &p.floowahImage;
    case Asset::TitleBackdrop: return &p.titleBackdropImage;
    case Asset::TitleName: return &p.titleNameImage;
    case Asset::CreditsCode: return &p.creditsCodeImage;
    case Asset::CreditsGraphics: return &p.creditsGfxImage;
    case Asset::CreditsMusic: return &p.creditsMusicImage;
    case Asset::GroupLogo: return &p.groupLogoImage;
    case Asset::GreetzBackdrop: return &p.greetzBackdropImage;
    case Asset::FontSheet:  // made (1 x 1) when first asked for; it lives until start-up ends
        if (!show.fontSheet) show.fontSheet = std::make_unique<Image>(1, 1);
        return show.fontSheet.get();
    case Asset::Tutti: return &p.tuttiImage;
    case Asset::Zen: return &p.zenImage;
    case Asset::BloodyMary: return &p.bloodyMaryImage;
    case Asset::Wars: return &p.warImages[index];
    default: return nullptr;
    }
}

static_assert(manifest::EntryOf(manifest::Asset::TitleTexts).count == TitlePart::kTextCount, "a picture per text");
static_assert(manifest::EntryOf(manifest::Asset::TuttiTexts).count == TuttiPart::kTextCount, "a picture per text");
static_assert(manifest::EntryOf(manifest::Asset::Wars).count == sizeof PartPictures::warImages / sizeof(Image),
              "a picture per war");
static_assert(manifest::MaskIndex(manifest::Asset::MaskVertical) + 1 == kMaskCount, "a mask image per mask");

std::vector<PictureLoad> PhasePictures(Show& show, uint8_t phase)
{
    std::vector<PictureLoad> pictures;
    for (bool late : {false, true})
        for (const manifest::Entry& entry : manifest::kEntries)
            if (entry.phase == phase && entry.late == late && entry.kind == manifest::Kind::Picture)
                for (size_t i = 0; i < entry.count; ++i)
                    if (Image* image = PictureOf(show, entry.asset, i))
                        pictures.push_back({image, manifest::Name(entry.asset, i), entry.preparation});
    return pictures;
}

bool LoadMasks(Show& show)
{
    return LoadPictures(show, PhasePictures(show, manifest::phase::kMasks));
}

bool LoadOpeningCaption(Show& show)
{
    return LoadPictures(show, PhasePictures(show, manifest::phase::kCaption));
}

bool LoadClosingText(Show& show)
{
    return LoadPictures(show, PhasePictures(show, manifest::phase::kClosingText));
}
