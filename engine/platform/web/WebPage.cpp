#include "engine/platform/web/WebPage.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <cmath>

#include "engine/core/Log.h"
#include "engine/platform/web/PageTranslation.h"

namespace eng::platform {
namespace {

EM_BOOL OnTouch(int type, const EmscriptenTouchEvent* e, void* page) {
    static_cast<WebPage*>(page)->HandleTouch(type, e);
    return EM_TRUE;  // no scrolling, zooming or mouse events made up from the touch
}

EM_BOOL OnMouse(int type, const EmscriptenMouseEvent* e, void* page) {
    static_cast<WebPage*>(page)->HandleMouse(type, e);
    return type != EMSCRIPTEN_EVENT_MOUSEMOVE;
}

EM_BOOL OnKey(int type, const EmscriptenKeyboardEvent* e, void* page) {
    return static_cast<WebPage*>(page)->HandleKey(type, e);
}

EM_BOOL OnVisibility(int, const EmscriptenVisibilityChangeEvent* e, void* page) {
    static_cast<WebPage*>(page)->HandleVisibility(e->hidden);
    return EM_FALSE;
}

EM_BOOL OnFocus(int type, const EmscriptenFocusEvent*, void* page) {
    static_cast<WebPage*>(page)->HandleFocus(type == EMSCRIPTEN_EVENT_FOCUS);
    return EM_FALSE;
}

EM_BOOL OnContextLost(int, const void*, void* page) {
    static_cast<WebPage*>(page)->HandleContextLost();
    return EM_TRUE;
}

// The page shows its "Restoring..." note and reloads itself; the saves are
// already synced by then (onContextLost runs first).
EM_JS(void, tw_page_context_lost, (), {
    if (Module.twContextLost) Module.twContextLost();
});

}  // namespace

std::unique_ptr<WebPage> WebPage::Open(const std::string& selector, DeviceInput& devices, std::string& error) {
    std::unique_ptr<WebPage> page(new WebPage(selector, devices));
    // The page (web/page.js) makes this context with the same attributes
    // before the module has loaded; the first request's attributes hold.
    EmscriptenWebGLContextAttributes attrs;
    emscripten_webgl_init_context_attributes(&attrs);
    attrs.majorVersion = 2;
    attrs.minorVersion = 0;
    attrs.alpha = EM_FALSE;
    attrs.depth = EM_TRUE;
    attrs.stencil = EM_FALSE;
    attrs.antialias = EM_FALSE;
    attrs.premultipliedAlpha = EM_FALSE;
    // Not kept between frames: a share's capture reads the frame as it is drawn.
    attrs.preserveDrawingBuffer = EM_FALSE;
    attrs.powerPreference = EM_WEBGL_POWER_PREFERENCE_HIGH_PERFORMANCE;
    // The renderer is plain GL ES 3.0: asking the browser for each of its
    // dozens of extensions costs tens of milliseconds before the first frame.
    attrs.enableExtensionsByDefault = EM_FALSE;
    const EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = emscripten_webgl_create_context(selector.c_str(), &attrs);
    if (context <= 0) {
        error = "this browser gives the page no WebGL2 context";
        return nullptr;
    }
    emscripten_webgl_make_context_current(context);
    page->context_ = context;
    EmscriptenVisibilityChangeEvent visibility{};
    if (emscripten_get_visibility_status(&visibility) == EMSCRIPTEN_RESULT_SUCCESS) page->hidden_ = visibility.hidden;

    const char* canvas = page->selector_.c_str();
    void* self = page.get();
    emscripten_set_touchstart_callback(canvas, self, EM_FALSE, OnTouch);
    emscripten_set_touchmove_callback(canvas, self, EM_FALSE, OnTouch);
    emscripten_set_touchend_callback(canvas, self, EM_FALSE, OnTouch);
    emscripten_set_touchcancel_callback(canvas, self, EM_FALSE, OnTouch);
    emscripten_set_mousedown_callback(canvas, self, EM_FALSE, OnMouse);
    // Moves and releases outside the canvas still end a drag.
    emscripten_set_mousemove_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, self, EM_FALSE, OnMouse);
    emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, self, EM_FALSE, OnMouse);
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, self, EM_FALSE, OnKey);
    emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, self, EM_FALSE, OnKey);
    emscripten_set_visibilitychange_callback(self, EM_FALSE, OnVisibility);
    emscripten_set_blur_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, self, EM_FALSE, OnFocus);
    emscripten_set_focus_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, self, EM_FALSE, OnFocus);
    emscripten_set_webglcontextlost_callback(canvas, self, EM_FALSE,
                                             reinterpret_cast<em_webgl_context_callback>(OnContextLost));
    page->BeginFrame();
    return page;
}

WebPage::~WebPage() {
    emscripten_html5_remove_all_event_listeners();
    if (context_ > 0) emscripten_webgl_destroy_context(static_cast<EMSCRIPTEN_WEBGL_CONTEXT_HANDLE>(context_));
}

