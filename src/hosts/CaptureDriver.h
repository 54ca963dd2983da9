// CaptureDriver: the show recorded offline in virtual time, as PNG frames and soundtrack.wav or as one video.
#pragma once

struct ArchiveSearch;
struct CommandLine;

// --capture DIR|OUT.mp4|OUT.mkv; the program's exit status.
int RunCapture(const ArchiveSearch& search, const CommandLine& line);
