#pragma once
// Draws the engine's current scene with an SDL renderer: the world's sprites
// through the main camera, then the user interface on top. Works on a window's
// renderer and on an off-screen one (SDL_CreateSoftwareRenderer) alike.
#include <SDL.h>

#include <array>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/sdl/sdl_shapes.h"
#include "engine/sdl/sdl_text.h"

namespace rally {

// Clears and draws one frame at the engine's screen size; does not present.
void DrawFrame(Engine& e, SDL_Renderer* r, FontCache& fonts);

// One thing a frame draws. Two with the same key and text look the same.
struct DrawOp {
    enum Kind : Uint8 { Fill, Cover, Label };
    struct Key {
        Uint8 kind = 0, shape = 0, bold = 0, alpha = 0;
        SDL_Color colour{0, 0, 0, 0};
        int px = 0;
        std::array<float, 10> f{};
        // Member by member: a zero of either sign is the same look.
        friend bool operator==(const Key& a, const Key& b) {
            return a.kind == b.kind && a.shape == b.shape && a.bold == b.bold &&
                   a.alpha == b.alpha && a.colour.r == b.colour.r && a.colour.g == b.colour.g &&
                   a.colour.b == b.colour.b && a.colour.a == b.colour.a && a.px == b.px &&
                   a.f == b.f;
        }
    } key;
    std::string text;
    SDL_Texture* texture = nullptr;
    SDL_Rect src{0, 0, 0, 0};     // the part of the texture drawn; all of it when empty
    SDL_Rect bounds{0, 0, 0, 0};  // every pixel it may touch
};

// Draws frames on a target that keeps its pixels from one frame to the next
// (a software renderer on the window's surface): only the tiles where
// something differs from the last frame are drawn again, clipped, and the
// result is the same as drawing the whole frame.
class FrameUpdater {
  public:
    // Draws the frame; the rectangles that changed (none: the frame is as it was).
    const std::vector<SDL_Rect>& Draw(Engine& e, SDL_Renderer* r, FontCache& fonts);
    // Whether the last Draw drew everything.
    bool whole() const { return whole_; }
    // The target lost its pixels (resized, exposed, drawn over): draw it all next time.
    void Invalidate() { valid_ = false; }

    static constexpr int kTileW = 64, kTileH = 32;

  private:
    // False when most of the screen changed.
    bool MarkChanges();
    void MarkTiles(const SDL_Rect& b);

    sdl::GeometryBatch batch_;
    std::vector<DrawOp> ops_, last_;
    std::vector<SDL_Rect> changed_;
    std::vector<Uint8> tiles_;
    SDL_Renderer* renderer_ = nullptr;
    int w_ = 0, h_ = 0, cols_ = 0, rows_ = 0;
    bool valid_ = false, whole_ = true;
};

}  // namespace rally
