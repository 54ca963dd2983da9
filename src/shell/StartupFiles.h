// Start-up files: the start-up archive, the information files, LoadPicture and the shared pictures.
#pragma once

#include "manifest/ShowManifest.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class Image;
class PackArchive;
class Show;

// Writes a file the show creates in the working folder (an information file, a screenshot) only as a new file:
// its name is claimed exclusively first, so an existing entry of any kind (file, link, dangling link) is left alone
// (Exists); `fill` writes the whole content to the temporary path it is given, which then takes the claimed name.
// On failure nothing stays behind and `error` says why.
enum class NewFileWrite { Written, Exists, Failed };
NewFileWrite WriteNewFile(const std::string& path, const std::function<bool(const std::string& temporary)>& fill,
                          std::string& error);

// The start-up archive exists from phase 1 until start-up ends.
void CloseStartupArchive(Show& show);

// One picture of start-up: where it goes, its archive entry and its preparation.
struct PictureLoad {
    Image* image;
    std::string entry;
    PicturePreparation preparation;
};

// The show's pictures decoded at start-up take at most this much memory together: far above what the show's own
// archive needs (at most 12 MiB, every picture of it counted), far below what a machine's memory runs out at.
constexpr uint64_t kPictureBudgetBytes = uint64_t{1} << 30;
// Another budget for the pictures (kPictureBudgetBytes until changed).
void SetPictureBudget(uint64_t bytes);

// OverBudget: the pictures decoded since phase 1 would take more memory than the show allows them (the image's
// error text is set); OutOfMemory: the picture did not decode and memory of its size cannot be had.
enum class PictureOutcome { Ready, Missing, Undecodable, OverBudget, OutOfMemory };
// Reads, decodes and prepares a picture through `archive` (none: the entry is missing), reporting nothing.
PictureOutcome ReadPicture(PackArchive* archive, Image& image, const char* entry,
                           const PicturePreparation& preparation);

// Reads, decodes and prepares a picture (or takes it up when it was loaded ahead); on failure reports through
// FatalError and returns false.
bool LoadPicture(Show& show, Image& image, const char* entry, const PicturePreparation& preparation = {});
// LoadPicture for each in order, up to the first failure.
bool LoadPictures(Show& show, const std::vector<PictureLoad>& pictures);

// The Show's image that the picture entry `index` of `asset`'s row is loaded into; null for an entry that is
// no picture of start-up.
Image* PictureOf(Show& show, manifest::Asset asset, size_t index = 0);
// The pictures the start-up phase `phase` loads, in their order: the manifest's, a late row after the others.
std::vector<PictureLoad> PhasePictures(Show& show, uint8_t phase);
// Says on stderr why an entry the show needs could not be read through `archive` (read again for it): the archive's
// reason (damaged, its checksum, too large, unreadable), or that it is neither in the archive nor a loose file.
void ExplainUnreadable(PackArchive* archive, const char* entry);
// Reads an entry of the start-up archive (loose file first); null when missing.
std::unique_ptr<uint8_t[]> ReadStartupEntry(Show& show, const char* entry, uint32_t& size);

// The phases of start-up that read these files; false when start-up must stop.
bool OpenArchiveAndInformationFiles(Show& show);  // phase 1
bool LoadLoadingPicture(Show& show);              // phase 6
bool LoadMasks(Show& show);                       // phase 10
bool LoadOpeningCaption(Show& show);              // phase 11
bool LoadClosingText(Show& show);                 // phase 23
