/*
 * Posts collect in one vector under the mutex; delivery swaps that vector out and runs the batch
 * with the mutex released, so a callback may itself post without deadlocking.
 */
#include "engine/services/MainThread.h"

#include <mutex>
#include <vector>

namespace eng::services::MainThread {
namespace {

std::mutex g_mutex;
std::vector<std::function<void()>> g_queue;
std::vector<std::function<void()>> g_running;  // kept to reuse its storage
// Read and written outside the mutex, so it relies on delivery staying on one thread.
bool g_delivering = false;

}  // namespace

void Post(std::function<void()> callback) {
    if (!callback) return;
    std::lock_guard lock(g_mutex);
    g_queue.push_back(std::move(callback));
}

int DeliverPending() {
    // A callback that pumps again would run its own batch twice.
    if (g_delivering) return 0;
    {
        std::lock_guard lock(g_mutex);
        if (g_queue.empty()) return 0;
        // g_running was cleared after the last batch, so the swap leaves the queue empty.
        g_running.swap(g_queue);
    }
    g_delivering = true;
    int ran = 0;
    for (auto& callback : g_running) {
        callback();
        ++ran;
    }
    g_running.clear();
    g_delivering = false;
    return ran;
}

int Pending() {
    std::lock_guard lock(g_mutex);
    return static_cast<int>(g_queue.size());
}

void Discard() {
    std::lock_guard lock(g_mutex);
    g_queue.clear();
}

}  // namespace eng::services::MainThread
