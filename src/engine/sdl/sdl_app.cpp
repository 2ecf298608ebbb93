#include "engine/sdl/sdl_app.h"

#include <SDL.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <thread>

#include "engine/files.h"
#include "engine/sdl/sdl_session.h"

#if defined(SDL_VIDEO_DRIVER_X11) && !defined(__EMSCRIPTEN__)
#include <SDL_syswm.h>
#include <dlfcn.h>
#define RALLY_ASK_X11 1
#endif

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

namespace {
// Set by the page while its veil covers the game (a phone held upright).
bool pageVeiled = false;
}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE void rally_set_veiled(int up) {
    pageVeiled = up != 0;
}

namespace {
// The page's safe-area insets (CSS pixels), and whether the game has them yet.
rally::SafeInsets pageInsets;
bool insetsTold = true;
}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE void rally_set_insets(double left, double top, double right,
                                                      double bottom) {
    pageInsets = {static_cast<float>(left), static_cast<float>(top), static_cast<float>(right),
                  static_cast<float>(bottom)};
    insetsTold = false;
}
#endif

namespace rally {

namespace {

double Now() {
    static const double freq = static_cast<double>(SDL_GetPerformanceFrequency());
    return static_cast<double>(SDL_GetPerformanceCounter()) / freq;
}

// Sleeps until `t`. No spinning for the last bit: the schedule is absolute,
// so a sleep that wakes a little late delays one frame, never the ones after.
void SleepUntil(double t) {
    for (double left = t - Now(); left > 0; left = t - Now())
        std::this_thread::sleep_for(std::chrono::duration<double>(left));
}

// True for a GL that rasterizes on the CPU (llvmpipe under Xvfb or in a
// virtual machine): it spends many times what SDL's own software renderer
// does on the same flat 2D frame.
bool SoftwareGl(SDL_Renderer* r) {
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(r, &info) != 0 || std::strncmp(info.name, "opengl", 6) != 0)
        return false;
    using GetString = const unsigned char* (*)(unsigned);
    auto get = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    constexpr unsigned kGlRenderer = 0x1F01;
    const char* name = get ? reinterpret_cast<const char*>(get(kGlRenderer)) : nullptr;
    if (!name) return false;
    for (const char* soft : {"llvmpipe", "softpipe", "Software Rasterizer", "SWR"})
        if (std::strstr(name, soft)) return true;
    return false;
}

// Whether OpenGL on this window would be drawn by the CPU, found out before
// any renderer is made, for it costs a tenth of a second and tens of MiB to
// start one: Mesa was told to, or an X server without direct rendering (Xvfb,
// a VNC or remote display) leaves GL to llvmpipe.
bool GlOnCpuBeforehand(SDL_Window* w) {
    if (const char* s = SDL_getenv("LIBGL_ALWAYS_SOFTWARE"); s && *s && std::strcmp(s, "0") != 0)
        return true;
#ifdef RALLY_ASK_X11
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(w, &info) || info.subsystem != SDL_SYSWM_X11) return false;
    // SDL has loaded Xlib already; it is only asked, not loaded again.
    void* xlib = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
    if (!xlib) return false;
    using QueryExtension = int (*)(Display*, const char*, int*, int*, int*);
    auto query = reinterpret_cast<QueryExtension>(dlsym(xlib, "XQueryExtension"));
    bool direct = !query;
    for (const char* ext : {"DRI3", "DRI2", "NV-GLX"}) {
        int op = 0, event = 0, error = 0;
        direct = direct || query(info.info.x11.display, ext, &op, &event, &error) != 0;
    }
    dlclose(xlib);
    return !direct;
#else
    (void)w;
    return false;
#endif
}

// A software renderer drawing on the window's own surface, whose pixels stay
// from one frame to the next: only what changed needs drawing and sending.
bool KeepsPixels(SDL_Renderer* r) {
#ifdef __EMSCRIPTEN__
    (void)r;
    return false;  // the page gets the whole canvas every frame anyway
#else
    SDL_RendererInfo info;
    return SDL_GetRendererInfo(r, &info) == 0 && std::strcmp(info.name, "software") == 0 &&
           SDL_GetRenderTarget(r) == nullptr;
#endif
}

