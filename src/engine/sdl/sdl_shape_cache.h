#pragma once
// Rasterized shapes kept as textures. A software renderer fills blended
// triangles slowly (each one through a scratch surface) and on whole pixels,
// so every shape is rasterized once, at the size it is drawn and with exact
// edge coverage, into a texture of its own and then only blitted, one to one, at
// whole pixels; the quarter pixel it sits on is part of the key, so moving
// things still glide. The colour, alpha too, is baked in: a software blit
// that also scales alpha costs several times a plain blended one.
#include <SDL.h>

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <vector>

#include "engine/sdl/sdl_coverage.h"
#include "engine/sdl/sdl_shapes.h"
#include "engine/ui.h"

namespace rally::sdl {

// Erases the entries of a cache's map (values with a `lastUsed` frame)
// that no frame has used for more than `idle` frames up to `frame`, handing
// each to `letGo` first.
template <class Map, class LetGo>
void EraseIdle(Map& map, long frame, long idle, LetGo letGo) {
    for (auto it = map.begin(); it != map.end();) {
        if (frame - it->second.lastUsed <= idle) {
            ++it;
            continue;
        }
        letGo(it->second);
        it = map.erase(it);
    }
}

class ShapeCache {
  public:
    ShapeCache() = default;
    ~ShapeCache() { Drop(); }
    ShapeCache(const ShapeCache&) = delete;
    ShapeCache& operator=(const ShapeCache&) = delete;

    // Draws what GeometryBatch::FillShape would, through a cached texture on
    // `r`; false when the shape is better drawn as triangles.
    // `fade` scales the texture's alpha as it is drawn: one texture serves a whole fade.
    // `rest`: the size without an animated scale (0: w x h). On a GPU, an
    // upright shape scaled off it is its texture at rest, stretched: one
    // texture serves a whole pulse, where rasterizing every size would cost
    // more than the drawing. A software renderer stretches slowly, and gets
    // every size rasterized.
    bool Draw(SDL_Renderer* r, Figure shape, float w, float h, const Affine& m, SDL_Color c,
              Uint8 fade = 255, SDL_FPoint rest = {0, 0});
    // An upright rectangle in SDL pixels, its edges anywhere: whole pixels
    // filled or blitted plainly, edge pixels at the share of them it covers.
    void FillRect(SDL_Renderer* r, float x0, float y0, float x1, float y1, SDL_Color c);
    // Marks the start of a frame, for evicting what has not been used lately:
    // besides the bytes, what no frame has drawn for kIdleFrames goes.
    void BeginFrame();
    // About four seconds at 60 frames a second: a pulse or a blink comes back
    // well within it, while a finished match's pops and result do not linger
    // in the menu after it.
    static constexpr long kIdleFrames = 240;
    // Drops every texture (the renderer lost them, or is going away).
    void Drop();
    // Whether pulses are stretched from their texture at rest, whatever the
    // renderer (by default only an accelerated one's are).
    void StretchPulses(bool on) {
        stretchSet_ = true;
        gpu_ = on;
    }
    size_t size() const { return entries_.size(); }
    // The pixels held, in bytes, and what they may reach (beyond it only
    // while one frame shows them all).
    size_t bytes() const { return bytes_; }
    static constexpr size_t kMaxBytes = 24u << 20;

  private:
    struct Entry {
        SDL_Texture* texture = nullptr;  // null: the shape left no pixels
        int w = 0, h = 0;                // texture size
        int ox = 0, oy = 0;              // the centre's whole pixel inside it
        long lastUsed = 0;
    };
    // Figure, size and turn as raw bits, the quarter pixel, the colour.
    using Key = std::array<std::uint32_t, 9>;
    // `rect` in one colour at `alpha`: a plain fill when opaque, else blits
    // of an opaque tile at that alpha, which software blends several times
    // faster than a blended fill.
    void Solid(const SDL_Rect& rect, SDL_Color c, Uint8 alpha);
    SDL_Texture* Tile(SDL_Color c);
    void Use(SDL_Renderer* r);
    Entry Make(Figure shape, float w, float h, const Affine& m, SDL_Color c, float fx, float fy);
    // The shape's coverage over a bw x bh box, `at` placing it in the box.
    Entry Raster(Figure shape, float w, float h, const Affine& at, int bw, int bh, SDL_Color c);
    // The entry under `key`, made when missing.
    Entry& Get(const Key& key, const std::function<Entry()>& make);
    void Blit(SDL_Renderer* r, const Entry& e, int x, int y, Uint8 fade);
    // The shape at its size at rest, stretched to w x h around m's centre.
    bool Stretched(SDL_Renderer* r, Figure shape, float w, float h, const Affine& m, SDL_Color c,
                   Uint8 fade, SDL_FPoint rest);
    // An upright round rectangle too big for one texture, centred on (qx, qy).
    bool RoundRectInParts(SDL_Renderer* r, const Key& key, float w, float h, const Affine& m,
                          float qx, float qy, SDL_Color c, Uint8 fade);
    void Evict();
    void DropIdle();
    static size_t Bytes(const Entry& e);

    SDL_Renderer* renderer_ = nullptr;
    bool gpu_ = false;  // the renderer is accelerated: stretching costs it nothing
    bool stretchSet_ = false;
    long frame_ = 0;
    size_t bytes_ = 0;
    std::map<Key, Entry> entries_;
    std::map<std::uint32_t, SDL_Texture*> tiles_;  // by colour
    std::vector<OutlineLoop> outline_;
    Coverage coverage_;
};

}  // namespace rally::sdl
