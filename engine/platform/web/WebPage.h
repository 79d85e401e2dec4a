#pragma once
// The browser platform: the page's canvas with a WebGL2 context (the GL ES
// 3.0 renderer speaks its subset), sized to fill the page in device pixels
// so it stays sharp on dense screens, and the page's events (touches, the
// mouse, keys, gamepads, visibility, a lost context) through Emscripten's
// HTML5 API, fed into DeviceInput. Events arrive on the main thread between
// the page's animation frames, which drive the loop (MainLoop).
#include <functional>
#include <memory>
#include <string>

#include "engine/core/MathTypes.h"
#include "engine/platform/DeviceInput.h"

namespace eng::platform {

class WebPage {
public:
    // The canvas is the page's element `canvasSelector` ("#canvas"). Null
    // with `error` set when the browser gives no WebGL2 context.
    static std::unique_ptr<WebPage> Open(const std::string& canvasSelector, DeviceInput& devices, std::string& error);
    ~WebPage();
    WebPage(const WebPage&) = delete;
    WebPage& operator=(const WebPage&) = delete;

    // Once per frame: follows the canvas's size on the page and the device
    // pixel ratio (a turned phone, a zoomed desktop page) and samples the
    // first gamepad. Calls onResize when the framebuffer changed.
    void BeginFrame();

    Vec2 FramebufferSize() const { return framebuffer_; }
    // Framebuffer pixels per CSS pixel.
    Vec2 PixelScale() const { return pixelScale_; }
    bool Hidden() const { return hidden_; }
    // Seconds from the browser's monotonic clock.
    static double Time();

    std::function<void(Vec2 framebuffer)> onResize;
    std::function<void(bool hidden)> onVisibility;
    std::function<void(bool focused)> onFocus;
    // The WebGL context is gone (the GPU process restarted, the tab was
    // starved): the page reloads after this, so keep what must be kept.
    std::function<void()> onContextLost;

    // Internal: the event callbacks reach these.
    void HandleTouch(int eventType, const void* event);
    void HandleMouse(int eventType, const void* event);
    bool HandleKey(int eventType, const void* event);
    void HandleVisibility(bool hidden);
    void HandleFocus(bool focused);
    void HandleContextLost();

private:
    explicit WebPage(const std::string& selector, DeviceInput& devices) : selector_(selector), devices_(devices) {}
    std::string selector_;
    DeviceInput& devices_;
    long context_ = 0;
    Vec2 framebuffer_{0.0f, 0.0f};
    Vec2 pixelScale_{1.0f, 1.0f};
    double cssWidth_ = 0, cssHeight_ = 0, ratio_ = 0;
    bool hidden_ = false;
};

}  // namespace eng::platform
