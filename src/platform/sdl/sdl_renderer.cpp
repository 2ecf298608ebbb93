/*
 * Turns the engine's scene into one SDL frame in two passes: world sprites sorted by order through
 * the main camera, then interface images and texts in object order, so later ones cover earlier
 * ones. Shapes gather in a shared geometry batch while texts go straight to the renderer, so the
 * batch is flushed before a text and again at the end. Engine coordinates have y growing up and
 * SDL's grow down, so positions are flipped by the screen height on the way.
 */
#include "platform/sdl/sdl_renderer.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/camera.h"
#include "platform/sdl/sdl_shapes.h"
#include "platform/ui.h"

namespace rally {

namespace {

using sdl::Affine;

// Clamping comes first, since a value outside 0 to 255 would not survive the cast. Halves round
// up: 0.5 gives 127.5 and so 128.
Uint8 Channel(float v) {
    return static_cast<Uint8>(std::lround(Clamp(v, 0, 1) * 255));
}

SDL_Color ToSdl(Colour c, float alpha) {
    return {Channel(c.r), Channel(c.g), Channel(c.b), Channel(c.a * alpha)};
}

bool Drawn(const GameObject& o) {
    return !o.pendingDestroy() && o.activeInHierarchy();
}

// The turns of an object's parents, each about its own position: the arena
// tilts and everything hung under it tilts with it.
Affine ParentTurns(const GameObject& o) {
    Affine m;
    int depth = 0;
    // The nearest parent turns first and its own parents after it. The depth limit ends the walk
    // if the parent links ever form a loop; turns beyond 64 levels are left out.
    for (const GameObject* p = o.parent(); p && depth < 64; p = p->parent(), ++depth) {
        Vec3 e = p->transform().eulerAngles();
        if (e == Vec3{}) continue;
        Vec3 at = p->transform().position();
        // Read from right to left: the parent's position moves to the origin, the turn is applied,
        // and the position moves back, so that point stays fixed. With a parent at (2, 0) under a
        // half turn about z, the point (3, 0) goes to (1, 0), then (-1, 0), and ends at (1, 0).
        m = Affine::Translate(at.x, at.y) * sdl::ProjectedRotation(e.x, e.y, e.z) *
            Affine::Translate(-at.x, -at.y) * m;
    }
    return m;
}

struct SpriteItem {
    int order;
    const GameObject* object;
    const SpriteRenderer* sprite;
};

class FrameDrawer {
  public:
    FrameDrawer(Engine& e, SDL_Renderer* r, FontCache& fonts, sdl::GeometryBatch& batch)
        : e_(e),
          r_(r),
          fonts_(fonts),
          batch_(batch),
          w_(static_cast<float>(e.screen().width())),
          h_(static_cast<float>(e.screen().height())) {}

    void World();
    void Interface();

  private:
    void Iris(SDL_FPoint centre, float reveal, SDL_Color c);
    void DrawText(const Text& t, const RectTransform& rt, const AnimatedLook& look);

