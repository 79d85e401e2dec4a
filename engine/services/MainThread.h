#pragma once
// Where the platform services hand their outcomes back to the game: any
// thread may post a callback, and the main thread runs them all, in order,
// once a frame (DeliverPending). A backend that answers at once still posts,
// so a caller never sees its callback run inside its own request.
#include <functional>

namespace eng::services::MainThread {

// Thread-safe.
void Post(std::function<void()> callback);
// Runs every callback posted before the call, in posting order; callbacks
// they post wait for the next call. Returns how many ran. Main thread only.
int DeliverPending();
// Callbacks waiting; for tests.
int Pending();
// Drops every waiting callback without running it (between tests, at exit).
void Discard();

}  // namespace eng::services::MainThread
