/*
 * Opens GLFW windows with an OpenGL ES context and passes their events on to the hooks of the
 * owning Window. GLFW is started for the first window and shut down with the last, tracked by
 * g_openWindows. Each native window stores a pointer to its Window, which the callbacks read back
 * while PollEvents runs. GLFW's error text is kept in g_lastError so that Open can put it in its
 * own message.
 */
#include "engine/platform/Window.h"

#include <algorithm>

#define GLFW_INCLUDE_ES3
#include <GLFW/glfw3.h>

#include <cstdlib>

#include "engine/core/Log.h"

namespace eng::platform {
namespace {

int g_openWindows = 0;
std::string g_lastError;

void OnGlfwError(int code, const char* description) {
    g_lastError = description ? description : "unknown";
    Log::Warning("GLFW error ", code, ": ", g_lastError);
}

Window* Owner(GLFWwindow* w) { return static_cast<Window*>(glfwGetWindowUserPointer(w)); }

}  // namespace

std::unique_ptr<Window> Window::Open(const WindowSettings& settings, std::string& error) {
    // Checked before GLFW is touched, so a machine without a display gets a plain message. A
    // variable that is set but empty counts as missing.
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if ((!display || !*display) && (!wayland || !*wayland)) {
        error = "there is no display to open a window on (DISPLAY is not set)";
        return nullptr;
    }
    // GLFW allows this before glfwInit, and it has to come first for a failed start to leave its
    // reason in g_lastError.
    glfwSetErrorCallback(OnGlfwError);
    if (g_openWindows == 0 && !glfwInit()) {
        error = "the display cannot be reached (" + g_lastError + ")";
        return nullptr;
    }
    // Hints stay set between windows, so each Open starts again from the defaults.
    glfwDefaultWindowHints();
    glfwWindowHint(GLFW_CLIENT_API, GLFW_OPENGL_ES_API);
    glfwWindowHint(GLFW_CONTEXT_CREATION_API, GLFW_EGL_CONTEXT_API);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 0);
    glfwWindowHint(GLFW_RESIZABLE, GLFW_TRUE);
    glfwWindowHint(GLFW_VISIBLE, settings.visible ? GLFW_TRUE : GLFW_FALSE);
    glfwWindowHint(GLFW_SCALE_TO_MONITOR, GLFW_TRUE);
    glfwWindowHint(GLFW_DEPTH_BITS, 24);
    // No multisampling: choosing a multisampled config costs ~100 ms at
    // start-up on Mesa, and the flat-shaded look holds up without it.
    glfwWindowHint(GLFW_SAMPLES, 0);

    std::unique_ptr<Window> self(new Window());
    self->windowedW_ = settings.width;
    self->windowedH_ = settings.height;
    GLFWwindow* w = glfwCreateWindow(settings.width, settings.height, settings.title.c_str(), nullptr, nullptr);
    // The destructor returns early while window_ is null and leaves the count alone, so GLFW has
    // to be shut down here when no other window is using it.
    if (!w) {
        error = "no OpenGL ES 3.0 context could be made (" + g_lastError + ")";
        if (g_openWindows == 0) glfwTerminate();
        return nullptr;
    }
    ++g_openWindows;
    self->window_ = w;
    // The Window is on the heap and cannot be copied, so this address holds for as long as the
    // native window does.
    glfwSetWindowUserPointer(w, self.get());
    glfwMakeContextCurrent(w);
    // Acts on the current context, so it must follow glfwMakeContextCurrent.
    glfwSwapInterval(settings.swapInterval);

    // GLFW takes plain function pointers, so the lambdas capture nothing and find their Window
    // through Owner. Hooks are tested first because calling an empty std::function throws.
    glfwSetKeyCallback(w, [](GLFWwindow* win, int key, int, int action, int) {
        if (Window* o = Owner(win); o && o->onKey) o->onKey(key, action);
    });
    glfwSetMouseButtonCallback(w, [](GLFWwindow* win, int button, int action, int) {
        if (Window* o = Owner(win); o && o->onMouseButton) o->onMouseButton(button, action);
    });
    glfwSetCursorPosCallback(w, [](GLFWwindow* win, double x, double y) {
        if (Window* o = Owner(win); o && o->onCursor) o->onCursor(x, y);
    });
    glfwSetWindowFocusCallback(w, [](GLFWwindow* win, int focused) {
        if (Window* o = Owner(win); o && o->onFocus) o->onFocus(focused == GLFW_TRUE);
    });
    glfwSetFramebufferSizeCallback(w, [](GLFWwindow* win, int width, int height) {
        // A minimised window can report a size of 0 by 0, which is not passed on.
        if (Window* o = Owner(win); o && o->onResize && width > 0 && height > 0) o->onResize(Vec2(width, height));
    });
    if (settings.fullscreen) self->SetFullscreen(true);
    return self;
}

