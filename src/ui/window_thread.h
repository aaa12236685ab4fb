// The window thread: the one thread that owns the controls and runs every
// event handler. Workers reach the controls through RunOnWindowThread, which
// every control operation uses when called off the window thread.
#pragma once

#include <functional>
#include <span>

#include "ui/pictures.h"
#include "ui/types.h"

namespace vexo::ui {

// Makes the calling thread the window thread and prepares the backend
// (Windows: COM, common controls, DPI awareness). Call once, first.
bool InitWindowThread();
bool OnWindowThread();

// Runs `call` on the window thread and returns once it has run. On the
// window thread itself it runs at once. The caller must hold no lock that a
// handler may take: the window thread may be running handlers meanwhile.
// When the window thread has ended its message loop, `call` is dropped.
void RunOnWindowThread(const std::function<void()>& call);

// Asks for carried pictures to be decoded, for a window that is to stand at
// `place`, on a thread of its own, started once the window thread has made
// its next top-level window (alongside, it slowed the making of the window):
// the window then finds them ready when it is first drawn. The same thread
// first loads the controls' font at that place's DPI. Nothing waits for it.
// Window thread only.
void PreparePictures(std::span<const PictureId> pictures, const Rect& place);

// Dispatches window events until QuitMessageLoop; returns its code.
int RunMessageLoop();
void QuitMessageLoop(int exitCode);

// Processes every pending window event of the calling thread, then returns.
void ProcessPendingEvents();

// Waits `milliseconds` while the calling thread's window events keep being
// processed: on the window thread other handlers run inside the wait. On a
// worker it is a plain wait. 0 or less returns at once.
void DelayWithEvents(int milliseconds);

}  // namespace vexo::ui
