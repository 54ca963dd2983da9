// PageCalls: what the page's script (web/library.js) does for the program: drawing, full screen, sound, files.
#pragma once

#include <cstdint>

extern "C" {
// Shows width * height pixels as R, G, B, A bytes in the page's canvas (scaled there).
void velum_page_present(const uint8_t* rgba, int32_t width, int32_t height);
// Asks the browser for full screen (on) or leaves it (off); the browser may refuse outside a user's gesture.
void velum_page_full_screen(int32_t on);
void velum_page_pointer_visible(int32_t visible);
// The pointer's picture over the canvas: width * height R, G, B, A bytes, its hot spot at (hotX, hotY).
void velum_page_cursor(const uint8_t* rgba, int32_t width, int32_t height, int32_t hotX, int32_t hotY);
void velum_page_message(const char* text, const char* caption);
// The page's clock in milliseconds (virtual time where the browser runs one).
double velum_page_now();
// The file at `path` of the program's file system offered to the viewer as a download.
void velum_page_offer_file(const char* path);
// Writes `text` into the page's element of that id; `title` non-empty becomes the document's title.
void velum_page_report(const char* elementId, const char* text, const char* title);
// The page's last frame: the show is over and the page says goodbye.
void velum_page_goodbye();
// Start-up is over: the show's frames follow.
void velum_page_show_began();
// The show drew its frame of this demo time (milliseconds): the page can hold the sound against it.
void velum_page_frame(uint32_t demoTime);
// What the page shows now, in a word: "setup", "loading" (the show's start-up) or "goodbye".
void velum_page_state(const char* state);
// Whether what the program needs next has arrived (1) or not yet (0; the page then shows it is waiting for it):
// 1 datas.pak, 2 the soundtrack's file (its entry in the manifest), 3 the soundtrack decoded (or known undecodable).
int32_t velum_page_need(int32_t what);
// The run that just ended did so with an error: the page shows the program's message as a failure.
void velum_page_run_failed();
// The setup dialog's options as the visitor left them: -1 when none were kept, else 1 for sound plus 2 for full
// screen.
int32_t velum_page_saved_options();
void velum_page_save_options(int32_t sound, int32_t fullScreen);
}
