// AssetMap: the show's schedule as seen from its assets — which part shows each entry, and when that part draws.
#include "AssetMap.h"

#include "imaging/Image.h"

#include <cctype>
#include <cstdio>

namespace assetmap {

namespace {

// Entries by name or by folder (a name ending in \), each with the part that shows it or a note of its own.
struct Use {
    const char* prefix;
    const char* part;  // a part of PartTimes(), or null
    const char* note;  // when no part: where the entry is used
};

const Use kUses[] = {
    {"data\\file_id.diz", nullptr, "copied into the working folder when absent"},
    {"data\\velum.nfo", nullptr, "copied into the working folder when absent"},
    {"data\\gfx\\loading.jpg", nullptr, "the loading picture, before the show"},
    {"velum.mp3", nullptr, "the soundtrack, 0.0-366.5"},
    {"data\\gfx\\texte\\firstdemo.jpg", nullptr, "the opening caption, 1.0-10.0"},
    {"data\\gfx\\fin\\texte_end.jpg", nullptr, "the closing text, 356.5-366.5"},
    {"data\\gfx\\calques\\calque_spirale_2.jpg", nullptr, "the wipe from the falcon to the greetings, 165.0-166.5"},
    {"data\\gfx\\calques\\calque_circulaire.jpg", nullptr, "the wipe from the greetings to tutti, 190.0-191.0"},
    {"data\\gfx\\calques\\calque_cercle.jpg", nullptr, "the fade from bloodyMary to flowerEnd, 290.0-292.0"},
    {"data\\gfx\\calques\\calque_soleil.jpg", nullptr, "loaded at start-up, not shown"},
    {"data\\gfx\\calques\\calque_vertical.jpg", nullptr, "loaded at start-up, not shown"},
    {"data\\gfx\\calques\\calque_spirale.jpg", "falcon", nullptr},
    {"data\\gfx\\calques\\calque_carre.jpg", "title", nullptr},
    {"data\\gfx\\texte\\texte1.jpg", "flower", nullptr},
    {"data\\gfx\\texte\\texte2.jpg", "flower", nullptr},
    {"data\\gfx\\fleur_debut\\", "flower", nullptr},
    {"data\\3d\\fleur_debut\\", "flower", nullptr},
    {"data\\gfx\\logo_velum\\", "title", nullptr},
    {"data\\gfx\\texte\\serie_1_", "title", nullptr},
    {"data\\gfx\\credits\\ccode1.jpg", "credits1", nullptr},
    {"data\\gfx\\credits\\cgfx.jpg", "credits2", nullptr},
    {"data\\gfx\\credits\\cmusic.jpg", "credits3", nullptr},
    {"data\\gfx\\logo_tavi\\", "logo", nullptr},
    {"data\\gfx\\texte\\texte3.jpg", "falcon", nullptr},
    {"data\\gfx\\texte\\texte4.jpg", "falcon", nullptr},
    {"data\\3d\\faucon\\", "falcon", nullptr},
    {"data\\gfx\\greetz\\", "greetz", nullptr},
    {"data\\gfx\\fontes\\", "greetz", nullptr},
    {"data\\gfx\\texte\\serie_2_", "tutti", nullptr},
    {"data\\gfx\\tutti_frutti\\", "tutti", nullptr},
    {"data\\gfx\\texte\\texte5.jpg", "city", nullptr},
    {"data\\gfx\\zen\\", "city", nullptr},
    {"data\\3d\\cite\\", "city", nullptr},
    {"data\\gfx\\bloody_mary\\", "bloodyMary", nullptr},
    {"data\\gfx\\texte\\texte6.jpg", "bloodyMary", nullptr},
    {"data\\3d\\fleur_fin\\", "flowerEnd", nullptr},
    {"data\\gfx\\guerres2\\", "wars", nullptr},
};

bool StartsWith(const std::string& text, const char* prefix)
{
    size_t i = 0;
    for (; prefix[i]; ++i)
        if (i >= text.size() ||
            std::tolower(static_cast<unsigned char>(text[i])) != std::tolower(static_cast<unsigned char>(prefix[i])))
            return false;
    return true;
}

std::string Seconds(uint32_t milliseconds)
{
    char text[32];
    std::snprintf(text, sizeof text, "%u.%u", milliseconds / 1000, milliseconds % 1000 / 100);
    return text;
}

bool EndsWith(const std::string& text, const char* suffix)
{
    const std::string s = suffix;
    return text.size() >= s.size() && StartsWith(text.substr(text.size() - s.size()), suffix);
}

}  // namespace

const std::vector<PartTime>& PartTimes()
{
    static const std::vector<PartTime> times = {
        {"flower", {{10000, 63500}}},
        {"title", {{62000, 92000}}},
        {"credits1", {{91000, 99000}}},
        {"logo", {{98000, 120000}}},
        {"falcon", {{114000, 141000}, {147000, 166500}}},
        {"credits2", {{140000, 148000}}},
        {"greetz", {{165000, 191000}}},
        {"tutti", {{190000, 220000}}},
        {"city", {{217000, 261000}}},
        {"credits3", {{260000, 268000}}},
        {"bloodyMary", {{267000, 292000}}},
        {"flowerEnd", {{290000, 308500}}},
        {"wars", {{308500, 356500}}},
    };
    return times;
}

std::string WhereShown(const std::string& entry)
{
    const Use* best = nullptr;
    for (const Use& use : kUses)
        if (StartsWith(entry, use.prefix) &&
            (!best || std::string(use.prefix).size() > std::string(best->prefix).size()))
            best = &use;
    if (!best) return {};
    if (best->note) return best->note;
    for (const PartTime& time : PartTimes()) {
        if (std::string(time.part) != best->part) continue;
        std::string text = std::string("part ") + time.part + ", ";
        for (size_t i = 0; i < time.stretches.size(); ++i)
            text += (i ? " and " : "") + Seconds(time.stretches[i].from) + "-" + Seconds(time.stretches[i].to);
        return text;
    }
    return {};
}

std::string FormatOf(const std::string& entry, const uint8_t* data, uint32_t size)
{
    const bool jpeg = size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF;
    const bool bmp = size >= 2 && data[0] == 'B' && data[1] == 'M';
    if (jpeg || bmp) {
        Image image;
        if (!image.Load(data, size)) return std::string(jpeg ? "JPEG" : "BMP") + ", does not decode";
        return std::string(jpeg ? "JPEG " : "BMP ") + std::to_string(image.width) + "x" + std::to_string(image.height);
    }
    if (EndsWith(entry, ".mp3")) return "MP3";
    if (EndsWith(entry, ".o3d") || EndsWith(entry, ".dat")) return "3D scene";
    for (uint32_t i = 0; i < size; ++i)
        if (data[i] < 0x20 && data[i] != '\n' && data[i] != '\r' && data[i] != '\t') return "data";
    return "text";
}

}  // namespace assetmap
