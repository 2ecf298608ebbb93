#include "platform/sdl/sdl_shape_cache.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace rally::sdl {

namespace {

// Bigger than this and the texture costs more memory than it saves time.
constexpr int kMaxSide = 1024;
// Beyond the box: the fringe and a capped miter at a sharp corner.
constexpr int kMargin = 2;
constexpr float kPhases = 4;  // positions kept per pixel
constexpr int kTile = 128;
constexpr size_t kMaxTiles = 32;

std::uint32_t Rgb(SDL_Color c) {
    return static_cast<std::uint32_t>(c.r) << 16 | static_cast<std::uint32_t>(c.g) << 8 | c.b;
}

// Runs of pixels along one axis that [lo, hi) covers, with the share it covers.
struct Run {
    int from, to;
    float cover;
};
// Whole pixels make one run: a fill across whole rows is one memset.
int Runs(float lo, float hi, Run out[3]) {
    const float a = std::floor(lo), b = std::floor(hi);
    const int ia = static_cast<int>(a), ib = static_cast<int>(b);
    if (ia == ib) {
        out[0] = {ia, ia + 1, hi - lo};
        return 1;
    }
    int n = 0, full = ia;
    if (lo > a) {
        out[n++] = {ia, ia + 1, a + 1 - lo};
        full = ia + 1;
    }
    if (ib > full) out[n++] = {full, ib, 1};
    if (hi > b) out[n++] = {ib, ib + 1, hi - b};
    return n;
}

std::uint32_t Bits(float v) {
    // memcpy rather than std::bit_cast: the browser build's libc++ lacks it.
    if (v == 0) v = 0.0f;  // -0 and 0 alike
    std::uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    return bits;
}

}  // namespace

size_t ShapeCache::Bytes(const Entry& e) {
    return e.texture ? static_cast<size_t>(e.w) * static_cast<size_t>(e.h) * 4 : 0;
}

void ShapeCache::Drop() {
    for (auto& [key, e] : entries_)
        if (e.texture) SDL_DestroyTexture(e.texture);
    entries_.clear();
    bytes_ = 0;
    for (auto& [key, t] : tiles_)
        if (t) SDL_DestroyTexture(t);
    tiles_.clear();
}

void ShapeCache::Use(SDL_Renderer* r) {
    if (r == renderer_) return;
    Drop();
    renderer_ = r;
}

SDL_Texture* ShapeCache::Tile(SDL_Color c) {
    auto it = tiles_.find(Rgb(c));
    if (it != tiles_.end()) return it->second;
    if (tiles_.size() >= kMaxTiles) {  // colours come and go with fades: start over
        for (auto& [key, t] : tiles_)
            if (t) SDL_DestroyTexture(t);
        tiles_.clear();
    }
    SDL_Texture* t = nullptr;
    if (SDL_Surface* s =
            SDL_CreateRGBSurfaceWithFormat(0, kTile, kTile, 32, SDL_PIXELFORMAT_RGB888)) {
        SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, c.r, c.g, c.b));
        t = SDL_CreateTextureFromSurface(renderer_, s);
        if (t) SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
        SDL_FreeSurface(s);
    }
    tiles_[Rgb(c)] = t;
    return t;
}

void ShapeCache::Solid(const SDL_Rect& rect, SDL_Color c, Uint8 alpha) {
    if (alpha == 255) {
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, 255);
        SDL_RenderFillRect(renderer_, &rect);
        return;
    }
    SDL_Texture* t = Tile(c);
    if (!t) {
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
        SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, alpha);
        SDL_RenderFillRect(renderer_, &rect);
        return;
    }
    SDL_SetTextureAlphaMod(t, alpha);
    for (int y = rect.y; y < rect.y + rect.h; y += kTile)
        for (int x = rect.x; x < rect.x + rect.w; x += kTile) {
            const int w = std::min(kTile, rect.x + rect.w - x),
                      h = std::min(kTile, rect.y + rect.h - y);
            const SDL_Rect src{0, 0, w, h}, dst{x, y, w, h};
            SDL_RenderCopy(renderer_, t, &src, &dst);
        }
}

void ShapeCache::FillRect(SDL_Renderer* r, float x0, float y0, float x1, float y1, SDL_Color c) {
    if (!r || c.a == 0) return;
    Use(r);
    int rw = 0, rh = 0;
    if (SDL_GetRendererOutputSize(r, &rw, &rh) != 0) return;
    // What lies off the screen is never drawn: walls reach far past it.
    x0 = std::max(x0, 0.0f);
    y0 = std::max(y0, 0.0f);
    x1 = std::min(x1, static_cast<float>(rw));
    y1 = std::min(y1, static_cast<float>(rh));
    if (!(x1 > x0 && y1 > y0)) return;
    Run xs[3], ys[3];
    const int nx = Runs(x0, x1, xs), ny = Runs(y0, y1, ys);
    for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i) {
            const float a = static_cast<float>(c.a) * xs[i].cover * ys[j].cover;
            const Uint8 alpha = static_cast<Uint8>(std::clamp(std::lround(a), 0L, 255L));
            if (alpha == 0) continue;
            Solid({xs[i].from, ys[j].from, xs[i].to - xs[i].from, ys[j].to - ys[j].from}, c, alpha);
        }
}