    Engine& e_;
    SDL_Renderer* r_;
    FontCache& fonts_;
    sdl::GeometryBatch& batch_;
    float w_, h_;
    std::vector<SpriteItem> sprites_;
};

// A reveal of 1 puts the inner radius at half the screen diagonal; the outer one goes a pixel past
// the farthest corner, wherever the centre lies. On 800 by 600, centred, a reveal of 0.5 gives 250
// and 501.
void FrameDrawer::Iris(SDL_FPoint centre, float reveal, SDL_Color c) {
    float halfDiagonal = std::hypot(w_, h_) / 2;
    float cover = 0;
    for (float x : {0.0f, w_})
        for (float y : {0.0f, h_}) cover = std::max(cover, std::hypot(x - centre.x, y - centre.y));
    batch_.FillIris(centre, std::max(reveal, 0.0f) * halfDiagonal, cover + 1, c);
}

void FrameDrawer::World() {
    const Camera* cam = e_.mainCamera();
    if (!cam) return;
    sprites_.clear();
    for (auto& o : e_.objects()) {
        if (!Drawn(*o)) continue;
        if (auto* s = o->GetComponent<SpriteRenderer>())
            sprites_.push_back({s->sortingOrder(), o.get(), s});
    }
    // Stable, so sprites of equal order keep the engine's object order.
    std::stable_sort(sprites_.begin(), sprites_.end(),
                     [](const SpriteItem& a, const SpriteItem& b) { return a.order < b.order; });

    // The camera is linear: world to SDL pixels is one scale, a flip and a shift.
    const float ppu = 1 / cam->unitsPerPixel();
    const Vec3 origin = cam->WorldToScreenPoint({0, 0, 0});
    // With 100 pixels per unit and the world origin at (400, 300) on a screen 600 high, world
    // point (1, 2) lands on (500, 100).
    const Affine toPixels{ppu, 0, 0, -ppu, origin.x, h_ - origin.y};

    for (const SpriteItem& it : sprites_) {
        const GameObject& o = *it.object;
        const AnimatedLook& look = LookOf(o);
        const Transform& t = o.transform();
        Vec3 p = t.position(), e = t.eulerAngles(), s = t.localScale();
        // Scale, then turn, then move; the parents' turns come after, so an animated offset tilts
        // with the parents too.
        Affine local = Affine::Translate(p.x + look.offset.x, p.y + look.offset.y) *
                       sdl::ProjectedRotation(e.x, e.y, e.z + look.rotation) *
                       Affine::Scale(s.x * look.scale.x, s.y * look.scale.y);
        Affine m = toPixels * ParentTurns(o) * local;
        SDL_Color c = ToSdl(it.sprite->color(), look.alpha);
        if (it.sprite->shape() == Shape::Iris)
            Iris(m(0, 0), look.reveal, c);
        else
            batch_.FillShape(it.sprite->shape(), it.sprite->size().x, it.sprite->size().y, m, c);
    }
}

void FrameDrawer::Interface() {
    for (auto& o : e_.objects()) {
        if (!Drawn(*o)) continue;
        auto* rt = o->GetComponent<RectTransform>();
        if (!rt) continue;
        auto* img = o->GetComponent<Image>();
        auto* txt = o->GetComponent<Text>();
        if (!img && !txt) continue;
        const AnimatedLook& look = LookOf(*o);
        if (img) {
            // The rectangle already holds the animated offset and scale, so the matrix below adds
            // just the flip and the turn.
            RectTransform::ScreenRect sr = rt->screenRect();
            SDL_Color c = ToSdl(img->color(), look.alpha);
            const float cx = sr.x + sr.w / 2, cy = sr.y + sr.h / 2;
            if (img->shape() == Shape::Iris) {
                Iris({cx, h_ - cy}, look.reveal, c);
            } else {
                Vec3 e = o->transform().eulerAngles();
                Affine m = Affine{1, 0, 0, -1, cx, h_ - cy} *
                           sdl::ProjectedRotation(e.x, e.y, e.z + look.rotation);
                batch_.FillShape(img->shape(), sr.w, sr.h, m, c);
            }
        }
        if (txt && !txt->text().empty()) {
            // Text is drawn by the renderer directly: what is batched goes first.
            batch_.Flush();
            DrawText(*txt, *rt, look);
        }
    }
}

void FrameDrawer::DrawText(const Text& t, const RectTransform& rt, const AnimatedLook& look) {
    if (fonts_.TakeMissingFontNotice()) e_.log().Log("no font found; texts are not drawn");
    const float base =
        t.fontSize() * RectTransform::CanvasScale(e_.screen().width(), e_.screen().height());
    // Rendered at the canvas size; animated scales stretch the texture instead
    // of making a new one for every step of a pulse.
    const int px = std::max(1, static_cast<int>(std::lround(base)));
    // A text faded to nothing leaves before the font cache is asked for a texture.
    if (Channel(t.color().a * look.alpha) == 0) return;
    const FontCache::Line* line = fonts_.Get(r_, t.text(), px, t.bold(), ToSdl(t.color(), 1));
    if (!line) return;
    const Vec3 ls = rt.localScale();
    // Makes up for rounding the font size: a base of 20.4 is rendered at 20 and stretched by 1.02.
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

    RectTransform::ScreenRect sr = rt.screenRect();
    const float cx = sr.x + sr.w / 2, cy = sr.y + sr.h / 2;
    float x = cx - tw / 2;
    if (t.align() == TextAlign::Left) x = sr.x;
    if (t.align() == TextAlign::Right) x = sr.x + sr.w - tw;
    SDL_FRect dst{x, h_ - (cy + th / 2), tw, th};
    if (asIs) {
        dst.x = std::round(dst.x);
        dst.y = std::round(dst.y);
    }

    // The text's own colour is in the texture; only a fade is applied here.
    SDL_SetTextureAlphaMod(line->texture, Channel(look.alpha));
    const float turn = rt.transform().eulerAngles().z + look.rotation;
    if (std::fabs(turn) > 0.01f) {
        // The pivot is relative to the texture's corner and keeps the turn about the rectangle's
        // centre, even when the text is aligned left or right. SDL turns clockwise for positive
        // angles, hence the minus sign.
        SDL_FPoint pivot{cx - dst.x, (h_ - cy) - dst.y};
        SDL_RenderCopyExF(r_, line->texture, nullptr, &dst, -turn, &pivot, SDL_FLIP_NONE);
    } else {
        SDL_RenderCopyF(r_, line->texture, nullptr, &dst);
    }
}

}  // namespace

void DrawFrame(Engine& e, SDL_Renderer* r, FontCache& fonts) {
    // Kept between frames so the vertex buffers do not grow again every frame.
    thread_local sdl::GeometryBatch batch;
    fonts.BeginFrame();
    batch.Begin(r, &fonts.shapes());
    batch.ClearFirst({0, 0, 0, 255});
    FrameDrawer d(e, r, fonts, batch);
    d.World();
    d.Interface();
    // Sends out the shapes batched since the last text, which would otherwise miss this frame.
    batch.Flush();
}

}  // namespace rally
