#pragma once

// The face-effect kit. Every call needs an EGL context current on the
// calling thread and fails (answers 0, or does nothing) without one. The
// calls are not reentrant: the caller serialises them (one thread at a time
// holds the context).
//
// Bundles are small JSON files made for this kit: a skin-smoothing strength
// ("smoothing", 0 .. 1) and/or a PNG sticker ("sticker": "png" in base64 and
// its place "x", "y", "width" as fractions of the frame). No face tracking
// is done: stickers sit where their bundle says.

#define FU_FORMAT_I420_BUFFER 13

#if defined(NAMA_BUILD)
#define NAMA_API __attribute__((visibility("default")))
#else
#define NAMA_API
#endif

extern "C" {

// The kit's data file ("v3.bundle"); 1 on success, 0 when it is not the
// kit's or no context is current.
NAMA_API int fuSetup(const void *data, int size);
NAMA_API void fuSetMaxFaces(int maxFaces);
NAMA_API void fuSetDefaultOrientation(int orientation);
// A bundle's contents; the item handle (> 0), or 0 when the bundle is
// malformed or no context is current.
NAMA_API int fuCreateItemFromPackage(const void *data, int size);
// Renders the items, in order (a later one on top), into the frame. Only
// FU_FORMAT_I420_BUFFER in and out; `in` and `out` may be the same tightly
// packed buffer of w*h + 2*((w+1)/2)*((h+1)/2) bytes. Answers the frame id
// + 1, or 0 on failure.
NAMA_API int fuRenderItemsEx2(int outFormat, void *out, int inFormat, const void *in, int width, int height,
                              int frameId, const int *items, int itemCount, int flags, const void *masks);
// Faces tracked: always 0 here.
NAMA_API int fuIsTracking();
NAMA_API void fuDestroyAllItems();
// Drops everything the kit holds; fuSetup is needed again.
NAMA_API void fuOnDeviceLost();
}