int DisplayHz(SDL_Window* w) {
    SDL_DisplayMode mode;
    int index = SDL_GetWindowDisplayIndex(w);
    if (index >= 0 && SDL_GetCurrentDisplayMode(index, &mode) == 0) return mode.refresh_rate;
    return 0;
}

SdlViewSize Measure(const SdlWindow& w) {
    SdlViewSize v;
    SDL_GetWindowSize(w.window, &v.windowW, &v.windowH);
    if (SDL_GetRendererOutputSize(w.renderer, &v.pixelW, &v.pixelH) != 0) {
        v.pixelW = v.windowW;
        v.pixelH = v.windowH;
    }
    v.pixelW = std::max(v.pixelW, 1);
    v.pixelH = std::max(v.pixelH, 1);
    return v;
}

// The engine's screen: the drawable's pixels, and how many of them a point of
// the window (a CSS pixel in a browser) spans.
void TellScreen(Engine& e, const SdlViewSize& v) {
    e.screen().RequestSize(v.pixelW, v.pixelH);
    e.screen().RequestDensity(static_cast<float>(v.pixelW) /
                              static_cast<float>(std::max(v.windowW, 1)));
}

bool SaveScreenshot(SDL_Renderer* r, const std::string& path) {
    int w = 0, h = 0;
    if (SDL_GetRendererOutputSize(r, &w, &h) != 0) return false;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!s) return false;
    bool ok =
        SDL_RenderReadPixels(r, nullptr, SDL_PIXELFORMAT_ARGB8888, s->pixels, s->pitch) == 0 &&
        SDL_SaveBMP(s, path.c_str()) == 0;
    SDL_FreeSurface(s);
    return ok;
}

bool WriteFrameTimes(const std::string& path, const std::vector<SdlSession::FrameTime>& log,
                     std::string& why) {
    FILE* f = OpenOutputFile(path, why);
    if (!f) return false;
    for (const SdlSession::FrameTime& t : log)
        std::fprintf(f, "%.3f %.3f %.3f\n", t.start * 1000, static_cast<double>(t.work) * 1000,
                     t.shown * 1000);
    if (std::fclose(f) == 0) return true;
    why = std::strerror(errno);
    return false;
}

bool OpenWindow(SdlWindow& w, const SdlOptions& o) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return false;
    w.video = true;
    // Always landscape, whatever order the size came in.
    int width = std::max(o.width, o.height), height = std::min(o.width, o.height);
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (o.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    w.window = SDL_CreateWindow("Rally", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                std::max(width, 1), std::max(height, 1), flags);
    if (!w.window) return false;
    // A renderer asked for by name is kept, whatever it is.
    const char* asked = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
    const bool named = asked && *asked;
    if (GlOnCpuBeforehand(w.window)) {
        // The window's own pixels, not a GL texture standing in for them.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        if (!named) w.renderer = SDL_CreateRenderer(w.window, -1, SDL_RENDERER_SOFTWARE);
    }
    // No vsync: the loop paces itself, so a display that ignores the request
    // or blocks oddly changes nothing.
    if (!w.renderer) w.renderer = SDL_CreateRenderer(w.window, -1, SDL_RENDERER_ACCELERATED);
    // Where it could not be told beforehand (another window system).
    if (w.renderer && !named && SoftwareGl(w.renderer)) {
        SDL_DestroyRenderer(w.renderer);
        w.renderer = nullptr;
        // The window's own pixels, not a GL texture standing in for them.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    }
    if (!w.renderer) w.renderer = SDL_CreateRenderer(w.window, -1, SDL_RENDERER_SOFTWARE);
    return w.renderer != nullptr;
}

// Window sizes in points for a size in pixels of this view.
int Points(int pixels, int viewPixels, int viewPoints) {
    return std::max(1, static_cast<int>(std::lround(static_cast<double>(pixels) * viewPoints /
                                                    std::max(viewPixels, 1))));
}

// The window cannot be made smaller or larger than the game plays at; a shape
// the minimum and maximum sizes cannot rule out (too tall or too wide) is
// turned back to the nearest one the game plays at.
void LimitWindow(const SdlWindow& w, const SdlViewSize& v, const ScreenRange& r) {
    SDL_SetWindowMinimumSize(w.window, Points(r.minWidth, v.pixelW, v.windowW),
                             Points(r.minHeight, v.pixelH, v.windowH));
    SDL_SetWindowMaximumSize(w.window, Points(r.maxWidth, v.pixelW, v.windowW),
                             Points(r.maxHeight, v.pixelH, v.windowH));
}

void KeepInRange(const SdlWindow& w, const SdlViewSize& v, const ScreenRange& r, bool fullscreen) {
#ifdef __EMSCRIPTEN__
    (void)w, (void)v, (void)r, (void)fullscreen;  // the page sizes the canvas
#else
    if (fullscreen || r.Contains(v.pixelW, v.pixelH)) return;
    auto [pw, ph] = r.Nearest(v.pixelW, v.pixelH);
    SDL_SetWindowSize(w.window, Points(pw, v.pixelW, v.windowW), Points(ph, v.pixelH, v.windowH));
#endif
}

}  // namespace

