/* A stand-in audio library for the binding tests: every call is appended to the file named by
   FAKE_AUDIO_LOG; BASS_Init fails for the devices listed in FAKE_AUDIO_FAIL (e.g. "-1,-2").
   Built without BASS_Start when WITHOUT_START is defined. */
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

/* Exports the audio calls the session binds and writes each one, with its arguments, as a line of
   text to a log. The environment steers it: one variable names the log, another lists the devices
   that refuse to open. No sound is played and no state is kept between calls. */
#define EXPORT __attribute__((visibility("default")))

static void Record(const char* line)
{
    const char* path = getenv("FAKE_AUDIO_LOG");
    /* Opened and closed for each line, so a test in the same process can read the full log at any
       moment. */
    FILE* log = path != NULL ? fopen(path, "a") : NULL;
    if (log != NULL) {
        fputs(line, log);
        fputc('\n', log);
        fclose(log);
    }
}

EXPORT int32_t BASS_Init(int32_t device, uint32_t frequency, uint32_t flags, void* window)
{
    char line[128];
    snprintf(line, sizeof line, "BASS_Init %d %u %u %s", device, frequency, flags, window != NULL ? "window" : "null");
    Record(line);
    const char* failing = getenv("FAKE_AUDIO_FAIL");
    char name[16];
    snprintf(name, sizeof name, "%d", device);
    if (failing != NULL) {
        char list[64];
        /* Commas around both strings make the match exact: "-1,-2" becomes ",-1,-2,", which
           contains ",-1,", while a list of "-12" does not match device -1. */
        snprintf(list, sizeof list, ",%s,", failing);
        char item[20];
        snprintf(item, sizeof item, ",%s,", name);
        if (strstr(list, item) != NULL) return 0;
    }
    return 1;
}

EXPORT uint32_t BASS_StreamCreateFile(int32_t memory, const void* file, uint32_t offset, uint32_t length,
                                      uint32_t flags)
{
    struct stat info;
    /* A size of -1 marks a memory stream or a file that cannot be examined. */
    long size = memory == 0 && stat((const char*)file, &info) == 0 ? (long)info.st_size : -1;
    char line[600];
    snprintf(line, sizeof line, "BASS_StreamCreateFile %d %s %u %u 0x%x size=%ld", memory,
             memory == 0 ? (const char*)file : "memory", offset, length, flags, size);
    Record(line);
    return 7;
}

#ifndef WITHOUT_START
EXPORT int32_t BASS_Start(void)
{
    Record("BASS_Start");
    return 1;
}
#endif

EXPORT int32_t BASS_StreamPlay(uint32_t stream, int32_t flush, uint32_t flags)
{
    char line[128];
    snprintf(line, sizeof line, "BASS_StreamPlay %u %d %u", stream, flush, flags);
    Record(line);
    return 1;
}

EXPORT int32_t BASS_Free(void)
{
    Record("BASS_Free");
    return 1;
}
