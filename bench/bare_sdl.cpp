// The yardstick for start-up time and memory: a bare SDL2 window that shows
// one black frame and closes, with nothing of the game in it. It prints the
// renderer it got (and the GL's own name for an OpenGL one) and the moment
// its present returned, in milliseconds on the monotonic clock, as rally's
// --frame-times does:  <renderer> <shown ms> [<GL renderer>]
#include <SDL.h>

#include <chrono>
#include <cstdio>

int main(int, char**) {
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "bare_sdl: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Window* w = SDL_CreateWindow("bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 1280,
                                     720, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    SDL_Renderer* r = w ? SDL_CreateRenderer(w, -1, SDL_RENDERER_ACCELERATED) : nullptr;
    if (w && !r) r = SDL_CreateRenderer(w, -1, SDL_RENDERER_SOFTWARE);
    if (!r) {
        std::fprintf(stderr, "bare_sdl: %s\n", SDL_GetError());
        if (w) SDL_DestroyWindow(w);
        SDL_Quit();
        return 1;
    }
    SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
    SDL_RenderClear(r);
    SDL_RenderPresent(r);
    const double shown =
        std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    SDL_RendererInfo info;
    const char* name = SDL_GetRendererInfo(r, &info) == 0 ? info.name : "unknown";
    const char* gl = nullptr;
    if (SDL_strncmp(name, "opengl", 6) == 0) {
        using GetString = const unsigned char* (*)(unsigned);
        constexpr unsigned kGlRenderer = 0x1F01;
        if (auto get = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString")))
            gl = reinterpret_cast<const char*>(get(kGlRenderer));
    }
    std::printf("%s %.3f%s%s\n", name, shown * 1000, gl ? " " : "", gl ? gl : "");
    SDL_Event ev;
    while (SDL_PollEvent(&ev)) {
    }
    SDL_DestroyRenderer(r);
    SDL_DestroyWindow(w);
    SDL_Quit();
    return 0;
}
