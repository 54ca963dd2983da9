// DataFolders: the archive's search order and the fallback for the files the show writes.
#include "shell/DataFolders.h"

#include "manifest/ShowManifest.h"
#include "platform/UserFolders.h"
#include "storage/DataFolder.h"
#include "storage/PackArchive.h"

#include <sys/stat.h>

#ifndef VELUM_INSTALLED_DATA_FOLDER
// Settles the folder the archive is read from and the folder the show's own files go to. For
// reading, a list of candidate folders without repeats is built, probed in order until one holds
// the archive, and the result is handed to the storage code through SetDataFolder. For writing,
// the working folder is tried first, then the user's folders. In both directions an empty string
// stands for the working folder or for no folder found, so callers tell these apart by the search
// result or the note.
#define VELUM_INSTALLED_DATA_FOLDER "/usr/local/share/velum"
#endif

namespace {

constexpr const char* kArchiveFile = manifest::kArchiveName;

// A folder and one seen before are the same when both exist and resolve to one path, or when their names match.
bool SameFolder(const std::string& a, const std::string& b)
{
    if (a == b) return true;
    const std::string ca = platform::CanonicalFolder(a), cb = platform::CanonicalFolder(b);
    // Without the empty check, two different folders that both fail to resolve would compare
    // equal, and the second would vanish from the list of folders tried.
    return !ca.empty() && ca == cb;
}

std::string Join(const std::string& folder, const std::string& name)
{
    return folder.empty() || folder.back() == '/' ? folder + name : folder + "/" + name;
}

}  // namespace

std::vector<std::string> ArchiveFolders(const std::string& given, const std::string& workingFolder,
                                        const std::string& executableFolder, const std::string& installedFolder)
{
    // A given folder has no fallback: if the archive is not in it, the search fails.
    if (!given.empty()) return {given};
    std::vector<std::string> folders;
    auto add = [&folders](const std::string& folder) {
        if (folder.empty()) return;
        for (const std::string& seen : folders)
            if (SameFolder(seen, folder)) return;
        folders.push_back(folder);
    };
    add(workingFolder);
    add(executableFolder);
    if (!executableFolder.empty()) {
        // ../share/velum, named without the ".." when the program's folder has a parent
        const size_t slash = executableFolder.find_last_of('/');
        // "/opt/velum/bin" gives "/opt/velum", "/bin" gives "/" and a bare "bin" gives ".", so the
        // root does not turn into an empty parent.
        const std::string parent = slash == std::string::npos ? "."
            : slash == 0                                      ? "/"
                                                              : executableFolder.substr(0, slash);
        add(Join(parent, "share/velum"));
    }
    add(installedFolder);
    return folders;
}

ArchiveSearch FindArchive(const std::vector<std::string>& folders)
{
    ArchiveSearch search;
    search.tried = folders;
    for (const std::string& folder : folders) {
        const std::string path = ResolveLetterCase(Join(folder, kArchiveFile).c_str());
        struct stat info;
        // stat follows symbolic links, so a link to a regular file counts, while a directory of
        // that name is passed over.
        if (stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode)) {
            search.folder = folder;
            break;
        }
    }
    return search;
}

ArchiveSearch LocateArchive(const std::string& given)
{
    const std::string working = platform::WorkingFolder();
    const ArchiveSearch search =
        FindArchive(ArchiveFolders(given, working, platform::ExecutableFolder(), VELUM_INSTALLED_DATA_FOLDER));
    // SameFolder also recognises the working folder under another spelling, such as "." given as
    // the folder. The call is made even when nothing was found, with an empty name.
    SetDataFolder(search.folder.empty() || SameFolder(search.folder, working) ? std::string() : search.folder);
    return search;
}

std::string ListFolders(const std::vector<std::string>& folders)
{
    std::string text;
    for (size_t i = 0; i < folders.size(); ++i) {
        // For three folders, i = 1 adds ", " and i = 2 adds " or "; two folders get only " or ".
        if (i > 0) text += i + 1 == folders.size() ? " or " : ", ";
        text += folders[i];
    }
    return text;
}

std::string OutputFolder(std::string& note)
{
    note.clear();
    if (platform::IsWritableFolder(".")) return std::string();
    const std::string working = platform::WorkingFolder();
    for (const std::string& folder : {platform::PicturesFolder(), platform::HomeFolder()}) {
        if (folder.empty() || !platform::IsWritableFolder(folder)) continue;
        note = "the working folder " + working + " is not writable: information files and screenshots go to " + folder;
        return folder;
    }
    note = "the working folder " + working +
        " is not writable, nor is a pictures or home folder: information files and screenshots are not saved";
    return std::string();
}

std::string OutputPath(const std::string& folder, const std::string& name)
{
    return folder.empty() ? name : Join(folder, name);
}
