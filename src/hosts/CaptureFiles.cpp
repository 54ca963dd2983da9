// CaptureFiles: a capture's folder holds its own files alone; anything else there stops it before it writes.
#include "hosts/CaptureFiles.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>
#include <vector>

// 366.5 s at the highest frame rate is fewer than a million frames: six digits.
bool IsCaptureFileName(const std::string& n)
{
    if (n == "soundtrack.wav") return true;
    // The length is tested first, so the fixed offsets below stay inside the name:
    // frame_000123.png is 6 + 6 + 4 = 16 characters.
    if (n.size() != 16 || n.compare(0, 6, "frame_") != 0 || n.compare(12, 4, ".png") != 0) return false;
    return std::all_of(n.begin() + 6, n.begin() + 12, [](char c) { return c >= '0' && c <= '9'; });
}

bool IsPrivateFolderName(const std::string& n)
{
    // sizeof counts the terminating zero, which is no part of the name.
    const size_t prefix = sizeof kPrivatePrefix - 1;
    return n.size() == prefix + 6 && n.compare(0, prefix, kPrivatePrefix) == 0 &&
        std::all_of(n.begin() + prefix, n.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)); });
}

bool IsUnfinishedFileName(const std::string& n)
{
    // The dot must stand seventh from the end: in soundtrack.wav.Ab12Cd, 21 characters long, that
    // is index 14, and the 14 characters before it must be a capture's name. Shorter names get
    // npos, since the unsigned subtraction would wrap round.
    const size_t dot = n.size() < 7 ? std::string::npos : n.size() - 7;
    return dot != std::string::npos && n[dot] == '.' && IsCaptureFileName(n.substr(0, dot)) &&
        std::all_of(n.begin() + dot + 1, n.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)); });
}

namespace {

// The name alone is not enough: a folder called soundtrack.wav is foreign, and is neither accepted
// nor removed as a capture's file.
bool IsCaptureFile(const platform::FolderEntry& entry)
{
    return entry.isFile && IsCaptureFileName(entry.name);
}

// Removes what a capture that was killed left in its private folder, and the folder; false (nothing more removed)
// when the folder holds anything a capture does not write.
bool RemoveLeftover(const std::string& path, std::string& foreign)
{
    std::vector<platform::FolderEntry> entries;
    std::string error;
    if (!platform::ListFolder(path, entries, error)) {
        foreign = error;
        return false;
    }
    // Every entry is checked before the first is removed, so a folder with one foreign entry keeps
    // all its contents.
    for (const platform::FolderEntry& e : entries)
        if (!e.isFile || !(IsCaptureFileName(e.name) || IsUnfinishedFileName(e.name))) {
            foreign = "it holds " + e.name;
            return false;
        }
    // The results need no check here: a file that could not be removed makes the rmdir below fail,
    // and that gives the reason.
    for (const platform::FolderEntry& e : entries) std::remove((path + "/" + e.name).c_str());
    if (rmdir(path.c_str()) != 0) {
        foreign = std::strerror(errno);
        return false;
    }
    return true;
}

}  // namespace

// Removal comes first because a shorter new capture would otherwise leave the earlier one's
// higher-numbered frames behind. `fresh` may lie inside `folder`: its private name is not a
// capture file's, so the first loop passes over it. The emptied `fresh` is left for the caller to
// remove.
bool ReplaceCapture(const std::string& fresh, const std::string& folder, std::string& error)
{
    std::vector<platform::FolderEntry> entries;
    if (!platform::ListFolder(folder, entries, error)) return false;
    for (const platform::FolderEntry& e : entries)
        if (IsCaptureFile(e) && std::remove((folder + "/" + e.name).c_str()) != 0) {
            error = "cannot remove the earlier " + e.name + ": " + std::strerror(errno);
            return false;
        }
    if (!platform::ListFolder(fresh, entries, error)) return false;
    for (const platform::FolderEntry& e : entries)
        if (!platform::MoveFile(fresh + "/" + e.name, folder + "/" + e.name, error)) return false;
    return true;
}

