// Test helpers: a scratch directory removed with its files at the end, environment overrides for a
// scope, whole-file reads.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

// A new empty directory, removed with its contents at the end of the test.
class ScratchDirectory {
public:
    ScratchDirectory();
    ~ScratchDirectory();
    const std::string& Path() const { return path; }
    // Names of the files in it that start with prefix.
    std::vector<std::string> FilesStartingWith(const std::string& prefix) const { return FilesIn(path, prefix); }
    // Names of the files in any folder that start with prefix.
    static std::vector<std::string> FilesIn(const std::string& folder, const std::string& prefix = "");

private:
    std::string path;
};

// Sets (or with a null value, unsets) an environment variable until the end of the scope.
class ScopedEnvironment {
public:
    ScopedEnvironment(const char* name, const char* value);
    ~ScopedEnvironment();

private:
    std::string name;
    bool hadValue;
    std::string oldValue;
};

std::vector<uint8_t> ReadWholeFile(const std::string& path);

inline ScratchDirectory::ScratchDirectory()
{
    std::string pattern = "/tmp/velum-scratch-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make a scratch directory");
    path = pattern;
}

inline ScratchDirectory::~ScratchDirectory()
{
    for (const std::string& name : FilesStartingWith("")) unlink((path + "/" + name).c_str());
    rmdir(path.c_str());
}

inline std::vector<std::string> ScratchDirectory::FilesIn(const std::string& folder, const std::string& prefix)
{
    std::vector<std::string> names;
    DIR* directory = opendir(folder.c_str());
    if (directory == nullptr) return names;
    while (dirent* entry = readdir(directory)) {
        std::string name = entry->d_name;
        if (name != "." && name != ".." && name.compare(0, prefix.size(), prefix) == 0) names.push_back(name);
    }
    closedir(directory);
    return names;
}

inline ScopedEnvironment::ScopedEnvironment(const char* name, const char* value) : name(name)
{
    const char* old = std::getenv(name);
    hadValue = old != nullptr;
    oldValue = hadValue ? old : "";
    if (value != nullptr)
        setenv(name, value, 1);
    else
        unsetenv(name);
}

inline ScopedEnvironment::~ScopedEnvironment()
{
    if (hadValue)
        setenv(name.c_str(), oldValue.c_str(), 1);
    else
        unsetenv(name.c_str());
}

inline std::vector<uint8_t> ReadWholeFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}
