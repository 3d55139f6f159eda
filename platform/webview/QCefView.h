#pragma once

// Set-up of the embedded web view, once per process.
namespace QCefView {
// Prepares Qt WebEngine (shared OpenGL contexts, the engine itself). Call it
// in main before the application object is constructed; views made without
// it report the fault through QCefWindow::getInitErrorString().
void initializeBeforeApplication();
// Whether initializeBeforeApplication() ran.
bool isInitialized();
} // namespace QCefView