Window::~Window() {
    if (!window_) return;
    glfwDestroyWindow(window_);
    if (--g_openWindows == 0) glfwTerminate();
}

void Window::PollEvents() { glfwPollEvents(); }
void Window::SwapBuffers() { glfwSwapBuffers(window_); }
bool Window::ShouldClose() const { return glfwWindowShouldClose(window_) == GLFW_TRUE; }
void Window::RequestClose() { glfwSetWindowShouldClose(window_, GLFW_TRUE); }
double Window::Time() const { return glfwGetTime(); }
bool Window::IsFocused() const { return glfwGetWindowAttrib(window_, GLFW_FOCUSED) == GLFW_TRUE; }

Vec2 Window::FramebufferSize() const {
    int w = 0, h = 0;
    glfwGetFramebufferSize(window_, &w, &h);
    return Vec2(w, h);
}

Vec2 Window::WindowSize() const {
    int w = 0, h = 0;
    glfwGetWindowSize(window_, &w, &h);
    return Vec2(w, h);
}

// A framebuffer 2560 wide over a window 1280 wide gives 2. A side of 0 gives 1 instead of a
// division by zero.
Vec2 Window::PixelScale() const {
    const Vec2 fb = FramebufferSize(), win = WindowSize();
    return Vec2(win.x > 0 ? fb.x / win.x : 1.0f, win.y > 0 ? fb.y / win.y : 1.0f);
}

// A fullscreen window names its monitor; otherwise the one sharing the largest area with the
// window is chosen. A window at x 1800, 400 wide, covers 120 columns of a 1920 wide monitor at 0
// and 280 of the next one at 1920, so with equal heights the second wins.
int Window::RefreshRate() const {
    if (!window_) return 0;
    GLFWmonitor* best = glfwGetWindowMonitor(window_);
    if (!best) {
        int x = 0, y = 0, w = 0, h = 0;
        glfwGetWindowPos(window_, &x, &y);
        glfwGetWindowSize(window_, &w, &h);
        int count = 0;
        GLFWmonitor** monitors = glfwGetMonitors(&count);
        long bestArea = 0;
        for (int i = 0; i < count; ++i) {
            const GLFWvidmode* mode = glfwGetVideoMode(monitors[i]);
            if (!mode) continue;
            int mx = 0, my = 0;
            glfwGetMonitorPos(monitors[i], &mx, &my);
            // Clamped at 0 because a monitor missed on both axes would otherwise give two negative
            // numbers and a positive area.
            const long ox = std::max(0, std::min(x + w, mx + mode->width) - std::max(x, mx));
            const long oy = std::max(0, std::min(y + h, my + mode->height) - std::max(y, my));
            if (ox * oy > bestArea) {
                bestArea = ox * oy;
                best = monitors[i];
            }
        }
    }
    if (!best) best = glfwGetPrimaryMonitor();
    const GLFWvidmode* mode = best ? glfwGetVideoMode(best) : nullptr;
    return mode && mode->refreshRate > 0 ? mode->refreshRate : 0;
}

void Window::SetFullscreen(bool on) {
    if (on == fullscreen_) return;
    if (on) {
        GLFWmonitor* monitor = glfwGetPrimaryMonitor();
        const GLFWvidmode* mode = monitor ? glfwGetVideoMode(monitor) : nullptr;
        if (!mode) {
            Log::Warning("There is no monitor to go fullscreen on; staying in a window.");
            return;
        }
        // Saved before the switch, since afterwards GLFW would report the fullscreen placement;
        // leaving fullscreen restores these values.
        glfwGetWindowPos(window_, &windowedX_, &windowedY_);
        glfwGetWindowSize(window_, &windowedW_, &windowedH_);
        glfwSetWindowMonitor(window_, monitor, 0, 0, mode->width, mode->height, mode->refreshRate);
    } else {
        glfwSetWindowMonitor(window_, nullptr, windowedX_, windowedY_, windowedW_, windowedH_, 0);
    }
    fullscreen_ = on;
}

}  // namespace eng::platform
