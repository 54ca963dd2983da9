// The registry of embedded resource tables.
#include "platform/Resources.h"

#include <string>

namespace platform {
namespace {

ResourceTable* firstTable = nullptr;  // constant-initialised: safe to use from any static constructor

// Only a to z are folded, so the result does not depend on the locale. Comparing before testing
// for the end stops at the shorter text's terminator: "BASS" against "BASS_DLL" fails at '\0'
// versus '_'.
bool SameText(const char* a, const char* b)
{
    for (;; ++a, ++b) {
        char x = *a >= 'a' && *a <= 'z' ? static_cast<char>(*a - 'a' + 'A') : *a;
        char y = *b >= 'a' && *b <= 'z' ? static_cast<char>(*b - 'a' + 'A') : *b;
        if (x != y) return false;
        if (x == '\0') return true;
    }
}

}  // namespace

void RegisterResourceTable(ResourceTable& table)
{
    // Unlinking first means that registering a table twice moves it to the front; otherwise its
    // next could point at itself and a search would never end.
    UnregisterResourceTable(table);
    table.next = firstTable;
    firstTable = &table;
}

void UnregisterResourceTable(ResourceTable& table)
{
    // link addresses the pointer that leads to the current table, so removing the first one needs
    // no case of its own.
    for (ResourceTable** link = &firstTable; *link != nullptr; link = &(*link)->next) {
        if (*link == &table) {
            *link = table.next;
            table.next = nullptr;
            return;
        }
    }
}

bool FindResource(const char* type, const char* name, ResourceBytes& bytes)
{
    if (type == nullptr || name == nullptr) return false;
    for (const ResourceTable* table = firstTable; table != nullptr; table = table->next) {
        for (size_t i = 0; i < table->count; ++i) {
            const ResourceEntry& entry = table->entries[i];
            if (SameText(entry.type, type) && SameText(entry.name, name)) {
                bytes.data = entry.data;
                bytes.size = entry.size;
                return true;
            }
        }
    }
    return false;
}

// The number is matched as plain decimal text without leading zeros.
bool FindResource(const char* type, uint32_t number, ResourceBytes& bytes)
{
    return FindResource(type, std::to_string(number).c_str(), bytes);
}

}  // namespace platform
