#pragma once

// Registers every compiled-in resource bundle of the client (QML, images,
// font table, translation). The bundles live in a static library, whose
// objects the linker drops unless referenced; call this once before the first
// resource is opened. Safe to call again and from any thread.
void initTovrelQmlResources();
