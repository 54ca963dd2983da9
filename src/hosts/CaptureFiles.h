// CaptureFiles: the names a capture writes, and the folders it records into and replaces whole.
#pragma once

#include "platform/Folders.h"

#include <string>

// frame_ + six digits + .png, or soundtrack.wav: the only names a capture writes into its folder.
bool IsCaptureFileName(const std::string& name);
// The private folder of a capture (.velum-capture- and the six characters mkdtemp chooses).
bool IsPrivateFolderName(const std::string& name);
// A name WriteFileReplacing uses while a file is written: the file's name, a dot and six characters.
bool IsUnfinishedFileName(const std::string& name);

// The prefix of a capture's private folder inside its folder.
constexpr char kPrivatePrefix[] = ".velum-capture-";

// Moves the new capture's files from `fresh` into `folder` after removing the earlier capture's there.
bool ReplaceCapture(const std::string& fresh, const std::string& folder, std::string& error);

// Whether `folder` may take a capture: it holds nothing but an earlier capture's files and the private folders of
// captures that were killed (removed here). Holding the folder's lock, no other capture is writing into it, so
// every private folder found is a leftover. Says why not on stderr.
bool PrepareCaptureFolder(const std::string& folder, platform::FolderLock& lock);

// A killed video capture leaves its private folder beside OUT: OUT.part- and six characters, holding the soundtrack
// and the partial video. Each one whose lock is free belongs to no running capture and is removed, unless it holds
// anything a video capture does not write. `own` is the running capture's.
void RemoveVideoLeftovers(const std::string& out, const std::string& own);
