// The program's embedded resources: byte blocks looked up by type and name.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

struct ResourceEntry {
    const char* type;  // e.g. "BASS", "BITMAP"
    const char* name;  // e.g. "BASS_DLL"; numbered resources use the decimal number, e.g. "130"
    const uint8_t* data;
    size_t size;
};

// A block of entries, chained into the program's table when registered.
struct ResourceTable {
    const ResourceEntry* entries;
    size_t count;
    ResourceTable* next;
};

// Adds a table to the program's resources; its entries hide equal type and name pairs registered earlier.
// The table must live until it is unregistered. Registration happens at start-up, on one thread.
void RegisterResourceTable(ResourceTable& table);
void UnregisterResourceTable(ResourceTable& table);

// Registers a table during static construction (the generated resource files hold one each).
struct ResourceRegistration {
    explicit ResourceRegistration(ResourceTable& table) { RegisterResourceTable(table); }
};

struct ResourceBytes {
    const uint8_t* data = nullptr;
    size_t size = 0;
};

// Looks a resource up by type and name, ignoring ASCII letter case. False when there is none.
bool FindResource(const char* type, const char* name, ResourceBytes& bytes);
bool FindResource(const char* type, uint32_t number, ResourceBytes& bytes);

}  // namespace platform
