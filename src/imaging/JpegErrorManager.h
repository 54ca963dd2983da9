// JPEG error manager shared by the decoder and the writer: fatal errors jump back to a recovery point.
#pragma once

#include <csetjmp>
#include <cstddef>
#include <cstdio>

#include <jerror.h>
#include <jpeglib.h>

// The frame that calls setjmp on `recovery` must hold no object with a destructor: the jump
// skips every frame in between. Plain buffers it owns are freed by its recovery branch.
struct JpegErrorManager {
    jpeg_error_mgr pub;  // first: the library sees only this part
    jmp_buf recovery;
};

// The library's standard manager with JpegFatalError as its exit; warnings go to a "JPEG Error" box.
jpeg_error_mgr* JpegInstallErrors(JpegErrorManager& manager);
