#include "engine/sdl/sdl_text.h"

#include <algorithm>
#include <cstddef>
#include <vector>

namespace rally {

namespace {

// Besides the bytes: each texture costs the renderer some upkeep too.
constexpr size_t kMaxLines = 256;
constexpr long kIdleCheckFrames = 30;

}  // namespace

FontCache::~FontCache() {
    DropTextures();
}

void FontCache::DropTextures() {
    shapes_.Drop();
    for (auto& [key, l] : lines_)
        if (l.line.texture) SDL_DestroyTexture(l.line.texture);
    lines_.clear();
    lineBytes_ = 0;
}

// Counted at 4 bytes a pixel, so 200 x 30 is 24000; a line without a texture counts nothing.
// Adding and removing must both use this, or lineBytes_ drifts.
size_t FontCache::Bytes(const Line& l) {
    return l.texture ? static_cast<size_t>(l.w) * static_cast<size_t>(l.h) * 4 : 0;
}

namespace {

// The smallest rectangle holding every pixel that is not wholly clear.
SDL_Rect Ink(const std::vector<Uint8>& mask, int w, int h) {
    int x0 = w, y0 = h, x1 = -1, y1 = -1;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (mask[static_cast<size_t>(y * w + x)]) {
                x0 = std::min(x0, x);
                x1 = std::max(x1, x);
                y0 = std::min(y0, y);
                y1 = y;
            }
    if (x1 < 0) return {0, 0, 0, 0};
    return {x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}

}  // namespace

const FontCache::Line* FontCache::Get(SDL_Renderer* r, const std::string& text, int px, bool bold,
                                      SDL_Color colour) {
    if (text.empty() || px <= 0) return nullptr;
    if (r != renderer_) {
        DropTextures();
        renderer_ = r;
    }
    px = std::min(px, text::kMaxPx);
    const Uint32 rgba = static_cast<Uint32>(colour.r) << 24 | static_cast<Uint32>(colour.g) << 16 |
                        static_cast<Uint32>(colour.b) << 8 | colour.a;
    auto key = std::make_tuple(text, px, bold, rgba);
    auto it = lines_.find(key);
    if (it == lines_.end()) {
        Line line;
        text::LayOut(text, px, bold, layout_);
        text::Fill(layout_, mask_);
        const int w = layout_.w, h = layout_.h;
        if (w > 0 && h > 0) {
            // Straight alpha in the text's colour, as the renderer blends it.
            const Uint32 rgb =
                static_cast<Uint32>(colour.r) << 16 | static_cast<Uint32>(colour.g) << 8 | colour.b;
            pixels_.resize(mask_.size());
            for (size_t i = 0; i < mask_.size(); ++i)
                pixels_[i] = static_cast<Uint32>((mask_[i] * colour.a + 127) / 255) << 24 | rgb;
            line.texture =
                SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, w, h);
            if (line.texture &&
                SDL_UpdateTexture(line.texture, nullptr, pixels_.data(), w * 4) != 0) {
                SDL_DestroyTexture(line.texture);
                line.texture = nullptr;
            }
            line.w = w;
            line.h = h;
            line.ink = Ink(mask_, w, h);
            if (line.texture) {
                SDL_SetTextureBlendMode(line.texture, SDL_BLENDMODE_BLEND);
                // Pulsing labels stretch the texture; keep them smooth.
                SDL_SetTextureScaleMode(line.texture, SDL_ScaleModeLinear);
            }
        }
        // A text that will not render is remembered too, so it is not retried every frame.
        it = lines_.emplace(key, CachedLine{line, frame_}).first;
        lineBytes_ += Bytes(line);
        EvictLines();
    }
    it->second.lastUsed = frame_;
    return it->second.line.texture ? &it->second.line : nullptr;
}

void FontCache::BeginFrame() {
    ++frame_;
    shapes_.BeginFrame();
    // A look over the whole cache now and then is enough: what is idle
    // lingers a little past kIdleFrames at most.
    if (frame_ % kIdleCheckFrames == 0) DropIdle();
}

void FontCache::DropIdle() {
    sdl::EraseIdle(lines_, frame_, kIdleFrames, [&](CachedLine& l) {
        if (l.line.texture) SDL_DestroyTexture(l.line.texture);
        lineBytes_ -= Bytes(l.line);
    });
}

void FontCache::EvictLines() {
    // With no lines left both limits are met, so the search below always has an entry to find.
    while (lineBytes_ > kMaxLineBytes || lines_.size() > kMaxLines) {
        auto oldest = std::min_element(lines_.begin(), lines_.end(), [](auto& a, auto& b) {
            return a.second.lastUsed < b.second.lastUsed;
        });
        // Everything was drawn this frame: keep it all rather than thrash.
        if (oldest->second.lastUsed >= frame_) return;
        if (oldest->second.line.texture) SDL_DestroyTexture(oldest->second.line.texture);
        lineBytes_ -= Bytes(oldest->second.line);
        lines_.erase(oldest);
    }
}

}  // namespace rally