bool SdlSession::Step() {
    const double began = Now();
    if (!TakeEvents() || (o.seconds > 0 && Now() - start >= o.seconds)) return false;
#ifdef __EMSCRIPTEN__
    life.SetVeiled(pageVeiled);  // held as on a loss of focus
    if (!insetsTold) {
        e.screen().RequestSafeInsets(pageInsets);
        insetsTold = true;
    }
#endif
    if (HoldOrResume()) return true;
    return RunAndShowFrame(began);
}

bool SdlSession::TakeEvents() {
    bool running = true;
    SDL_Event ev;
    while (SDL_PollEvent(&ev)) {
        if (ev.type == SDL_QUIT || ev.type == SDL_APP_TERMINATING) running = false;
        const bool admitted = life.Admits(ev);
        if (ev.type == SDL_WINDOWEVENT) OnWindowEvent(ev.window);
        if (ev.type == SDL_RENDER_TARGETS_RESET || ev.type == SDL_RENDER_DEVICE_RESET) {
            fonts.DropTextures();
            redraw = true;
        }
        if (admitted) mapper.Handle(ev, e.input(), view);
    }
    mapper.TakePaste(e.input());
    return running;
}

void SdlSession::OnWindowEvent(const SDL_WindowEvent& we) {
    switch (we.event) {
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            view = Measure(w);
            KeepInRange(w, view, e.screen().supportedRange(), o.fullscreen);
            TellScreen(e, view);
            redraw = true;
            break;
        case SDL_WINDOWEVENT_EXPOSED:
            redraw = true;
            break;
        case SDL_WINDOWEVENT_MOVED:
        case SDL_WINDOWEVENT_DISPLAY_CHANGED:
            clock.SetPeriod(1.0 / TargetFps(DisplayHz(w.window), o.maxFps));
            // Another display may have another density.
            if (SdlViewSize now = Measure(w); now.pixelW != view.pixelW ||
                                              now.windowW != view.windowW ||
                                              now.pixelH != view.pixelH) {
                view = now;
                TellScreen(e, view);
            }
            break;
        default:
            break;
    }
}

bool SdlSession::HoldOrResume() {
    const bool heldAWhile = life.TakeHeld();
    held = life.paused();
    // Held: no frames run. Fingers and the button are let go, so nothing
    // stays pressed behind the user's back.
    if (heldAWhile && !wasPaused) {
        mapper.ReleaseAll(e.input());
        e.input().Focus(false);
    }
    if (held) {
        wasPaused = true;
        // Online, the partner hears that the match is held.
        if (NetDriver* net = e.net().driver()) net->Step(0, true);
        if (redraw) Show();
        return true;
    }
    if (wasPaused || heldAWhile) {
        clock.Restart();  // back with one ordinary frame, no leap
        e.input().Focus(true);
    }
    wasPaused = false;
    return false;
}

