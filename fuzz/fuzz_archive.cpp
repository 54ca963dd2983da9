// Fuzz target: an archive file made of the input bytes is opened, listed and every entry read.
#include <cstdint>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

#include "storage/PackArchive.h"

namespace {

// One in-memory file per process, rewritten for every input; the archive opens it by path.
int ScratchFile()
{
    static const int descriptor = memfd_create("velum-fuzz-archive", 0);
    return descriptor;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const int descriptor = ScratchFile();
    if (descriptor < 0 || ftruncate(descriptor, 0) != 0 ||
        pwrite(descriptor, data, size, 0) != static_cast<ssize_t>(size))
        return 0;
    const std::string path = "/proc/self/fd/" + std::to_string(descriptor);

    PackArchive archive;
    if (archive.Open(path.c_str(), FileMode::Read) != PackResult::Ok) return 0;
    for (int32_t i = 0; i < archive.EntryCount(); ++i) {
        PackEntryInfo info;
        if (archive.GetEntryInfo(i, info) != PackResult::Ok) __builtin_trap();
        if (archive.FindEntry(info.name) > i) __builtin_trap();  // a name finds its own entry or an earlier one
        uint32_t unpacked = 0;
        const auto bytes = archive.ReadEntryAt(i, unpacked);
        if (bytes && unpacked != info.unpackedSize) __builtin_trap();
        volatile uint8_t sink = 0;
        for (uint32_t j = 0; bytes && j < unpacked; j += 97) sink = sink + bytes[j];
    }
    return 0;
}
