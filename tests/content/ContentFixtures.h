// Shared helpers of the content tests: finding assets and drawing them once.
#pragma once

#include "Assets.h"

#include "imaging/Image.h"

#include <map>
#include <memory>
#include <string>

// Every asset of the archive, by entry name.
const std::map<std::string, Asset>& AssetsByName();
// The picture drawn by an entry's producer, drawn once per test program.
const Image& Drawn(const std::string& name);

inline uint32_t Red(uint32_t p)
{
    return (p >> 16) & 0xFF;
}
inline uint32_t Green(uint32_t p)
{
    return (p >> 8) & 0xFF;
}
inline uint32_t Blue(uint32_t p)
{
    return p & 0xFF;
}
inline uint32_t MinChannel(uint32_t p)
{
    return std::min(Red(p), std::min(Green(p), Blue(p)));
}
inline uint32_t MaxChannel(uint32_t p)
{
    return std::max(Red(p), std::max(Green(p), Blue(p)));
}
