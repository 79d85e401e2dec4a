#pragma once
// The desktop window: GLFW with an OpenGL ES 3.0 context over EGL, so the
// native build draws with the same API subset as WebGL2. Resizable, HiDPI
// aware (sizes in framebuffer pixels), with a fullscreen toggle and vsync.
// Device events arrive through the hooks below, on the main thread, during
// PollEvents.
#include <functional>
#include <memory>
#include <string>

#include "engine/core/MathTypes.h"

struct GLFWwindow;

namespace eng::platform {

struct WindowSettings {
    std::string title = "Tarrowin";
    int width = 1280;  // screen coordinates; the framebuffer may be larger on HiDPI
    int height = 720;
    bool fullscreen = false;
    bool visible = true;
    int swapInterval = 1;  // 1: vsync
};

class Window {
public:
    // Null with `error` set when there is no display or no GL ES 3 context.
    static std::unique_ptr<Window> Open(const WindowSettings& settings, std::string& error);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    void PollEvents();
    void SwapBuffers();
    bool ShouldClose() const;
    void RequestClose();

    Vec2 FramebufferSize() const;  // pixels
    Vec2 WindowSize() const;       // screen coordinates
    // Framebuffer pixels per screen coordinate (2 on a typical HiDPI screen).
    Vec2 PixelScale() const;
    bool IsFocused() const;
    bool IsFullscreen() const { return fullscreen_; }
    void SetFullscreen(bool on);
    void ToggleFullscreen() { SetFullscreen(!fullscreen_); }
    // Refresh rate in Hz of the monitor the window is on (the one holding
    // most of it; the primary one as a fallback); 0 when the display does not say.
    int RefreshRate() const;
    // Seconds since the window opened, from GLFW's clock.
    double Time() const;
    GLFWwindow* Handle() const { return window_; }

    // GLFW's own codes (GLFW_KEY_*, GLFW_PRESS...). Cursor positions are in
    // screen coordinates from the top-left, as GLFW reports them.
    std::function<void(int key, int action)> onKey;
    std::function<void(int button, int action)> onMouseButton;
    std::function<void(double x, double y)> onCursor;
    std::function<void(bool focused)> onFocus;
    std::function<void(Vec2 framebuffer)> onResize;

private:
    Window() = default;
    GLFWwindow* window_ = nullptr;
    bool fullscreen_ = false;
    int windowedX_ = 0, windowedY_ = 0, windowedW_ = 1280, windowedH_ = 720;
};

}  // namespace eng::platform
