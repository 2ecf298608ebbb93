#include "engine/sdl/sdl_renderer.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/camera.h"
#include "engine/sdl/sdl_shapes.h"
#include "engine/ui.h"

namespace rally {

namespace {

using sdl::Affine;

// Rounded as std::lround would, without its cost: a float plus a half is
// exact in a double. Not a number counts as 0.
Uint8 Channel(float v) {
    const float c = v >= 0 ? (v <= 1 ? v : 1) : 0;
    return static_cast<Uint8>(static_cast<double>(c * 255) + 0.5);
}

SDL_Color ToSdl(Colour c, float alpha) {
    return {Channel(c.r), Channel(c.g), Channel(c.b), Channel(c.a * alpha)};
}

bool Drawn(const SceneObject& o) {
    return !o.pendingDestroy() && o.shownInTree();
}

// The turns of an object's parents, each about its own position: the arena
// tilts and everything hung under it tilts with it.
Affine ParentTurns(const SceneObject& o) {
    Affine m;
    int depth = 0;
    for (const SceneObject* p = o.parent(); p && depth < 64; p = p->parent(), ++depth) {
        Vec3 e = p->transform().angles();
        if (e == Vec3{}) continue;
        Vec3 at = p->transform().position();
        m = Affine::Translate(at.x, at.y) * sdl::ProjectedRotation(e.x, e.y, e.z) *
            Affine::Translate(-at.x, -at.y) * m;
    }
    return m;
}

Uint8 ToAlpha(float alpha) {
    return Channel(alpha);
}

struct SpriteItem {
    int order;
    const SceneObject* object;
    const Sprite* sprite;
};

// Pixels beyond a shape's box that its soft edge, or its cached texture, may touch.
constexpr float kShapePad = 5;
constexpr float kTextPad = 3;

SDL_Rect Bounds(float x0, float y0, float x1, float y1, float pad) {
    const int ix0 = static_cast<int>(std::floor(std::max(x0 - pad, -1e6f)));
    const int iy0 = static_cast<int>(std::floor(std::max(y0 - pad, -1e6f)));
    const int ix1 = static_cast<int>(std::ceil(std::min(x1 + pad, 1e6f)));
    const int iy1 = static_cast<int>(std::ceil(std::min(y1 + pad, 1e6f)));
    return {ix0, iy0, ix1 - ix0, iy1 - iy0};
}

// Walks the scene once and lists what a frame draws, in order.
class FrameRecorder {
  public:
    FrameRecorder(Engine& e, SDL_Renderer* r, FontCache& fonts, std::vector<DrawOp>& ops)
        : e_(e),
          r_(r),
          fonts_(fonts),
          ops_(ops),
          w_(static_cast<float>(e.screen().width())),
          h_(static_cast<float>(e.screen().height())) {}

    void World();
    void Interface();

  private:
    // `fade`: an animated alpha, applied to the drawn shape rather than baked
    // into it, so a fade does not rasterize the shape anew every frame.
    // `rest`: its size without an animated scale (none: w x h), which a GPU
    // stretches rather than rasterizing every size of a pulse.
    void Fill(Figure shape, float w, float h, const Affine& m, SDL_Color c, float fade = 1,
              Vec2 rest = {});
    void Cover(SDL_FPoint centre, float reveal, SDL_Color c);
    void DrawText(const Label& t, const UiRect& rt, const AnimatedLook& look);
    void FocusOutline(const SceneObject& o, const UiRect& rt, Colour colour);
    DrawOp& Add(DrawOp::Kind kind, SDL_Color c);

