// LiveFiles: the paths of files that must go when the process is ended without running any destructor (an
// ending signal on Linux, a console event on Windows). The ending handler reads the table without a lock or an
// allocation.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstring>
#include <mutex>
#include <string>

namespace platform {

class LiveFiles {
public:
    // A slot holding `path`; -1 when the path is too long or every slot is taken (such files go only with their
    // owners).
    int Track(const std::string& path)
    {
        if (path.size() >= kPathSize) return -1;
        std::lock_guard<std::mutex> guard(mutex);
        for (size_t i = 0; i < kSlots; ++i) {
            if (!used[i].load()) {
                std::memcpy(paths[i], path.c_str(), path.size() + 1);
                used[i].store(true);
                return static_cast<int>(i);
            }
        }
        return -1;
    }

    void Forget(int slot)
    {
        if (slot >= 0) used[slot].store(false);
    }

    // Calls `remove` with each live path: safe inside a signal handler when `remove` is.
    template <typename Remove>
    void RemoveAll(Remove remove)
    {
        for (size_t i = 0; i < kSlots; ++i) {
            if (used[i].load()) remove(paths[i]);
        }
    }

private:
    static constexpr size_t kSlots = 16;
    static constexpr size_t kPathSize = 4096;
    char paths[kSlots][kPathSize] = {};
    std::atomic<bool> used[kSlots] = {};
    std::mutex mutex;
};

}  // namespace platform