bool SdlSession::RunAndShowFrame(double began) {
    const double dt = clock.Tick(Now());
    if (o.beforeFrame) o.beforeFrame(e.time().realTime() + dt);
    if (NetDriver* net = e.net().driver())
        net->Step(dt, false);  // online play: it runs the match's frames
    else
        e.RunFrame(dt);
    if (e.quitRequested()) return false;
    Show();
    if (!o.frameTimes.empty())
        frameLog.push_back(
            {began - start, static_cast<float>(Now() - began),
             std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
                 .count()});
    if (o.frames > 0 && ++presented >= o.frames) return false;
    // After the first frame, which their scan would hold up: pads already
    // plugged in arrive as connections in the next frame's events.
    if (!w.padsTried) {
        w.padsTried = true;
        // Pads are optional: a machine without joystick support plays without.
        w.pads = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
    }
    // Not for a run that is over: it would only delay the exit.
    if (o.afterShown) o.afterShown();
    return true;
}

void SdlSession::Show() {
    if (!patches) {
        DrawFrame(e, w.renderer, fonts);
        SDL_RenderPresent(w.renderer);
        redraw = false;
        return;
    }
    // Resized or uncovered: the window's pixels are not the last frame's.
    if (redraw) updater.Invalidate();
    redraw = false;
    const std::vector<SDL_Rect>& changed = updater.Draw(e, w.renderer, fonts);
    if (updater.whole()) {
        SDL_RenderPresent(w.renderer);
    } else if (!changed.empty()) {
        SDL_RenderFlush(w.renderer);
        if (SDL_UpdateWindowSurfaceRects(w.window, changed.data(),
                                         static_cast<int>(changed.size())) != 0)
            updater.Invalidate();
    }
}

void SdlSession::Wait() {
    if (held)
        SDL_WaitEventTimeout(nullptr, 100);
    else
        SleepUntil(clock.nextFrameAt());
}

int SdlSession::Finish() {
    if (std::string why; !o.frameTimes.empty() && !WriteFrameTimes(o.frameTimes, frameLog, why)) {
        std::fprintf(stderr, "rally: cannot write the frame times %s: %s\n", o.frameTimes.c_str(),
                     why.c_str());
        return 1;
    }
    if (o.screenshot.empty()) return 0;
    DrawFrame(e, w.renderer, fonts);
    updater.Invalidate();
    if (SaveScreenshot(w.renderer, o.screenshot)) return 0;
    std::fprintf(stderr, "rally: cannot write the screenshot %s: %s\n", o.screenshot.c_str(),
                 SDL_GetError());
    return 1;
}

std::string SdlPrefPath() {
    char* p = SDL_GetPrefPath("", "rally");
    if (!p) return "";
    std::string path = p;
    SDL_free(p);
    return path;
}

int RunSdl(Engine& e, const SdlOptions& o) {
    // Fingers arrive as touches only, the mouse as the pointer only.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_ORIENTATIONS, "LandscapeLeft LandscapeRight");
    SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
    SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");

    auto s = std::make_unique<SdlSession>(e, o);
    if (!OpenWindow(s->w, o)) {
        std::fprintf(stderr, "rally: cannot open a window: %s\n", SDL_GetError());
        return 1;
    }
    s->clock.SetPeriod(1.0 / TargetFps(DisplayHz(s->w.window), o.maxFps));
    s->patches = KeepsPixels(s->w.renderer);
    s->view = Measure(s->w);
    LimitWindow(s->w, s->view, e.screen().supportedRange());
    KeepInRange(s->w, s->view, e.screen().supportedRange(), o.fullscreen);
    TellScreen(e, s->view);
    s->start = Now();
    return RunSessionLoop(std::move(s));
}

#ifndef __EMSCRIPTEN__
// The desktop's loop; the browser's is in sdl_web_loop.cpp.
int RunSessionLoop(std::unique_ptr<SdlSession> s) {
    while (s->Step()) s->Wait();
    return s->Finish();
}
#endif

}  // namespace rally
