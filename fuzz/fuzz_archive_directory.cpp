// Fuzz target: the input bytes are an archive's directory (its count and records), placed after the
// signature with a trailer pointing at them. Opening must never take more memory, at its peak, than
// a small multiple of those bytes, whatever the count claims; every entry it keeps has a name.
#include <atomic>
#include <cstdint>
#include <sanitizer/allocator_interface.h>
#include <string>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

#include "storage/PackArchive.h"

namespace {

constexpr size_t kBytesPerDirectoryByte = 4;
constexpr size_t kFixedBytes = 16 << 10;  // the open file with its stdio buffer, the archive state

std::atomic<size_t> live{0};
std::atomic<size_t> peak{0};

void OnMalloc(const volatile void*, size_t size)
{
    const size_t now = live += size;
    size_t seen = peak.load();
    while (now > seen && !peak.compare_exchange_weak(seen, now)) { }
}

void OnFree(const volatile void* block)
{
    if (block) live -= __sanitizer_get_allocated_size(block);
}

// One in-memory file per process, rewritten for every input; the archive opens it by path.
int ScratchFile()
{
    static const int descriptor = memfd_create("velum-fuzz-directory", 0);
    return descriptor;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    __sanitizer_install_malloc_and_free_hooks(OnMalloc, OnFree);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<uint8_t> file = {'T', 'P', 'K', '2', 0};
    file.insert(file.end(), data, data + size);
    file.insert(file.end(), {5, 0, 0, 0});  // the directory starts right after the signature
    const int descriptor = ScratchFile();
    if (descriptor < 0 || ftruncate(descriptor, 0) != 0 ||
        pwrite(descriptor, file.data(), file.size(), 0) != static_cast<ssize_t>(file.size()))
        return 0;
    const std::string path = "/proc/self/fd/" + std::to_string(descriptor);

    PackArchive archive;
    const size_t start = live.load();
    peak.store(start);
    const PackResult result = archive.Open(path.c_str());
    if (peak.load() - start > kBytesPerDirectoryByte * size + kFixedBytes)
        __builtin_trap();  // memory for what the count claims, not for what was read
    if (result != PackResult::Ok) return 0;
    for (int32_t i = 0; i < archive.EntryCount(); ++i) {
        PackEntryInfo info;
        if (archive.GetEntryInfo(i, info) != PackResult::Ok || info.name[0] == '\0') __builtin_trap();
        if (archive.FindEntry(info.name) > i) __builtin_trap();  // a name finds its own entry or an earlier one
    }
    return 0;
}
