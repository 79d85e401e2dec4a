#include "app/WindowRun.h"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <cstdio>
#include <thread>
#include <vector>

#include "app/GameStart.h"
#include "engine/audio/openal/OpenALAudioBackend.h"
#include "engine/core/Log.h"
#include "engine/input/InputState.h"
#include "engine/loop/Runtime.h"
#include "engine/platform/DeviceInput.h"
#include "engine/platform/MainLoop.h"
#include "engine/platform/Window.h"
#include "engine/render/Screen.h"
#include "engine/render/CaptureRequest.h"
#include "engine/render/UIEvents.h"
#include "engine/render/gl/GLRenderer.h"
#include "engine/services/desktop/DesktopShareSheet.h"
#include "engine/services/desktop/XdgOpenLinks.h"
#include "engine/time/Time.h"
#include "app/Journey.h"
#include "game/frontend/MenuController.h"
#include "game/scenes/FrontEndInput.h"
#include "game/scenes/PauseOverlay.h"
#include "game/snake/Autopilot.h"

namespace tarrowin::app {
namespace {

using Clock = std::chrono::steady_clock;

double Millis(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double Percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const size_t i = std::min(v.size() - 1, size_t(p * double(v.size() - 1) + 0.5));
    return v[i];
}

// The first joystick GLFW knows as a gamepad, read into `state`.
bool FirstGamepad(GLFWgamepadstate& state) {
    for (int jid = GLFW_JOYSTICK_1; jid <= GLFW_JOYSTICK_LAST; ++jid)
        if (glfwJoystickIsGamepad(jid) && glfwGetGamepadState(jid, &state)) return true;
    return false;
}

}  // namespace

int RunWindowed(const Options& o, Clock::time_point started) {
    std::optional<Journey> journey;
    if (!o.inputFile.empty()) {
        std::string error;
        journey = Journey::Load(o.inputFile, error);
        if (!journey) {
            std::fprintf(stderr, "tarrowin: %s\n", error.c_str());
            return 2;
        }
    }
    eng::platform::WindowSettings ws;
    if (o.windowWidth > 0) ws.width = o.windowWidth, ws.height = o.windowHeight;
    ws.fullscreen = o.fullscreen;
    const bool capturing = !o.screenshot.empty();
    // A picture or a measurement, not a show: go as fast as the machine can.
    if (capturing || o.profile) ws.swapInterval = 0;
    std::string error;
    std::unique_ptr<eng::platform::Window> window = eng::platform::Window::Open(ws, error);
    if (!window) {
        std::fprintf(stderr, "tarrowin: cannot open a window: %s. Use --headless to run without one.\n",
                     error.c_str());
        return 1;
    }
    eng::gl::GLRenderer renderer;
    if (!renderer.Init()) return 1;
    if (o.shadePerPixel) renderer.SetShading(eng::gl::GLRenderer::Shading::PerPixel);
    eng::Screen::SetSize(window->FramebufferSize());

    eng::Runtime rt({}, capturing ? nullptr : eng::MakeOpenALBackend());
    StoredPreferences preferences;
    // A picture run opens nothing on the desktop.
    PlatformServices services({o.player, o.signInFails,
                               capturing ? nullptr : std::make_unique<eng::services::XdgOpenLinks>(), o.scores});
    // Shared pictures open in the desktop's viewer and their message goes to
    // the clipboard; a picture run keeps to the data folder.
    eng::services::DesktopShareSheet share(
        [&window](const std::string& text) { glfwSetClipboardString(window->Handle(), text.c_str()); },
        capturing ? "" : "xdg-open");
    eng::ShareSheet::SetCurrent(&share);
    struct ShareSheetInUse {
        ~ShareSheetInUse() { eng::ShareSheet::SetCurrent(nullptr); }
    } shareInUse;
    StartScenes(rt.Scene(), o.level, o.diagnostics);
    if (o.diagnostics) AddFrameRateCounter(rt.Scene());

    eng::platform::DeviceInput devices(rt.Input());
    GLFWgamepadstate pad{};
    Autopilot pilot;
    if (o.autopilot) rt.Input().Attach(pilot);
    PauseControl pause(rt.Scene(), rt.Audio());

    window->onKey = [&](int key, int action) {
        if (key == GLFW_KEY_F11 && action == GLFW_PRESS) window->ToggleFullscreen();
        devices.OnKey(key, action);
    };
    window->onMouseButton = [&](int button, int action) { devices.OnMouseButton(button, action); };
    window->onCursor = [&](double x, double y) {
        devices.OnCursor(x, y, window->PixelScale(), window->FramebufferSize().y);
    };
    window->onFocus = [&](bool focused) {
        devices.OnFocus(focused);
        if (!capturing) pause.OnFocus(focused);
    };
    window->onResize = [&](eng::Vec2 fb) { eng::Screen::SetSize(fb); };

    // UI taps and keys are read right after the frame's input is in.
    double pausedFor = 0;  // real seconds spent paused, for the journey's clock
    rt.onFrameStart = [&] {
        if (journey) journey->BeforeFrame(rt, pausedFor);
        FrontEndFrame(rt.Input(), eng::Screen::Size(), &pause);
    };
    MenuController::OnExit = [&] { window->RequestClose(); };

    const double frameDt = o.frameDt;
    long journeyLeft = o.framesGiven ? o.frames : 1;
    const long captureFrame = capturing ? long(o.screenshotAt / frameDt + 0.5) : -1;
    long frame = 0;
    bool drawThisFrame = true;
    int exitCode = 0;
    std::vector<double> wallMs, cpuMs, renderMs, driverMs, swapMs, drawCalls, triangles;
    for (auto* v : {&wallMs, &cpuMs, &renderMs, &driverMs, &swapMs, &drawCalls, &triangles}) v->reserve(4096);
    Clock::time_point frameStarted{};
    double renderSpent = 0;
    double firstFrameMs = -1;
    double last = window->Time();
    const double opened = last;
    rt.onDraw = [&] {
        if (!drawThisFrame) return;
        const Clock::time_point r0 = Clock::now();
        renderer.Render(eng::Screen::Size());
        renderSpent = Millis(Clock::now() - r0);
        // A share's capture: this very frame, as drawn.
        if (std::optional<std::filesystem::path> file = eng::capture::Take()) {
            if (renderer.Capture(*file)) eng::Log::Info("Saved the screen to ", file->string());
        }
    };

    // The frame cap follows the display the window is on (60, 90, 120 Hz...),
    // looked at again now and then: the window may be dragged to another.
    auto followDisplay = [&] { eng::Time::SetTargetFrameRate(eng::FrameRateForDisplay(window->RefreshRate())); };
    followDisplay();

    eng::platform::RunMainLoop([&]() -> bool {
        if (frame % 120 == 119) followDisplay();
        window->PollEvents();
        if (window->ShouldClose()) return false;
        const double now = window->Time();
        float dt = capturing ? float(frameDt) : float(std::min(now - last, 0.25));
        last = now;
        devices.PollGamepad(FirstGamepad(pad) ? &pad : nullptr);
        // A picture at a given time only needs that one frame drawn.
        drawThisFrame = !capturing || frame >= captureFrame;
        const Clock::time_point t0 = Clock::now();
        // A frame's wall time runs from one frame's start to the next's, so
        // it holds the swap and anything the loop does between frames.
        if (o.profile && frameStarted != Clock::time_point{} && !wallMs.empty() && wallMs.back() < 0)
            wallMs.back() = Millis(t0 - frameStarted);
        frameStarted = t0;
        const bool paused = pause.Paused();
        if (paused) {
            rt.Input().BeginFrame(dt);
            // A journey goes on while the game is paused: it may press on
            // the pause screen's buttons or keys.
            pausedFor += dt;
            if (journey) journey->BeforeFrame(rt, pausedFor);
            pause.PollPaused(rt.Input());
            renderer.Render(eng::Screen::Size());
        } else {
            rt.Tick(dt);
        }
        const double spent = Millis(Clock::now() - t0);
        // Kept only when asked for, so a long session never grows them.
        if (o.profile && drawThisFrame && !paused) {
            cpuMs.push_back(spent);
            renderMs.push_back(renderSpent);
            driverMs.push_back(renderer.Stats().driverMs);
            drawCalls.push_back(renderer.Stats().drawCalls);
            triangles.push_back(renderer.Stats().triangles);
            wallMs.push_back(-1);  // filled in when the next frame starts
            swapMs.push_back(0);
        }
        if (capturing && frame == captureFrame) {
            if (!renderer.Capture(o.screenshot)) exitCode = 1;
            else if (!o.quiet) std::printf("Saved the frame at %.2f s to %s\n", o.screenshotAt, o.screenshot.c_str());
            return false;
        }
        if (drawThisFrame) {
            const Clock::time_point s0 = Clock::now();
            window->SwapBuffers();
            if (o.profile && !swapMs.empty() && wallMs.back() < 0) swapMs.back() = Millis(Clock::now() - s0);
        }
        // Vsync paces the frames; a target below the display's rate (or a
        // display without vsync) is kept by waiting out the rest of the frame.
        const int target = eng::Time::TargetFrameRate();
        if (!capturing && !o.profile && target > 0) {
            const double until = now + 1.0 / target;
            while (window->Time() < until - 0.0005)
                std::this_thread::sleep_for(std::chrono::microseconds(int((until - window->Time()) * 1e6 * 0.9)));
        }
        if (firstFrameMs < 0) firstFrameMs = Millis(Clock::now() - started);
        ++frame;
        if (journey) journey->AfterFrame();
        if (journey && !capturing) {
            // The journey's end: its last event, then --frames more frames.
            if (journey->Done() && journeyLeft-- <= 0) return false;
            return true;
        }
        return !(o.framesGiven && frame >= o.frames);
    });

    if (o.profile) {
        const double wall = window->Time() - opened;
        std::printf("%ld frames of %.0f x %.0f pixels in %.2f s: %.1f frames per second\n", frame,
                    double(eng::Screen::Width()), double(eng::Screen::Height()), wall, wall > 0 ? double(frame) / wall : 0.0);
        auto last600 = [](const std::vector<double>& v) {
            return std::vector<double>(v.end() - std::min<ptrdiff_t>(ptrdiff_t(v.size()), 600), v.end());
        };
        if (!wallMs.empty() && wallMs.back() < 0) wallMs.back() = Millis(Clock::now() - frameStarted);
        const std::vector<double> cpu = last600(cpuMs), render = last600(renderMs), driver = last600(driverMs),
                                  swap = last600(swapMs), frameWall = last600(wallMs);
        std::vector<double> update(cpu.size()), ours(cpu.size()), submit(cpu.size());
        for (size_t i = 0; i < cpu.size(); ++i) {
            update[i] = cpu[i] - render[i];
            submit[i] = render[i] - driver[i];
            ours[i] = cpu[i] - driver[i];
        }
        std::printf("first frame drawn %.1f ms after start\n", firstFrameMs);
        std::printf("over the last %zu frames, CPU per frame: update + render submission median %.2f ms, p99 %.2f ms; "
                    "update alone median %.2f, p99 %.2f; render submission alone median %.2f, p99 %.2f\n",
                    cpu.size(), Percentile(cpu, 0.5), Percentile(cpu, 0.99), Percentile(update, 0.5),
                    Percentile(update, 0.99), Percentile(render, 0.5), Percentile(render, 0.99));
        std::printf("without the time inside the driver's draw calls: update + submission median %.2f ms, p99 %.2f; "
                    "submission alone median %.2f, p99 %.2f\n",
                    Percentile(ours, 0.5), Percentile(ours, 0.99), Percentile(submit, 0.5), Percentile(submit, 0.99));
        std::printf("frame wall median %.2f ms, p99 %.2f; swap median %.2f ms, p99 %.2f\n", Percentile(frameWall, 0.5),
                    Percentile(frameWall, 0.99), Percentile(swap, 0.5), Percentile(swap, 0.99));
        std::printf("draw calls per frame median %.0f, max %.0f; triangles median %.0f\n", Percentile(drawCalls, 0.5),
                    Percentile(drawCalls, 1.0), Percentile(triangles, 0.5));
    }
    if (o.autopilot) rt.Input().Detach(pilot);
    MenuController::OnExit = nullptr;
    rt.onFrameStart = nullptr;
    if (journey && o.reportJson) std::printf("%s\n", StateReport(rt, &*journey).c_str());
    return exitCode;
}

}  // namespace tarrowin::app
