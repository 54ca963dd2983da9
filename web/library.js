// The program's calls into the page (src/platform/web/PageCalls.h, src/soundlib/web/WebAudioLibrary.cpp):
// each hands over to the page's script (page.js, the object VelumPage).
mergeInto(LibraryManager.library, {
  velum_page_present: function (rgba, width, height) {
    VelumPage.present(HEAPU8.subarray(rgba, rgba + width * height * 4), width, height);
  },
  velum_page_full_screen: function (on) { VelumPage.fullScreen(on !== 0); },
  velum_page_pointer_visible: function (visible) { VelumPage.pointerVisible(visible !== 0); },
  velum_page_cursor: function (rgba, width, height, hotX, hotY) {
    VelumPage.cursor(HEAPU8.slice(rgba, rgba + width * height * 4), width, height, hotX, hotY);
  },
  velum_page_message: function (text, caption) { VelumPage.message(UTF8ToString(text), UTF8ToString(caption)); },
  velum_page_now: function () { return VelumPage.clock(); },
  velum_page_offer_file: function (path) {
    var name = UTF8ToString(path);
    VelumPage.offerFile(name, FS.readFile(name));
  },
  velum_page_report: function (id, text, title) {
    VelumPage.report(UTF8ToString(id), UTF8ToString(text), UTF8ToString(title));
  },
  velum_page_goodbye: function () { VelumPage.goodbye(); },
  velum_page_show_began: function () { VelumPage.showBegan(); },
  velum_page_frame: function (demoTime) { VelumPage.frame(demoTime >>> 0); },
  velum_page_state: function (state) { VelumPage.hostState(UTF8ToString(state)); },
  velum_page_need: function (what) { return VelumPage.need(what) ? 1 : 0; },
  velum_page_run_failed: function () { VelumPage.runFailed(); },
  velum_page_saved_options: function () { return VelumPage.savedOptions(); },
  velum_page_save_options: function (sound, fullScreen) { VelumPage.saveOptions(sound !== 0, fullScreen !== 0); },

  velum_audio_open: function () { return VelumPage.audio.open() ? 1 : 0; },
  velum_audio_load: function (bytes, size) { VelumPage.audio.load(HEAPU8.slice(bytes, bytes + size)); },
  velum_audio_resume: function () { VelumPage.audio.resume(); },
  velum_audio_play: function (seconds) { VelumPage.audio.play(seconds); },
  velum_audio_close: function () { VelumPage.audio.close(); },
});
