#pragma once
// Label for the SDL backend: the engine's built-in glyphs (engine/text.h)
// filled into textures in their colour, kept for later frames (a software
// renderer tints a texture far slower than it blends a plain one). It also
// holds the rasterized shapes, so one object owns every texture made for the
// renderer and lets them all go together.
#include <SDL.h>

#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "engine/sdl/sdl_shape_cache.h"
#include "engine/text.h"

namespace rally {

class FontCache {
  public:
    FontCache() = default;
    ~FontCache();
    FontCache(const FontCache&) = delete;
    FontCache& operator=(const FontCache&) = delete;

    struct Line {
        SDL_Texture* texture = nullptr;  // in its colour, on transparent
        int w = 0, h = 0;
        // The part of the texture its glyphs touch; beyond it every pixel
        // is transparent, and a blit there changes nothing.
        SDL_Rect ink{0, 0, 0, 0};
    };
    // The texture of `text` at `px` pixels in `colour` for `r`, made on first
    // use; null when there is nothing to draw. Valid until the next
    // BeginFrame(), DropTextures() or Get() for another renderer: a frame's texts
    // are recorded first and painted afterwards, so none used since BeginFrame()
    // is evicted, however many there are.
    const Line* Get(SDL_Renderer* r, const std::string& text, int px, bool bold, SDL_Color colour);
    // Marks the start of a frame, for evicting what has not been used lately:
    // besides the bytes, whatever no frame has drawn for kIdleFrames goes
    // (texts and shapes alike): a finished match's clock texts do not
    // linger in the menu after it.
    void BeginFrame();
    static constexpr long kIdleFrames = sdl::ShapeCache::kIdleFrames;
    // Drops every texture, shapes too (the renderer lost them, or is going away).
    void DropTextures();

    // Texts are always drawn: the glyphs are built in.
    bool available() const { return true; }
    size_t textureCount() const { return lines_.size(); }
    // The pixels of the rendered texts, in bytes, and what they may reach
    // (beyond it only while one frame shows them all).
    size_t textureBytes() const { return lineBytes_; }
    static constexpr size_t kMaxLineBytes = 8u << 20;
    sdl::ShapeCache& shapes() { return shapes_; }

  private:
    void EvictLines();
    void DropIdle();
    static size_t Bytes(const Line& l);

    struct CachedLine {
        Line line;
        long lastUsed = 0;
    };
    SDL_Renderer* renderer_ = nullptr;
    long frame_ = 0;
    size_t lineBytes_ = 0;
    std::map<std::tuple<std::string, int, bool, Uint32>, CachedLine> lines_;
    // Scratch for the layout, mask and pixels of a new line.
    text::Layout layout_;
    std::vector<Uint8> mask_;
    std::vector<Uint32> pixels_;
    sdl::ShapeCache shapes_;
};

}  // namespace rally