double WebPage::Time() { return emscripten_get_now() / 1000.0; }

void WebPage::BeginFrame() {
    double w = 0, h = 0;
    emscripten_get_element_css_size(selector_.c_str(), &w, &h);
    const double ratio = DrawingRatio(emscripten_get_device_pixel_ratio());
    if (w != cssWidth_ || h != cssHeight_ || ratio != ratio_) {
        cssWidth_ = w, cssHeight_ = h, ratio_ = ratio;
        framebuffer_ = FramebufferFor(w, h, ratio);
        pixelScale_ = Vec2(w > 0 ? framebuffer_.x / float(w) : 1.0f, h > 0 ? framebuffer_.y / float(h) : 1.0f);
        emscripten_set_canvas_element_size(selector_.c_str(), int(framebuffer_.x), int(framebuffer_.y));
        if (onResize) onResize(framebuffer_);
    }

    // The first pad with the standard mapping (others have no known layout).
    PadState pad;
    bool havePad = false;
    if (emscripten_sample_gamepad_data() == EMSCRIPTEN_RESULT_SUCCESS) {
        const int count = emscripten_get_num_gamepads();
        EmscriptenGamepadEvent g;
        for (int i = 0; i < count && !havePad; ++i) {
            if (emscripten_get_gamepad_status(i, &g) != EMSCRIPTEN_RESULT_SUCCESS || !g.connected) continue;
            if (std::string_view(g.mapping) != "standard" || g.numAxes < 2 || g.numButtons < 16) continue;
            havePad = true;
            pad.leftX = float(g.axis[0]);
            pad.leftY = float(g.axis[1]);
            pad.a = g.digitalButton[0];
            pad.b = g.digitalButton[1];
            pad.start = g.digitalButton[9];
            pad.up = g.digitalButton[12];
            pad.down = g.digitalButton[13];
            pad.left = g.digitalButton[14];
            pad.right = g.digitalButton[15];
        }
    }
    devices_.PollPad(havePad ? &pad : nullptr);
}

void WebPage::HandleTouch(int type, const void* event) {
    const auto* e = static_cast<const EmscriptenTouchEvent*>(event);
    TouchPhase phase = TouchPhase::Moved;
    if (type == EMSCRIPTEN_EVENT_TOUCHSTART) phase = TouchPhase::Began;
    else if (type == EMSCRIPTEN_EVENT_TOUCHEND) phase = TouchPhase::Ended;
    else if (type == EMSCRIPTEN_EVENT_TOUCHCANCEL) phase = TouchPhase::Canceled;
    for (int i = 0; i < e->numTouches; ++i) {
        const EmscriptenTouchPoint& t = e->touches[i];
        if (!t.isChanged) continue;
        // Finger ids are the browser's; keep them clear of the mouse's id.
        const int id = int(t.identifier & 0x3fffffff) + 1;
        devices_.OnTouch(id, phase, double(t.targetX), double(t.targetY), pixelScale_, framebuffer_.y);
    }
}

void WebPage::HandleMouse(int type, const void* event) {
    const auto* e = static_cast<const EmscriptenMouseEvent*>(event);
    // Window events are in client coordinates; the canvas fills the page.
    devices_.OnCursor(double(e->targetX), double(e->targetY), pixelScale_, framebuffer_.y);
    if (type == EMSCRIPTEN_EVENT_MOUSEDOWN && e->button == 0) devices_.OnPrimaryButton(true);
    else if (type == EMSCRIPTEN_EVENT_MOUSEUP && e->button == 0) devices_.OnPrimaryButton(false);
}

bool WebPage::HandleKey(int type, const void* event) {
    const auto* e = static_cast<const EmscriptenKeyboardEvent*>(event);
    const Key key = KeyFromDomCode(e->code);
    if (key == Key::None) return false;
    if (!e->repeat || type == EMSCRIPTEN_EVENT_KEYUP) devices_.OnKeyChange(key, type == EMSCRIPTEN_EVENT_KEYDOWN);
    // The browser keeps its own keys (reload, full screen, developer tools,
    // moving focus); the game's keys must not scroll the page.
    const bool browsers = (key >= Key::F1 && key <= Key::F12) || key == Key::Tab || e->ctrlKey || e->metaKey || e->altKey;
    return !browsers;
}

void WebPage::HandleVisibility(bool hidden) {
    if (hidden) devices_.OnFocus(false);
    if (hidden == hidden_) return;
    hidden_ = hidden;
    if (onVisibility) onVisibility(hidden);
}

void WebPage::HandleFocus(bool focused) {
    // A lost focus lets go of what was held, as on the desktop.
    devices_.OnFocus(focused);
    if (onFocus) onFocus(focused);
}

void WebPage::HandleContextLost() {
    Log::Warning("The page lost its WebGL context; reloading");
    if (onContextLost) onContextLost();
    tw_page_context_lost();
}

}  // namespace eng::platform