ShapeCache::Entry ShapeCache::Make(Shape shape, float w, float h, const Affine& m, SDL_Color c,
                                   float fx, float fy) {
    Entry e;
    // Half the box on screen along each axis, around the centre.
    const float hx = (std::fabs(m.a * w) + std::fabs(m.b * h)) / 2;
    const float hy = (std::fabs(m.c * w) + std::fabs(m.d * h)) / 2;
    e.ox = static_cast<int>(std::ceil(hx)) + kMargin;
    e.oy = static_cast<int>(std::ceil(hy)) + kMargin;
    e.w = 2 * e.ox + 1;
    e.h = 2 * e.oy + 1;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, e.w, e.h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!s) return e;
    // Transparent in the shape's own colour: blending onto it then leaves
    // exactly the colour and the coverage, as it would on the screen.
    SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, c.r, c.g, c.b, 0));
    if (SDL_Renderer* sr = SDL_CreateSoftwareRenderer(s)) {
        Affine at = m;
        at.tx = static_cast<float>(e.ox) + fx;
        at.ty = static_cast<float>(e.oy) + fy;
        raster_.Begin(sr);
        raster_.FillShape(shape, w, h, at, c);
        raster_.Flush();
        raster_.Begin(nullptr);
        SDL_DestroyRenderer(sr);
        e.texture = SDL_CreateTextureFromSurface(renderer_, s);
        if (e.texture) SDL_SetTextureBlendMode(e.texture, SDL_BLENDMODE_BLEND);
    }
    SDL_FreeSurface(s);
    return e;
}

bool ShapeCache::Draw(SDL_Renderer* r, Shape shape, float w, float h, const Affine& m,
                      SDL_Color c, Uint8 fade) {
    if (!r || shape == Shape::None || shape == Shape::Iris) return false;
    Use(r);
    w = std::fabs(w);
    h = std::fabs(h);
    if (c.a == 0) return true;
    const float ext = m.Extent(w, h);
    if (!(ext < static_cast<float>(kMaxSide - 2 * kMargin - 1))) return false;
    // The centre to the nearest quarter pixel: whole pixels and the rest.
    const float qx = std::round(m.tx * kPhases) / kPhases,
                qy = std::round(m.ty * kPhases) / kPhases;
    const float px = std::floor(qx), py = std::floor(qy);
    if (std::fabs(px) > 1e6f || std::fabs(py) > 1e6f) return true;  // far off any screen
    const float fx = qx - px, fy = qy - py;
    const Key key{
        static_cast<std::uint32_t>(shape),
        Bits(w),
        Bits(h),
        Bits(m.a),
        Bits(m.b),
        Bits(m.c),
        Bits(m.d),
        static_cast<std::uint32_t>(fx * kPhases) << 8 | static_cast<std::uint32_t>(fy * kPhases),
        static_cast<std::uint32_t>(c.r) << 24 | static_cast<std::uint32_t>(c.g) << 16 |
            static_cast<std::uint32_t>(c.b) << 8 | c.a};
    auto it = entries_.find(key);
    if (it == entries_.end()) {
        it = entries_.emplace(key, Make(shape, w, h, m, c, fx, fy)).first;
        it->second.lastUsed = frame_;
        bytes_ += Bytes(it->second);
        Evict();  // never the one just made: it was used this frame
    }
    Entry& e = it->second;
    e.lastUsed = frame_;
    if (!e.texture) return true;
    const int x = static_cast<int>(px) - e.ox, y = static_cast<int>(py) - e.oy;
    int rw = 0, rh = 0;
    if (SDL_GetRendererOutputSize(r, &rw, &rh) == 0 &&
        (x >= rw || y >= rh || x + e.w <= 0 || y + e.h <= 0))
        return true;  // off the screen
    const SDL_Rect dst{x, y, e.w, e.h};
    if (fade != 255) SDL_SetTextureAlphaMod(e.texture, fade);
    SDL_RenderCopy(r, e.texture, nullptr, &dst);
    if (fade != 255) SDL_SetTextureAlphaMod(e.texture, 255);
    return true;
}

void ShapeCache::Evict() {
    while (bytes_ > kMaxBytes) {
        auto oldest = std::min_element(entries_.begin(), entries_.end(), [](auto& a, auto& b) {
            return a.second.lastUsed < b.second.lastUsed;
        });
        // Everything was drawn this frame: keep it all rather than thrash.
        if (oldest->second.lastUsed >= frame_) return;
        if (oldest->second.texture) SDL_DestroyTexture(oldest->second.texture);
        bytes_ -= Bytes(oldest->second);
        entries_.erase(oldest);
    }
}

}  // namespace rally::sdl
