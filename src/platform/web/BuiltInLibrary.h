// BuiltInLibrary: in a page no code can be loaded from bytes, so a library the program carries is linked into
// it and registered by name; its resource holds that name, and loading it "from memory" finds the entry points.
#pragma once

#include <cstddef>

namespace platform {

struct BuiltInSymbol {
    const char* name;
    void* address;
};

// `symbols` must live as long as the program; registering a name again replaces its table.
void RegisterBuiltInLibrary(const char* name, const BuiltInSymbol* symbols, size_t count);

}  // namespace platform