// The lock is taken before the folder is read, because only under it can a private folder be taken
// for a leftover. The lock object is the caller's and must stay alive until the capture has been
// moved into place.
bool PrepareCaptureFolder(const std::string& folder, platform::FolderLock& lock)
{
    std::string error;
    switch (lock.Lock(folder, error)) {
    case platform::FolderLock::Result::Locked: break;
    case platform::FolderLock::Result::Busy:
        std::fprintf(stderr, "velum: another capture is writing into %s: let it end, or capture elsewhere\n",
                     folder.c_str());
        return false;
    case platform::FolderLock::Result::Failed:
        std::fprintf(stderr, "velum: cannot lock %s for the capture: %s\n", folder.c_str(), error.c_str());
        return false;
    }
    std::vector<platform::FolderEntry> entries;
    if (!platform::ListFolder(folder, entries, error)) {
        std::fprintf(stderr, "velum: cannot read %s: %s\n", folder.c_str(), error.c_str());
        return false;
    }
    for (const platform::FolderEntry& e : entries) {
        if (IsCaptureFile(e)) continue;
        std::string foreign;
        // A plain file with a private folder's name is not a leftover and gets the general refusal
        // below.
        if (IsPrivateFolderName(e.name) && platform::KindOf(folder + "/" + e.name) == platform::PathKind::Folder) {
            // `foreign` receives the reason for a refusal, which the message puts in brackets.
            if (RemoveLeftover(folder + "/" + e.name, foreign)) continue;
            std::fprintf(stderr,
                         "velum: %s holds %s, which looks like an unfinished capture's but is not (%s): "
                         "capture into a new or empty folder\n",
                         folder.c_str(), e.name.c_str(), foreign.c_str());
            return false;
        }
        std::fprintf(stderr,
                     "velum: %s holds %s, which is not a capture's frame or soundtrack: "
                     "capture into a new or empty folder\n",
                     folder.c_str(), e.name.c_str());
        return false;
    }
    return true;
}

// Tidying only: a folder that cannot be listed, locked or recognised is left as it is, and nothing
// is reported to the caller.
void RemoveVideoLeftovers(const std::string& out, const std::string& own)
{
    const size_t slash = out.rfind('/');
    // Keeps the slash, so that where + name is a path in either case: dir/show.mp4 splits into
    // dir/ and the prefix show.mp4.part-, while a bare show.mp4 leaves this empty and "." is
    // listed instead.
    const std::string where = slash == std::string::npos ? "" : out.substr(0, slash + 1);
    const std::string prefix = out.substr(where.size()) + ".part-";
    std::vector<platform::FolderEntry> entries, inside;
    std::string error;
    if (!platform::ListFolder(where.empty() ? "." : where, entries, error)) return;
    for (const platform::FolderEntry& e : entries) {
        const std::string path = where + e.name;
        // `own` is compared as text, so it must be spelled with the same leading path as `out`.
        // The length test comes before the search for six letters or digits, which relies on it.
        if (e.name.size() != prefix.size() + 6 || e.name.compare(0, prefix.size(), prefix) != 0 || path == own ||
            !std::all_of(e.name.begin() + prefix.size(), e.name.end(),
                         [](char c) { return std::isalnum(static_cast<unsigned char>(c)); }) ||
            platform::KindOf(path) != platform::PathKind::Folder)
            continue;
        // A fresh lock for each candidate, held while its contents are checked and removed, so
        // that no capture that takes the lock can be using the folder meanwhile.
        platform::FolderLock lock;
        if (lock.Lock(path, error) != platform::FolderLock::Result::Locked ||
            !platform::ListFolder(path, inside, error))
            continue;
        // An empty folder passes too: a capture killed before it wrote anything leaves one.
        if (std::all_of(inside.begin(), inside.end(), [](const platform::FolderEntry& f) {
                return f.isFile && (f.name == "video" || IsCaptureFileName(f.name) || IsUnfinishedFileName(f.name));
            }))
            platform::RemoveFolder(path);
    }
}
