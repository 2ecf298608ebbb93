#include "engine/sdl/sdl_shape_cache.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>

namespace rally::sdl {

namespace {

// Bigger than this and the texture costs more memory than it saves time.
constexpr int kMaxSide = 1024;
// Beyond the box: the centre's quarter-pixel shift, and a pixel to spare.
constexpr int kMargin = 1;
constexpr float kPhases = 4;  // positions kept per pixel
constexpr int kTile = 128;
constexpr size_t kMaxTiles = 32;
constexpr long kIdleCheckFrames = 30;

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
    SDL_RendererInfo info;
    if (!stretchSet_)
        gpu_ = SDL_GetRendererInfo(r, &info) == 0 && (info.flags & SDL_RENDERER_ACCELERATED) != 0;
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

ShapeCache::Entry ShapeCache::Raster(Figure shape, float w, float h, const Affine& at, int bw,
                                     int bh, SDL_Color c) {
    Entry e;
    e.w = bw;
    e.h = bh;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, bw, bh, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!s) return e;
    ShapeOutline(shape, w, h, at, outline_);
    coverage_.Reset(bw, bh);
    coverage_.Add(outline_);
    coverage_.Paint(s, c);
    e.texture = SDL_CreateTextureFromSurface(renderer_, s);
    if (e.texture) SDL_SetTextureBlendMode(e.texture, SDL_BLENDMODE_BLEND);
    SDL_FreeSurface(s);
    return e;
}

ShapeCache::Entry ShapeCache::Make(Figure shape, float w, float h, const Affine& m, SDL_Color c,
                                   float fx, float fy) {
    // Half the box on screen along each axis, around the centre.
    const float hx = (std::fabs(m.a * w) + std::fabs(m.b * h)) / 2;
    const float hy = (std::fabs(m.c * w) + std::fabs(m.d * h)) / 2;
    const int ox = static_cast<int>(std::ceil(hx)) + kMargin;
    const int oy = static_cast<int>(std::ceil(hy)) + kMargin;
    Affine at = m;
    at.tx = static_cast<float>(ox) + fx;
    at.ty = static_cast<float>(oy) + fy;
    Entry e = Raster(shape, w, h, at, 2 * ox + 1, 2 * oy + 1, c);
    e.ox = ox;
    e.oy = oy;
    return e;
}

ShapeCache::Entry& ShapeCache::Get(const Key& key, const std::function<Entry()>& make) {
    auto it = entries_.find(key);
    if (it == entries_.end()) {
        it = entries_.emplace(key, make()).first;
        it->second.lastUsed = frame_;
        bytes_ += Bytes(it->second);
        Evict();  // never the one just made: it was used this frame
    }
    it->second.lastUsed = frame_;
    return it->second;
}

void ShapeCache::Blit(SDL_Renderer* r, const Entry& e, int x, int y, Uint8 fade) {
    if (!e.texture) return;
    int rw = 0, rh = 0;
    if (SDL_GetRendererOutputSize(r, &rw, &rh) == 0 &&
        (x >= rw || y >= rh || x + e.w <= 0 || y + e.h <= 0))
        return;  // off the screen
    const SDL_Rect dst{x, y, e.w, e.h};
    if (fade != 255) SDL_SetTextureAlphaMod(e.texture, fade);
    SDL_RenderCopy(r, e.texture, nullptr, &dst);
    if (fade != 255) SDL_SetTextureAlphaMod(e.texture, 255);
}

bool ShapeCache::Draw(SDL_Renderer* r, Figure shape, float w, float h, const Affine& m, SDL_Color c,
                      Uint8 fade, SDL_FPoint rest) {
    if (!r || shape == Figure::None || shape == Figure::Cover) return false;
    Use(r);
    w = std::fabs(w);
    h = std::fabs(h);
    if (c.a == 0) return true;
    if (gpu_ && Stretched(r, shape, w, h, m, c, fade, rest)) return true;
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
    const float ext = m.Extent(w, h);
    if (!(ext < static_cast<float>(kMaxSide - 2 * kMargin - 1)))
        return shape == Figure::RoundRect && m.b == 0 && m.c == 0 &&
               RoundRectInParts(r, key, w, h, m, qx, qy, c, fade);
    const Entry& e = Get(key, [&] { return Make(shape, w, h, m, c, fx, fy); });
    Blit(r, e, static_cast<int>(px) - e.ox, static_cast<int>(py) - e.oy, fade);
    return true;
}

bool ShapeCache::Stretched(SDL_Renderer* r, Figure shape, float w, float h, const Affine& m,
                           SDL_Color c, Uint8 fade, SDL_FPoint rest) {
    const float rw = std::fabs(rest.x), rh = std::fabs(rest.y);
    if (!(rw > 0 && rh > 0) || (rw == w && rh == h) || m.b != 0 || m.c != 0) return false;
    if (!(m.Extent(std::max(w, rw), std::max(h, rh)) <
          static_cast<float>(kMaxSide - 2 * kMargin - 1)))
        return false;
    if (std::fabs(m.tx) > 1e6f || std::fabs(m.ty) > 1e6f) return true;  // far off any screen
    // Apart from the exact ones by the flag in the phase's place: these are
    // filtered as they stretch.
    const Key key{static_cast<std::uint32_t>(shape),
                  Bits(rw),
                  Bits(rh),
                  Bits(m.a),
                  Bits(m.b),
                  Bits(m.c),
                  Bits(m.d),
                  1u << 16,
                  static_cast<std::uint32_t>(c.r) << 24 | static_cast<std::uint32_t>(c.g) << 16 |
                      static_cast<std::uint32_t>(c.b) << 8 | c.a};
    const Entry& e = Get(key, [&] {
        Entry made = Make(shape, rw, rh, m, c, 0, 0);
        if (made.texture) SDL_SetTextureScaleMode(made.texture, SDL_ScaleModeLinear);
        return made;
    });
    if (!e.texture) return true;
    // Its centre on the quarter pixel the exact shapes keep to.
    const float qx = std::round(m.tx * kPhases) / kPhases,
                qy = std::round(m.ty * kPhases) / kPhases;
    const float kx = w / rw, ky = h / rh;
    const SDL_FRect dst{qx - static_cast<float>(e.ox) * kx, qy - static_cast<float>(e.oy) * ky,
                        static_cast<float>(e.w) * kx, static_cast<float>(e.h) * ky};
    if (fade != 255) SDL_SetTextureAlphaMod(e.texture, fade);
    SDL_RenderCopyF(r, e.texture, nullptr, &dst);
    if (fade != 255) SDL_SetTextureAlphaMod(e.texture, 255);
    return true;
}

// The corners are the only round parts: each gets a texture of the whole
// pixels its arc touches, and what lies between them is straight-edged, so
// exactly covered rectangles fill it, meeting the corners on whole pixels.
bool ShapeCache::RoundRectInParts(SDL_Renderer* r, const Key& key, float w, float h,
                                  const Affine& m, float qx, float qy, SDL_Color c, Uint8 fade) {
    const float hx = std::fabs(m.a) * w / 2, hy = std::fabs(m.d) * h / 2;
    const float rl = 0.3f * std::min(w, h);  // as the outline rounds it
    const float rx = std::fabs(m.a) * rl, ry = std::fabs(m.d) * rl;
    const float x0 = qx - hx, x1 = qx + hx, y0 = qy - hy, y1 = qy + hy;
    // Whole-pixel columns and rows where the corners end.
    const float cl = std::ceil(x0 + rx), cr = std::floor(x1 - rx);
    const float rt = std::ceil(y0 + ry), rb = std::floor(y1 - ry);
    if (cl > cr || rt > rb) return false;
    const float X0 = std::floor(x0), X1 = std::ceil(x1), Y0 = std::floor(y0), Y1 = std::ceil(y1);
    if (cl - X0 > kMaxSide || rt - Y0 > kMaxSide || X1 - cr > kMaxSide || Y1 - rb > kMaxSide)
        return false;
    SDL_Color faded = c;
    faded.a = static_cast<Uint8>((c.a * fade + 127) / 255);
    FillRect(r, x0, rt, x1, rb, faded);
    FillRect(r, cl, y0, cr, rt, faded);
    FillRect(r, cl, rb, cr, y1, faded);
    struct Box {
        float x0, y0, x1, y1;
    };
    const Box boxes[4] = {{X0, Y0, cl, rt}, {cr, Y0, X1, rt}, {X0, rb, cl, Y1}, {cr, rb, X1, Y1}};
    for (std::uint32_t k = 0; k < 4; ++k) {
        const Box& b = boxes[k];
        Key part = key;
        part[0] |= (k + 1) << 8;
        const Entry& e = Get(part, [&] {
            Affine at = m;
            at.tx = qx - b.x0;
            at.ty = qy - b.y0;
            return Raster(Figure::RoundRect, w, h, at, static_cast<int>(b.x1 - b.x0),
                          static_cast<int>(b.y1 - b.y0), c);
        });
        Blit(r, e, static_cast<int>(b.x0), static_cast<int>(b.y0), fade);
    }
    return true;
}

void ShapeCache::BeginFrame() {
    ++frame_;
    // A look over the whole cache now and then is enough: what is idle
    // lingers a little past kIdleFrames at most.
    if (frame_ % kIdleCheckFrames == 0) DropIdle();
}

void ShapeCache::DropIdle() {
    EraseIdle(entries_, frame_, kIdleFrames, [&](Entry& e) {
        if (e.texture) SDL_DestroyTexture(e.texture);
        bytes_ -= Bytes(e);
    });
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