    Engine& e_;
    SDL_Renderer* r_;
    FontCache& fonts_;
    std::vector<DrawOp>& ops_;
    float w_, h_;
    std::vector<SpriteItem> sprites_;
};

DrawOp& FrameRecorder::Add(DrawOp::Kind kind, SDL_Color c) {
    DrawOp& op = ops_.emplace_back();
    op.key.kind = static_cast<Uint8>(kind);
    op.key.colour = c;
    return op;
}

// Sizes on the screen to the half pixel: a pulse comes back to sizes already
// drawn, and a turn too slight to see (the arena's tilt) changes nothing, so
// the shape cache finds what it made before instead of rasterizing anew every
// frame. A sprite's size is fixed and its transform scales it; an interface
// box is sized in pixels itself.
float HalfPixels(float v, float perPixel = 1) {
    const float step = 0.5f / perPixel;
    return step > 0 && std::isfinite(step) ? std::round(v / step) * step : v;
}

Affine SnapScale(Affine m, float w, float h) {
    w = std::fabs(w);
    h = std::fabs(h);
    m.a = HalfPixels(m.a, w);
    m.c = HalfPixels(m.c, w);
    m.b = HalfPixels(m.b, h);
    m.d = HalfPixels(m.d, h);
    return m;
}

void FrameRecorder::Fill(Figure shape, float w, float h, const Affine& m, SDL_Color c, float fade,
                         Vec2 rest) {
    const Uint8 alpha = ToAlpha(fade);
    if (c.a == 0 || alpha == 0) return;
    DrawOp& op = Add(DrawOp::Fill, c);
    op.key.alpha = alpha;
    op.key.shape = static_cast<Uint8>(shape);
    op.key.f = {w, h, m.a, m.b, m.c, m.d, m.tx, m.ty, rest.x, rest.y};
    w = std::fabs(w);
    h = std::fabs(h);
    const float hx = (std::fabs(m.a) * w + std::fabs(m.b) * h) / 2;
    const float hy = (std::fabs(m.c) * w + std::fabs(m.d) * h) / 2;
    op.bounds = Bounds(m.tx - hx, m.ty - hy, m.tx + hx, m.ty + hy, kShapePad);
}

void FrameRecorder::Cover(SDL_FPoint centre, float reveal, SDL_Color c) {
    float halfDiagonal = std::hypot(w_, h_) / 2;
    float cover = 0;
    for (float x : {0.0f, w_})
        for (float y : {0.0f, h_}) cover = std::max(cover, std::hypot(x - centre.x, y - centre.y));
    DrawOp& op = Add(DrawOp::Cover, c);
    op.key.f = {centre.x, centre.y, std::max(reveal, 0.0f) * halfDiagonal, cover + 1};
    op.bounds = Bounds(0, 0, w_, h_, 0);  // it covers the screen
}

void FrameRecorder::World() {
    const Camera* cam = e_.mainCamera();
    if (!cam) return;
    sprites_.clear();
    for (auto& o : e_.objects()) {
        if (!Drawn(*o)) continue;
        if (auto* s = o->Get<Sprite>()) sprites_.push_back({s->order(), o.get(), s});
    }
    std::stable_sort(sprites_.begin(), sprites_.end(),
                     [](const SpriteItem& a, const SpriteItem& b) { return a.order < b.order; });

    // The camera is linear: world to SDL pixels is one scale, a flip and a shift.
    const float ppu = 1 / cam->unitsPerPixel();
    const Vec3 origin = cam->WorldToScreen({0, 0, 0});
    const Affine toPixels{ppu, 0, 0, -ppu, origin.x, h_ - origin.y};

    for (const SpriteItem& it : sprites_) {
        const SceneObject& o = *it.object;
        const AnimatedLook& look = LookOf(o);
        const Transform& t = o.transform();
        Vec3 p = t.position(), e = t.angles(), s = t.scale();
        Affine local = Affine::Translate(p.x + look.offset.x, p.y + look.offset.y) *
                       sdl::ProjectedRotation(e.x, e.y, e.z + look.rotation) *
                       Affine::Scale(s.x * look.scale.x, s.y * look.scale.y);
        Affine m = toPixels * ParentTurns(o) * local;
        SDL_Color c =
            ToSdl(it.sprite->colour(), it.sprite->figure() == Figure::Cover ? look.alpha : 1);
        if (it.sprite->figure() == Figure::Cover)
            Cover(m(0, 0), look.reveal, c);
        else
            Fill(it.sprite->figure(), it.sprite->size().x, it.sprite->size().y,
                 SnapScale(m, it.sprite->size().x, it.sprite->size().y), c, look.alpha);
    }
}

// Scaled by an animation, some way that a size at rest can be told from.
bool Pulsing(const AnimatedLook& look) {
    return (look.scale.x != 1 || look.scale.y != 1) && look.scale.x > 0.01f &&
           look.scale.y > 0.01f && std::isfinite(look.scale.x) && std::isfinite(look.scale.y);
}

// A control's fill as the player's hand on it shows: darker while pressed,
// lighter under the mouse.
Colour ControlTint(const Control* b, Colour c) {
    if (!b) return c;
    if (b->pressed()) return {c.r * 0.72f, c.g * 0.72f, c.b * 0.72f, c.a + (1 - c.a) * 0.15f};
    if (b->hovered())
        return {c.r + (1 - c.r) * 0.25f, c.g + (1 - c.g) * 0.25f, c.b + (1 - c.b) * 0.25f,
                c.a + (1 - c.a) * 0.12f};
    return c;
}

void FrameRecorder::FocusOutline(const SceneObject& o, const UiRect& rt, Colour colour) {
    const UiRect::ScreenRect sr = rt.screenRect();
    const float cx = sr.x + sr.w / 2, cy = sr.y + sr.h / 2;
    // A little way out, so the control's own edge stays clear.
    const float pad = 10 * e_.uiScale();
    const Affine m{1, 0, 0, -1, cx, h_ - cy};
    const auto* img = o.Get<Image>();
    const bool round = img && (img->figure() == Figure::Circle || img->figure() == Figure::Ring);
    const float w = std::min(sr.w + 2 * pad, w_ - 4), h = std::min(sr.h + 2 * pad, h_ - 4);
    // Around the control at rest too, for a pulse.
    const AnimatedLook& look = LookOf(o);
    const Vec2 rest = Pulsing(look)
                          ? Vec2{HalfPixels(std::min(sr.w / look.scale.x + 2 * pad, w_ - 4)),
                                 HalfPixels(std::min(sr.h / look.scale.y + 2 * pad, h_ - 4))}
                          : Vec2{};
    Fill(round ? Figure::Ring : Figure::Frame, HalfPixels(w), HalfPixels(h), m, ToSdl(colour, 1),
         look.alpha, rest);
}

void FrameRecorder::Interface() {
    // The focused control's frame, outlined right after it is drawn; not for
    // a hand on the screen or the mouse, which point at what they press.
    const SceneObject* focusFrame = nullptr;
    Colour focusColour{1, 1, 1, 1};
    const InputDevice device = e_.input().lastDevice();
    const bool showFocus = device != InputDevice::Touch && device != InputDevice::Mouse;
    // Each object's own look-up: cached, where a search of every component is not.
    const ControlNavigation* nav = nullptr;
    for (auto& o : e_.objects())
        if ((nav = o->Get<ControlNavigation>())) break;
    if (showFocus && nav) {
        focusColour = nav->focusColour;
        for (auto& o : e_.objects())
            if (auto* b = o->Get<Control>(); b && b->focused() && Drawn(*o))
                focusFrame = b->focusFrame ? b->focusFrame.get() : o.get();
    }
    for (auto& o : e_.objects()) {
        if (!Drawn(*o)) continue;
        auto* rt = o->Get<UiRect>();
        if (!rt) continue;
        auto* img = o->Get<Image>();
        auto* txt = o->Get<Label>();
        if (!img && !txt) {
            if (o.get() == focusFrame) FocusOutline(*o, *rt, focusColour);
            continue;
        }
        const AnimatedLook& look = LookOf(*o);
        if (img) {
            UiRect::ScreenRect sr = rt->screenRect();
            const Colour tinted = ControlTint(o->Get<Control>(), img->colour());
            SDL_Color c = ToSdl(tinted, img->figure() == Figure::Cover ? look.alpha : 1);
            const float cx = sr.x + sr.w / 2, cy = sr.y + sr.h / 2;
            if (img->figure() == Figure::Cover) {
                Cover({cx, h_ - cy}, look.reveal, c);
            } else {
                Vec3 e = o->transform().angles();
                Affine m = Affine{1, 0, 0, -1, cx, h_ - cy} *
                           sdl::ProjectedRotation(e.x, e.y, e.z + look.rotation);
                const Vec2 rest = Pulsing(look) ? Vec2{HalfPixels(sr.w / look.scale.x),
                                                       HalfPixels(sr.h / look.scale.y)}
                                                : Vec2{};
                Fill(img->figure(), HalfPixels(sr.w), HalfPixels(sr.h), m, c, look.alpha, rest);
            }
        }
        if (txt && !txt->text().empty()) DrawText(*txt, *rt, look);
        if (o.get() == focusFrame) FocusOutline(*o, *rt, focusColour);
    }
}

void FrameRecorder::DrawText(const Label& t, const UiRect& rt, const AnimatedLook& look) {
    const float base = t.fontSize() * e_.uiScale();
    // Rendered at the canvas size; animated scales stretch the texture instead
    // of making a new one for every step of a pulse.
    const int px = t.drawnPx();
    if (Channel(t.colour().a * look.alpha) == 0) return;
    const FontCache::Line* line = fonts_.Get(r_, t.text(), px, t.bold(), ToSdl(t.colour(), 1));
    if (!line) return;
    const Vec3 ls = rt.scale();
    const float k = base / static_cast<float>(px);
    float tw = static_cast<float>(line->w) * k * std::fabs(ls.x) * look.scale.x;
    float th = static_cast<float>(line->h) * k * std::fabs(ls.y) * look.scale.y;
    if (tw <= 0 || th <= 0) return;
    // Within a pixel of its own size the texture is shown as it is, at whole
    // pixels: stretching it by a hair costs a software renderer a great deal.
    const bool asIs = std::fabs(tw - static_cast<float>(line->w)) < 1 &&
                      std::fabs(th - static_cast<float>(line->h)) < 1;
    if (asIs) {
        tw = static_cast<float>(line->w);
        th = static_cast<float>(line->h);
    }

    UiRect::ScreenRect sr = rt.screenRect();
    const float cx = sr.x + sr.w / 2, cy = sr.y + sr.h / 2;
    float x = cx - tw / 2;
    if (t.align() == TextAlign::Left) x = sr.x;
    if (t.align() == TextAlign::Right) x = sr.x + sr.w - tw;
    SDL_FRect dst{x, h_ - (cy + th / 2), tw, th};
    if (asIs) {
        dst.x = std::round(dst.x);
        dst.y = std::round(dst.y);
    }

    const float turn = rt.transform().angles().z + look.rotation;
    const bool turned = std::fabs(turn) > 0.01f;
    // Shown as it is, only the part its glyphs touch is sent: blending costs
    // a software renderer by the pixel, and the rest is transparent.
    SDL_Rect src{0, 0, 0, 0};
    if (asIs && !turned) {
        src = line->ink;
        if (src.w <= 0 || src.h <= 0) return;
        dst = {dst.x + static_cast<float>(src.x), dst.y + static_cast<float>(src.y),
               static_cast<float>(src.w), static_cast<float>(src.h)};
    }
    const SDL_FPoint pivot{cx - dst.x, (h_ - cy) - dst.y};
    const SDL_Color c = ToSdl(t.colour(), 1);
    DrawOp& op = Add(DrawOp::Label, c);
    op.src = src;
    op.key.bold = t.bold();
    // The text's own colour is in the texture; only a fade is applied to it.
    op.key.alpha = ToAlpha(look.alpha);
    op.key.px = px;
    op.key.f = {dst.x, dst.y, dst.w, dst.h, turned ? turn : 0, pivot.x, pivot.y};
    op.text = t.text();
    op.texture = line->texture;
    if (turned) {
        // Whichever way it turns, it stays within its farthest corner of the pivot.
        const float px0 = dst.x + pivot.x, py0 = dst.y + pivot.y;
        float reach = 0;
        for (float cornerX : {dst.x, dst.x + dst.w})
            for (float cornerY : {dst.y, dst.y + dst.h})
                reach = std::max(reach, std::hypot(cornerX - px0, cornerY - py0));
        op.bounds = Bounds(px0 - reach, py0 - reach, px0 + reach, py0 + reach, kTextPad);
    } else {
        op.bounds = Bounds(dst.x, dst.y, dst.x + dst.w, dst.y + dst.h, kTextPad);
    }
}

void Paint(const DrawOp& op, SDL_Renderer* r, sdl::GeometryBatch& batch) {
    const auto& f = op.key.f;
    switch (static_cast<DrawOp::Kind>(op.key.kind)) {
        case DrawOp::Fill:
            batch.FillShape(static_cast<Figure>(op.key.shape), f[0], f[1],
                            Affine{f[2], f[3], f[4], f[5], f[6], f[7]}, op.key.colour, op.key.alpha,
                            {f[8], f[9]});
            return;
        case DrawOp::Cover:
            batch.FillCover({f[0], f[1]}, f[2], f[3], op.key.colour);
            return;
        case DrawOp::Label: {
            // Label is drawn by the renderer directly: what is batched goes first.
            batch.Flush();
            const SDL_FRect dst{f[0], f[1], f[2], f[3]};
            const SDL_Rect* src = op.src.w > 0 ? &op.src : nullptr;
            SDL_SetTextureAlphaMod(op.texture, op.key.alpha);
            if (f[4] != 0) {
                const SDL_FPoint pivot{f[5], f[6]};
                SDL_RenderCopyExF(r, op.texture, src, &dst, -f[4], &pivot, SDL_FLIP_NONE);
            } else {
                SDL_RenderCopyF(r, op.texture, src, &dst);
            }
            return;
        }
    }
}

bool SameLook(const DrawOp& a, const DrawOp& b) {
    return a.key == b.key && a.text == b.text;
}

// Whether the op paints all of `area` in one plain colour, hiding what came before.
bool Hides(const DrawOp& op, const SDL_Rect& area) {
    if (op.key.kind != DrawOp::Cover) return false;
    const auto& f = op.key.f;
    const SDL_Rect cover = sdl::GeometryBatch::CoverSolid({f[0], f[1]}, f[2], f[3], op.key.colour);
    SDL_Rect both;
    return SDL_IntersectRect(&cover, &area, &both) == SDL_TRUE && SDL_RectEquals(&both, &area);
}

// Everything in `ops` painted in order over a cleared frame; with a clip
// set, only inside it, and only what reaches it is sent. What a shut cover
// hides there is left out.
void PaintAll(const std::vector<DrawOp>& ops, SDL_Renderer* r, FontCache& fonts,
              sdl::GeometryBatch& batch, const SDL_Rect* clip) {
    SDL_Rect area{0, 0, 0, 0};
    if (clip)
        area = *clip;
    else if (SDL_GetRendererOutputSize(r, &area.w, &area.h) != 0)
        area = {0, 0, 0, 0};
    size_t from = ops.size();
    while (from > 0 && !(area.w > 0 && area.h > 0 && Hides(ops[from - 1], area))) --from;
    batch.Begin(r, &fonts.shapes());
    if (from > 0)
        --from;  // from the cover on
    else
        batch.ClearFirst({0, 0, 0, 255});
    for (size_t i = from; i < ops.size(); ++i)
        if (!clip || SDL_HasIntersection(&ops[i].bounds, clip)) Paint(ops[i], r, batch);
    batch.Flush();
}

}  // namespace

void RecordFrame(Engine& e, SDL_Renderer* r, FontCache& fonts, std::vector<DrawOp>& ops) {
    ops.clear();
    fonts.BeginFrame();
    FrameRecorder d(e, r, fonts, ops);
    d.World();
    d.Interface();
}

void DrawFrame(Engine& e, SDL_Renderer* r, FontCache& fonts) {
    // Kept between frames so the buffers do not grow again every frame.
    thread_local sdl::GeometryBatch batch;
    thread_local std::vector<DrawOp> ops;
    RecordFrame(e, r, fonts, ops);
    PaintAll(ops, r, fonts, batch, nullptr);
}

const std::vector<SDL_Rect>& FrameUpdater::Draw(Engine& e, SDL_Renderer* r, FontCache& fonts) {
    RecordFrame(e, r, fonts, ops_);
    changed_.clear();
    int w = 0, h = 0;
    if (SDL_GetRendererOutputSize(r, &w, &h) != 0) w = h = 0;
    const bool whole = !valid_ || r != renderer_ || w != w_ || h != h_;
    renderer_ = r;
    w_ = w;
    h_ = h;
    valid_ = true;
    if (whole || !MarkChanges()) {
        PaintAll(ops_, r, fonts, batch_, nullptr);
        changed_.push_back({0, 0, w, h});
        whole_ = true;
    } else {
        for (const SDL_Rect& clip : changed_) {
            SDL_RenderSetClipRect(r, &clip);
            PaintAll(ops_, r, fonts, batch_, &clip);
        }
        SDL_RenderSetClipRect(r, nullptr);
        whole_ = false;
    }
    std::swap(ops_, last_);
    return changed_;
}

void FrameUpdater::MarkTiles(const SDL_Rect& b) {
    const int tx0 = std::max(b.x, 0) / kTileW, ty0 = std::max(b.y, 0) / kTileH;
    const int tx1 = std::min((std::min(b.x + b.w, w_) - 1) / kTileW, cols_ - 1);
    const int ty1 = std::min((std::min(b.y + b.h, h_) - 1) / kTileH, rows_ - 1);
    if (b.w <= 0 || b.h <= 0 || b.x >= w_ || b.y >= h_ || b.x + b.w <= 0 || b.y + b.h <= 0) return;
    for (int ty = ty0; ty <= ty1; ++ty)
        for (int tx = tx0; tx <= tx1; ++tx) tiles_[static_cast<size_t>(ty * cols_ + tx)] = 1;
}

bool FrameUpdater::MarkChanges() {
    cols_ = (w_ + kTileW - 1) / kTileW;
    rows_ = (h_ + kTileH - 1) / kTileH;
    tiles_.assign(static_cast<size_t>(cols_ * rows_), 0);
    // Where a thing was and where it is now, for every place the lists differ.
    const size_t n = std::max(ops_.size(), last_.size());
    for (size_t i = 0; i < n; ++i) {
        const DrawOp* now = i < ops_.size() ? &ops_[i] : nullptr;
        const DrawOp* before = i < last_.size() ? &last_[i] : nullptr;
        if (now && before && SameLook(*now, *before)) continue;
        if (now) MarkTiles(now->bounds);
        if (before) MarkTiles(before->bounds);
    }
    // Runs of changed tiles along each row, stacked where rows repeat the run.
    size_t marked = 0, open = 0;  // rects from `open` on end on the row above
    for (int ty = 0; ty < rows_; ++ty) {
        const size_t rowStart = changed_.size();
        for (int tx = 0; tx < cols_;) {
            if (!tiles_[static_cast<size_t>(ty * cols_ + tx)]) {
                ++tx;
                continue;
            }
            int end = tx;
            while (end < cols_ && tiles_[static_cast<size_t>(ty * cols_ + end)]) ++end;
            marked += static_cast<size_t>(end - tx);
            const SDL_Rect run{tx * kTileW, ty * kTileH, (end - tx) * kTileW, kTileH};
            bool grown = false;
            for (size_t k = open; k < rowStart && !grown; ++k) {
                SDL_Rect& above = changed_[k];
                if (above.x == run.x && above.w == run.w && above.y + above.h == run.y) {
                    above.h += kTileH;
                    grown = true;
                }
            }
            if (!grown) changed_.push_back(run);
            tx = end;
        }
        // Rects that did not grow this row are finished; the rest stay open.
        std::stable_partition(changed_.begin() + static_cast<long>(open), changed_.end(),
                              [&](const SDL_Rect& r) { return r.y + r.h < (ty + 1) * kTileH; });
        open = static_cast<size_t>(
            std::count_if(changed_.begin(), changed_.end(),
                          [&](const SDL_Rect& r) { return r.y + r.h < (ty + 1) * kTileH; }));
    }
    for (SDL_Rect& r : changed_) {
        r.w = std::min(r.w, w_ - r.x);
        r.h = std::min(r.h, h_ - r.y);
    }
    // Most of the screen changed: one whole pass is cheaper than many clipped ones.
    if (marked * 2 > tiles_.size()) {
        changed_.clear();
        return false;
    }
    return true;
}

}  // namespace rally
