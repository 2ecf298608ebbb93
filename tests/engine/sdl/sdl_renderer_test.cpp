// What DrawFrame puts on an off-screen software renderer: where sprites and
// widgets land, in which order, which shapes cover what, and text.
#include "engine/sdl/sdl_renderer.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "engine/camera.h"
#include "engine/engine.h"
#include "engine/sdl/sdl_text.h"
#include "engine/sdl/true_shapes.h"
#include "engine/ui.h"
#include "scenes/figures.h"

namespace rally {
namespace {

constexpr Colour kRed{1, 0, 0, 1};
constexpr Colour kBlue{0, 0, 1, 1};
constexpr Colour kWhite{1, 1, 1, 1};

// An animation that holds one look: each track a constant.
void HoldLook(SceneObject& o, std::vector<std::pair<AnimProp, float>> props) {
    AnimClip clip;
    clip.length = 1;
    clip.loop = true;
    for (auto [p, v] : props) clip.tracks.push_back({p, {{0, v}, {1, v}}});
    o.Add<Animation>().SetIdleClip(clip);
}

// 320 x 180 pixels with an orthographic size of 5: 18 pixels a world unit,
// the world's origin at pixel (160, 90) counted from the bottom.
class DrawTest : public ::testing::Test {
  protected:
    static constexpr int W = 320, H = 180;
    static constexpr float kPpu = 18;

    void SetUp() override {
        surface_ = SDL_CreateRGBSurfaceWithFormat(0, W, H, 32, SDL_PIXELFORMAT_ARGB8888);
        renderer_ = SDL_CreateSoftwareRenderer(surface_);
        ASSERT_NE(renderer_, nullptr) << SDL_GetError();
        figures::Register();
        e.screen().RequestSize(W, H);
        camera = &e.CreateObject("Main Camera");
        camera->Add<Camera>().SetHalfHeight(5);
    }
    void TearDown() override {
        SDL_DestroyRenderer(renderer_);
        SDL_FreeSurface(surface_);
    }

    SceneObject& AddSprite(Figure s, Vec2 at, Vec2 size, Colour c, int order = 0) {
        SceneObject& o = e.CreateObject("sprite");
        o.transform().SetPosition({at.x, at.y, 0});
        o.Add<Sprite>(s, size, c, order);
        return o;
    }
    SceneObject& Widget(Figure s, Vec2 anchor, Vec2 offset, Vec2 size, Colour c) {
        SceneObject& o = e.CreateObject("widget");
        o.Add<UiRect>(anchor, offset, size);
        o.Add<Image>(s, c);
        return o;
    }
    SceneObject& AddLabel(const std::string& text, TextAlign align, Colour c) {
        SceneObject& o = e.CreateObject("label");
        o.Add<UiRect>(Vec2{0.5f, 0.5f}, Vec2{}, Vec2{1200, 400});
        o.Add<Label>(text, 200, c, align);
        return o;
    }

    void Draw() {
        e.RunFrame(1.0 / 60);
        DrawFrame(e, renderer_, fonts);
    }
    // The pixel at x, y counted from the bottom-left, as the game counts.
    SDL_Color At(int x, int yUp) const {
        const auto* row =
            static_cast<const Uint8*>(surface_->pixels) + (H - 1 - yUp) * surface_->pitch;
        Uint32 px = reinterpret_cast<const Uint32*>(row)[x];
        SDL_Color c;
        SDL_GetRGBA(px, surface_->format, &c.r, &c.g, &c.b, &c.a);
        return c;
    }
    // The pixel under a world point.
    SDL_Color AtWorld(float x, float y) const {
        return At(static_cast<int>(std::floor(W / 2 + x * kPpu)),
                  static_cast<int>(std::floor(H / 2 + y * kPpu)));
    }
    static bool IsRed(SDL_Color c) { return c.r > 200 && c.g < 40 && c.b < 40; }
    static bool IsBlue(SDL_Color c) { return c.b > 200 && c.r < 40 && c.g < 40; }
    static int Brightness(SDL_Color c) { return std::max({c.r, c.g, c.b}); }
    int InkIn(int x0, int x1) const {
        int n = 0;
        for (int x = x0; x < x1; ++x)
            for (int y = 0; y < H; ++y) n += Brightness(At(x, y)) > 128;
        return n;
    }

    Engine e;
    SceneObject* camera = nullptr;
    FontCache fonts;
    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
};

TEST_F(DrawTest, SpritesSitWhereTheCameraShowsThemWithYUp) {
    struct Case {
        Vec3 camera;
        Vec2 sprite;
        Vec2 expectPixel;  // from the bottom-left
    } cases[] = {
        {{0, 0, -10}, {0, 0}, {160, 90}},
        {{0, 0, -10}, {0, 3}, {160, 90 + 3 * kPpu}},
        {{0, 0, -10}, {-5, -2}, {160 - 5 * kPpu, 90 - 2 * kPpu}},
        {{2, 1, -10}, {2, 1}, {160, 90}},
    };
    SceneObject& s = AddSprite(Figure::Rect, {}, {1, 1}, kRed);
    for (const Case& c : cases) {
        camera->transform().SetPosition(c.camera);
        s.transform().SetPosition({c.sprite.x, c.sprite.y, 0});
        Draw();
        int x = static_cast<int>(c.expectPixel.x), y = static_cast<int>(c.expectPixel.y);
        EXPECT_TRUE(IsRed(At(x, y))) << "sprite at " << c.sprite.x << "," << c.sprite.y;
        // Nothing at the mirror point: y is not flipped the wrong way.
        EXPECT_EQ(Brightness(At(x, H - 1 - y)), y == 90 ? 255 : 0);
    }
}

TEST_F(DrawTest, HigherSortingOrderDrawsOnTopThenLaterCreated) {
    AddSprite(Figure::Rect, {-3, 0}, {2, 2}, kRed, 1);
    AddSprite(Figure::Rect, {-3, 0}, {2, 2}, kBlue, 0);  // later, but lower
    AddSprite(Figure::Rect, {3, 0}, {2, 2}, kRed, 0);
    AddSprite(Figure::Rect, {3, 0}, {2, 2}, kBlue, 0);  // same order, later: on top
    Draw();
    EXPECT_TRUE(IsRed(AtWorld(-3, 0)));
    EXPECT_TRUE(IsBlue(AtWorld(3, 0)));
}

TEST_F(DrawTest, ParentTurnCarriesChildrenAroundIt) {
    struct Case {
        Vec3 parentEuler;
        Vec2 expectWorld;  // where the child at (3, 0) shows
    } cases[] = {
        {{0, 0, 0}, {3, 0}},
        {{0, 0, 90}, {0, 3}},
        {{0, 0, 180}, {-3, 0}},
        // The arena shake turns about y: seen along z it barely moves.
        {{0, 0.2f, 0}, {3, 0}},
    };
    SceneObject& arena = e.CreateObject("Arena");
    arena.transform().SetPosition({0, 0, 0});
    SceneObject& child = AddSprite(Figure::Rect, {3, 0}, {1, 1}, kRed);
    child.SetParent(&arena);
    for (const Case& c : cases) {
        arena.transform().SetAngles(c.parentEuler);
        Draw();
        EXPECT_TRUE(IsRed(AtWorld(c.expectWorld.x, c.expectWorld.y)))
            << "parent turned " << c.parentEuler.z << " about z, " << c.parentEuler.y << " about y";
    }
}

TEST_F(DrawTest, InactiveObjectsAndTheirChildrenAreNotDrawn) {
    SceneObject& parent = AddSprite(Figure::Rect, {-3, 0}, {1, 1}, kRed);
    SceneObject& child = AddSprite(Figure::Rect, {3, 0}, {1, 1}, kRed);
    child.SetParent(&parent);
    SceneObject& widget = Widget(Figure::Rect, {0.5f, 0.5f}, {}, {100, 100}, kWhite);
    Draw();
    ASSERT_TRUE(IsRed(AtWorld(3, 0)));
    parent.SetShown(false);
    widget.SetShown(false);
    Draw();
    EXPECT_EQ(Brightness(AtWorld(-3, 0)), 0);
    EXPECT_EQ(Brightness(AtWorld(3, 0)), 0);
    EXPECT_EQ(Brightness(At(160, 90)), 0);
}

TEST_F(DrawTest, AnimatedLookScalesMovesTurnsAndFades) {
    SceneObject& s = AddSprite(Figure::Rect, {0, 0}, {1, 0.5f}, kWhite);
    HoldLook(s, {{AnimProp::Scale, 2},
                 {AnimProp::OffsetX, 3},
                 {AnimProp::Alpha, 0.5f},
                 {AnimProp::Rotation, 90}});
    Draw();
    // Moved 3 right, 2 x 1 turned upright to 1 x 2, half transparent over black.
    EXPECT_NEAR(Brightness(AtWorld(3, 0.8f)), 128, 3);
    EXPECT_EQ(Brightness(AtWorld(3.8f, 0)), 0);
    EXPECT_EQ(Brightness(AtWorld(0, 0)), 0);
}

TEST_F(DrawTest, ShapesCoverTheirOutlines) {
    // Points in the shape's box, -1 to 1 on each axis.
    struct Probe {
        float x, y;
        bool filled;
    };
    struct Case {
        Figure shape;
        std::vector<Probe> probes;
    } cases[] = {
        {Figure::Rect, {{0, 0, true}, {0.9f, 0.9f, true}, {1.1f, 0, false}}},
        {Figure::RoundRect, {{0, 0, true}, {0.9f, 0, true}, {0.97f, 0.97f, false}}},
        {Figure::Circle, {{0, 0, true}, {0.93f, 0, true}, {0.8f, 0.8f, false}}},
        {Figure::Ring, {{0, 0, false}, {0.5f, 0, false}, {0.94f, 0, true}, {0, -0.94f, true}}},
        {figures::Cross,
         {{0, 0, true},
          {0.7f, 0.7f, true},
          {-0.7f, 0.7f, true},
          {0, 0.8f, false},
          {0.8f, 0, false}}},
        {figures::Equals, {{0, 0, false}, {0, 0.48f, true}, {0, -0.48f, true}, {0, 0.9f, false}}},
        {figures::Heart,
         {{0, 0, true},
          {0.5f, 0.5f, true},
          {-0.5f, 0.5f, true},
          {0, 0.8f, false},
          {0, -0.9f, true},
          {0.9f, -0.8f, false}}},
        {Figure::None, {{0, 0, false}}},
        {Figure{250}, {{0, 0, false}}},  // an id nothing is registered under
    };
    constexpr float kHalf = 2.5f;  // world units: a 90-pixel box
    for (const Case& c : cases) {
        SceneObject& s = AddSprite(c.shape, {}, {2 * kHalf, 2 * kHalf}, kWhite);
        Draw();
        for (const Probe& p : c.probes)
            EXPECT_EQ(Brightness(AtWorld(p.x * kHalf, p.y * kHalf)) > 200, p.filled)
                << "shape " << static_cast<int>(c.shape) << " at " << p.x << "," << p.y;
        s.SetShown(false);
    }
}

TEST_F(DrawTest, RoundEdgesAreSoftenedAndStraightEdgesStayCrisp) {
    // One world unit is 18 pixels: this square spans pixels 151 to 168.
    AddSprite(Figure::Rect, {0, 0}, {1, 1}, kWhite);
    AddSprite(Figure::Circle, {-5, 0}, {4.3f, 4.3f}, kWhite);
    Draw();
    // Across the square, each edge takes at most one in-between pixel.
    int full = 0, partial = 0;
    for (int x = 140; x < 180; ++x) {
        int b = Brightness(At(x, 90));
        full += b == 255;
        partial += b > 0 && b < 255;
    }
    EXPECT_GE(full, 17);
    EXPECT_LE(partial, 2);
    partial = 0;
    for (int x = 0; x < 160; ++x)
        for (int y = 0; y < H; ++y) {
            int b = Brightness(At(x, y));
            partial += b > 20 && b < 235;
        }
    EXPECT_GT(partial, 40) << "the disc's edge has no in-between pixels";
}

TEST_F(DrawTest, InterfaceSitsOnItsAnchorsAboveTheWorld) {
    AddSprite(Figure::Rect, {}, {40, 20}, kBlue, 100);  // the whole screen, high order
    // The canvas scale here is 0.25: 80 reference pixels are 20 on screen.
    Widget(Figure::Rect, {0.5f, 1}, {0, -40}, {80, 80}, kRed);
    Widget(Figure::Rect, {0, 0}, {40, 40}, {80, 80}, kRed);
    Draw();
    EXPECT_TRUE(IsRed(At(160, H - 10)));
    EXPECT_TRUE(IsRed(At(10, 10)));
    EXPECT_TRUE(IsBlue(At(160, 10)));
    EXPECT_TRUE(IsBlue(At(10, H - 10)));
}

TEST_F(DrawTest, ACoverHidesAllButItsHole) {
    struct Case {
        float reveal;
        bool centreCovered, cornerCovered;
    } cases[] = {{0, true, true}, {0.5f, false, true}, {1, false, false}};
    AddSprite(Figure::Rect, {}, {40, 20}, kWhite);
    for (const Case& c : cases) {
        SceneObject& cover = Widget(Figure::Cover, {0.5f, 0.5f}, {}, {1280, 720}, {0, 0, 0, 1});
        HoldLook(cover, {{AnimProp::Reveal, c.reveal}});
        Draw();
        EXPECT_EQ(Brightness(At(160, 90)) == 0, c.centreCovered) << "reveal " << c.reveal;
        EXPECT_EQ(Brightness(At(2, 2)) == 0, c.cornerCovered) << "reveal " << c.reveal;
        EXPECT_EQ(Brightness(At(W - 3, H - 3)) == 0, c.cornerCovered) << "reveal " << c.reveal;
        cover.SetShown(false);
    }
}

// A shut opaque cover leaves nothing under it to see, so what lies under it
// may go undrawn; what is drawn over it, and anything seen through a
// translucent or opening cover, still shows.
TEST_F(DrawTest, AShutCoverHidesWhatLiesUnderItAndNothingElse) {
    const struct {
        const char* what;
        float reveal, alpha;
        bool hides;
    } cases[] = {{"shut", 0, 1, true},
                 {"shut, translucent", 0, 0.6f, false},
                 {"opening a crack", 0.01f, 1, false}};
    for (const auto& c : cases) {
        SceneObject& world = AddSprite(Figure::Rect, {}, {40, 20}, kWhite);
        SceneObject& under = Widget(Figure::RoundRect, {0.5f, 0.5f}, {}, {300, 200}, kRed);
        SceneObject& cover =
            Widget(Figure::Cover, {0.5f, 0.5f}, {}, {1280, 720}, {0, 0, 0, c.alpha});
        HoldLook(cover, {{AnimProp::Reveal, c.reveal}});
        SceneObject& over = Widget(Figure::Circle, {0.5f, 0.5f}, {400, 0}, {120, 120}, kBlue);
        // Over a target left green, which every frame must paint over.
        auto pixels = [&] {
            SDL_FillRect(surface_, nullptr, SDL_MapRGB(surface_->format, 0, 255, 0));
            Draw();
            int green = 0;  // nothing drawn here has more green than red and blue
            for (int y = 0; y < H; ++y)
                for (int x = 0; x < W; ++x) {
                    const SDL_Color p = At(x, y);
                    green += p.g > p.r && p.g > p.b;
                }
            EXPECT_EQ(green, 0) << c.what;
            const auto* p = static_cast<const Uint8*>(surface_->pixels);
            return std::vector<Uint8>(p, p + surface_->pitch * H);
        };
        const std::vector<Uint8> with = pixels();
        EXPECT_TRUE(IsBlue(At(160 + 100, 90))) << c.what;
        world.SetShown(false);
        under.SetShown(false);
        EXPECT_EQ(pixels() == with, c.hides) << c.what;
        for (SceneObject* o : {&world, &under, &cover, &over}) e.Destroy(*o);
    }
}

// Beyond the hole's soft edge every pixel is covered, inside it none is,
// wherever the cover stands and however far it is open.
TEST_F(DrawTest, ACoversHoleHasASoftEdgeAndNothingBeyondItShows) {
    AddSprite(Figure::Rect, {}, {40, 20}, kWhite);
    const float halfDiagonal = std::hypot(static_cast<float>(W), static_cast<float>(H)) / 2;
    Draw();
    const float k = e.uiScale();  // reference pixels to these
    for (Vec2 offset : {Vec2{0, 0}, Vec2{70.3f, -41.7f}})
        for (float reveal : {0.05f, 0.3f, 0.8f}) {
            SceneObject& cover = Widget(Figure::Cover, {0.5f, 0.5f}, offset, {W, H}, {0, 0, 0, 1});
            HoldLook(cover, {{AnimProp::Reveal, reveal}});
            Draw();
            const float hole = reveal * halfDiagonal;
            int covered = 0, shown = 0, soft = 0;
            for (int y = 0; y < H; ++y)
                for (int x = 0; x < W; ++x) {
                    const float d =
                        std::hypot(static_cast<float>(x) + 0.5f - (W / 2 + k * offset.x),
                                   static_cast<float>(y) + 0.5f - (H / 2 + k * offset.y));
                    const int b = Brightness(At(x, y));
                    // The edge's triangles land within a pixel and a half of it.
                    if (d > hole + 1)
                        covered += b != 0;
                    else if (d < hole - 1.5f)
                        shown += b != 255;
                    else
                        soft += b > 0 && b < 255;
                }
            EXPECT_EQ(covered, 0) << "pixels showing beyond the edge, reveal " << reveal;
            EXPECT_EQ(shown, 0) << "pixels covered inside the hole, reveal " << reveal;
            EXPECT_GT(soft, 0) << "reveal " << reveal;
            cover.SetShown(false);
        }
}

TEST_F(DrawTest, TextIsDrawnInItsColourWhereItsAlignmentPutsIt) {
    if (!fonts.available()) GTEST_SKIP() << "no font on this machine";
    struct Case {
        TextAlign align;
        int inkFrom, inkTo;  // pixel columns where the ink must be
    } cases[] = {
        {TextAlign::Left, 10, 100}, {TextAlign::Center, 120, 200}, {TextAlign::Right, 220, 310}};
    for (const Case& c : cases) {
        SceneObject& label = AddLabel("42", c.align, kRed);
        Draw();
        EXPECT_GT(InkIn(c.inkFrom, c.inkTo), 100) << "align " << static_cast<int>(c.align);
        EXPECT_EQ(InkIn(0, W), InkIn(c.inkFrom, c.inkTo));
        bool red = false;
        for (int x = c.inkFrom; x < c.inkTo && !red; ++x)
            for (int y = 0; y < H && !red; ++y) red = IsRed(At(x, y));
        EXPECT_TRUE(red);
        label.SetShown(false);
    }
}

TEST_F(DrawTest, FadedOutTextDrawsNothing) {
    SceneObject& label = AddLabel("hidden", TextAlign::Center, kWhite);
    HoldLook(label, {{AnimProp::Alpha, 0}});
    Draw();
    EXPECT_EQ(InkIn(0, W), 0);
}

TEST_F(DrawTest, RenderedTextsAreReusedAndTheirNumberStaysBounded) {
    if (!fonts.available()) GTEST_SKIP() << "no font on this machine";
    SceneObject& label = AddLabel("0s", TextAlign::Center, kWhite);
    for (int i = 0; i < 3; ++i) Draw();
    EXPECT_EQ(fonts.textureCount(), 1u);
    // A countdown shows a new text every second for a long match.
    for (int i = 0; i < 400; ++i) {
        label.Get<Label>()->SetText(std::to_string(i) + "s");
        Draw();
    }
    EXPECT_LE(fonts.textureCount(), 256u);
    EXPECT_GT(InkIn(0, W), 0);
}

TEST_F(DrawTest, RasterizedShapesAreReusedAndTheirNumberStaysBounded) {
    SceneObject& disc = AddSprite(Figure::Circle, {}, {2, 2}, kWhite);
    for (int i = 0; i < 3; ++i) Draw();
    EXPECT_EQ(fonts.shapes().size(), 1u);
    // Gliding lands on a few fractions of a pixel; growing makes a new shape
    // every half pixel, and old ones must go.
    for (int i = 0; i < 1000; ++i) {
        const float k = static_cast<float>(i);
        disc.transform().SetPosition({-8 + 0.0081f * k, 0.37f, 0});
        disc.transform().SetScale({1 + 0.001f * k, 1 + 0.001f * k, 1});
        Draw();
    }
    EXPECT_LE(fonts.shapes().size(), 512u);
    EXPECT_GT(Brightness(AtWorld(-8 + 0.0081f * 999, 0.37f)), 200);
}

// A pulsing control, its focus frame around it, on a GPU: one texture each
// for the whole pulse, stretched, and at every size what rasterizing it
// exactly would draw, as much of it and in the same place. (Off a GPU the
// stretched texture lands on whole pixels, so pixels are not compared.)
TEST_F(DrawTest, APulseStretchedFromItsShapeAtRestLooksAsRasterizedAtEverySize) {
    SceneObject& button = Widget(Figure::RoundRect, {0.5f, 0.5f}, {}, {800, 300}, kRed);
    AnimClip pulse;
    pulse.length = 1;
    pulse.loop = true;
    pulse.tracks.push_back({AnimProp::Scale, {{0, 1}, {0.5f, 1.06f}, {1, 1}}});
    button.Add<Animation>().SetIdleClip(pulse);
    e.CreateObject("nav").Add<ControlNavigation>().first = &button.Add<Control>();
    // The ink of the control (red) and of its white frame (green), and
    // where the control's sits.
    struct Ink {
        double red = 0, green = 0, x = 0, y = 0;
    };
    auto ink = [&] {
        Ink k;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                const SDL_Color c = At(x, y);
                k.red += c.r - c.g;
                k.green += c.g;
                k.x += (c.r - c.g) * (x + 0.5);
                k.y += (c.r - c.g) * (y + 0.5);
            }
        k.x /= k.red;
        k.y /= k.red;
        return k;
    };
    FontCache stretched;
    stretched.shapes().StretchPulses(true);
    for (int i = 0; i < 30; ++i) {
        SCOPED_TRACE(::testing::Message() << "frame " << i);
        e.RunFrame(1.0 / 30);
        DrawFrame(e, renderer_, fonts);
        const Ink exact = ink();
        DrawFrame(e, renderer_, stretched);
        const Ink now = ink();
        // Within the software renderer's rounding to whole pixels; a pulse's
        // top is 12% more.
        ASSERT_NEAR(now.red, exact.red, exact.red * 0.03);
        ASSERT_NEAR(now.green, exact.green, exact.green * 0.04);
        ASSERT_NEAR(now.x, exact.x, 1.5);
        ASSERT_NEAR(now.y, exact.y, 1.5);
    }
    EXPECT_GT(fonts.shapes().size(), 4u);
    // The control and its frame, at rest as ever and stretched.
    EXPECT_LE(stretched.shapes().size(), 4u);
}

// What the cache holds is bounded by its bytes, however big the shapes.
TEST_F(DrawTest, RasterizedShapesStayWithinTheirBytes) {
    SceneObject& disc = AddSprite(Figure::Circle, {}, {36, 36}, kWhite);  // 648 pixels across
    for (int i = 0; i < 24; ++i) {
        const float k = 1 + 0.01f * static_cast<float>(i);
        disc.transform().SetScale({k, k, 1});
        Draw();
        ASSERT_LE(fonts.shapes().bytes(), sdl::ShapeCache::kMaxBytes) << "frame " << i;
    }
    EXPECT_GT(Brightness(AtWorld(0, 0)), 200);
}

// What the frames no longer show is let go within a few seconds, long before
// the caches' bytes are reached: a match's animations and clock texts do not
// stay in the menu that follows it, nor pile up over many matches.
TEST_F(DrawTest, ShapesAndTextsNoLongerShownAreLetGo) {
    SceneObject& disc = AddSprite(Figure::Circle, {}, {2, 2}, kWhite);
    SceneObject* label = fonts.available() ? &AddLabel("60", TextAlign::Center, kWhite) : nullptr;
    for (int i = 0; i < 60; ++i) {  // a pop and a countdown
        const float k = 1 + 0.02f * static_cast<float>(i);
        disc.transform().SetScale({k, k, 1});
        if (label) label->Get<Label>()->SetText(std::to_string(60 - i));
        Draw();
    }
    ASSERT_GT(fonts.shapes().size(), 20u);
    for (long i = 0; i <= FontCache::kIdleFrames + 60; ++i) Draw();  // the same, still
    EXPECT_EQ(fonts.shapes().size(), 1u);
    if (label) {
        EXPECT_EQ(fonts.textureCount(), 1u);
    }
    EXPECT_GT(Brightness(AtWorld(0, 0)), 200);
}

// The arena's tilt and a slow pulse come back to shapes already rasterized
// instead of making new ones every frame.
TEST_F(DrawTest, SlightTurnsAndPulsesReuseTheirShapes) {
    SceneObject& arena = e.CreateObject("Arena");
    SceneObject& wall = AddSprite(Figure::RoundRect, {0, 3}, {12, 1}, kRed);
    wall.SetParent(&arena);
    SceneObject& button = AddSprite(Figure::RoundRect, {0, -2}, {10, 3}, kBlue);
    Draw();
    const size_t still = fonts.shapes().size();
    for (int i = 0; i < 18; ++i) {
        arena.transform().SetAngles({0, -0.2f + 0.4f * static_cast<float>(i) / 17, 0});
        Draw();
    }
    EXPECT_EQ(fonts.shapes().size(), still) << "the tilt made new shapes";
    EXPECT_TRUE(IsRed(AtWorld(0, 3)));

    // In the world the pulse scales the transform; in the interface, the box.
    SceneObject& pill = Widget(Figure::RoundRect, {0.5f, 0.5f}, {0, 60}, {120, 30}, kWhite);
    auto pulse = [&](int from, int to) {
        for (int i = from; i < to; ++i) {
            const float k = 1 + 0.02f * (1 - std::cos(0.1f * static_cast<float>(i)));
            button.transform().SetScale({k, k, 1});
            pill.Get<UiRect>()->SetScale({k, k, 1});
            Draw();
        }
        return fonts.shapes().size();
    };
    const size_t oneCycle = pulse(0, 63);
    // 180 and 120 pixels grown by 4%: about 15 and 10 half pixels.
    EXPECT_LE(oneCycle, still + 1 + 16 + 11);
    EXPECT_LE(pulse(63, 189), oneCycle + 2) << "the next cycles made new shapes";
    EXPECT_TRUE(IsBlue(AtWorld(0, -2)));
}

// A fade draws one rasterized shape ever fainter, instead of a new one each frame.
TEST_F(DrawTest, AFadeReusesItsShape) {
    SceneObject& band = Widget(Figure::RoundRect, {0.5f, 0.5f}, {0, 0}, {600, 200}, kWhite);
    AnimClip fade;
    fade.length = 0.5f;
    fade.loop = true;
    fade.tracks.push_back({AnimProp::Alpha, {{0, 0}, {0.5f, 1}}});
    band.Add<Animation>().SetIdleClip(fade);
    int brightest = 0;
    for (int i = 0; i < 20; ++i) {
        Draw();
        const int b = Brightness(At(W / 2, H / 2));
        EXPECT_GE(b, brightest) << "frame " << i;
        brightest = b;
    }
    EXPECT_EQ(fonts.shapes().size(), 1u);
    EXPECT_GT(brightest, 100);
    EXPECT_LT(brightest, 220);
}

TEST_F(DrawTest, TranslucentRectangleBlendsEvenlyUpToItsEdges) {
    // Half-transparent white over black, reaching far off the screen.
    AddSprite(Figure::Rect, {0, 0}, {100, 2}, {1, 1, 1, 0.5f});
    Draw();
    for (int x : {0, 100, W - 1}) {
        const int b = Brightness(At(x, 90));
        EXPECT_NEAR(b, 128, 3) << "column " << x;
    }
    EXPECT_EQ(Brightness(At(160, 90 + 19)), 0);  // 18 pixels up is past its edge
}

// The window keeps its pixels: redrawing only the changed tiles must leave
// exactly what drawing every frame whole leaves, and a still frame sends nothing.
TEST_F(DrawTest, FramesDrawnInPatchesMatchFramesDrawnWhole) {
    SDL_Surface* whole = SDL_CreateRGBSurfaceWithFormat(0, W, H, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* wholeRenderer = SDL_CreateSoftwareRenderer(whole);
    ASSERT_NE(wholeRenderer, nullptr) << SDL_GetError();
    FontCache wholeFonts;  // its textures belong to the other renderer

    AddSprite(Figure::Rect, {0, 0}, {16, 9}, {0.1f, 0.1f, 0.3f, 1});  // the background
    AddSprite(Figure::Ring, {0, 0}, {3, 3}, {1, 1, 1, 0.2f}, 1);
    SceneObject& ball = AddSprite(Figure::Circle, {-6, 1}, {0.6f, 0.6f}, kWhite, 2);
    SceneObject& paddle = AddSprite(Figure::RoundRect, {7, 0}, {0.4f, 2.5f}, kRed, 2);
    SceneObject& heart = AddSprite(figures::Heart, {3, -3}, {1, 1}, kBlue, 2);
    SceneObject& label = AddLabel("60s", TextAlign::Center, kWhite);
    label.Get<UiRect>()->SetSize({300, 200});
    label.Get<Label>()->SetFontSize(80);
    SceneObject& turned = AddLabel("GO", TextAlign::Left, kRed);
    turned.Get<Label>()->SetFontSize(60);

    FrameUpdater updater;
    int patched = 0;
    for (int i = 0; i < 90; ++i) {
        const float k = static_cast<float>(i);
        if (i % 30 < 20) ball.transform().SetPosition({-6 + 0.13f * k, 1 - 0.041f * k, 0});
        if (i > 40) paddle.transform().SetPosition({7, std::sin(k / 7), 0});
        heart.transform().SetAngles({0, 0, 3 * k});
        heart.Get<Sprite>()->SetColour({0, 0, 1, 0.5f + 0.005f * k});
        label.Get<Label>()->SetText(std::to_string(60 - i / 25) + "s");
        turned.transform().SetAngles({0, 0, i > 60 ? k : 0});
        turned.SetShown(i % 40 < 30);
        e.RunFrame(1.0 / 60);
        const std::vector<SDL_Rect>& changed = updater.Draw(e, renderer_, fonts);
        DrawFrame(e, wholeRenderer, wholeFonts);
        EXPECT_TRUE(i > 0 || updater.whole());
        patched += !updater.whole() && !changed.empty();
        int differ = 0;
        for (int y = 0; y < H; ++y)
            differ += std::memcmp(static_cast<Uint8*>(surface_->pixels) + y * surface_->pitch,
                                  static_cast<Uint8*>(whole->pixels) + y * whole->pitch,
                                  static_cast<size_t>(W) * 4) != 0;
        ASSERT_EQ(differ, 0) << "rows that differ at frame " << i;
    }
    EXPECT_GT(patched, 45);  // a turning text reaches too far to patch
    // Nothing moves: nothing is drawn or sent.
    e.RunFrame(1.0 / 60);
    updater.Draw(e, renderer_, fonts);
    e.RunFrame(1.0 / 60);
    EXPECT_TRUE(updater.Draw(e, renderer_, fonts).empty());
    // One small thing moves: only tiles around it.
    ball.transform().SetPosition({0, 0, 0});
    e.RunFrame(1.0 / 60);
    int area = 0;
    for (const SDL_Rect& r : updater.Draw(e, renderer_, fonts)) area += r.w * r.h;
    EXPECT_GT(area, 0);
    EXPECT_LT(area, W * H / 4);

    SDL_DestroyRenderer(wholeRenderer);
    SDL_FreeSurface(whole);
}

// A control shows where the focus is, what the mouse is over and what is held.
TEST_F(DrawTest, AControlShowsFocusHoverAndPress) {
    // 400 x 200 reference pixels: 100 x 50 on this screen, around (160, 90).
    SceneObject& o = Widget(Figure::RoundRect, {0.5f, 0.5f}, {}, {400, 200}, {0.5f, 0.5f, 0.5f, 1});
    Control& b = o.Add<Control>();
    SceneObject& other = Widget(Figure::Rect, {0.1f, 0.1f}, {}, {40, 40}, kBlue);
    other.Add<Control>();
    auto& nav = e.CreateObject("Navigation").Add<ControlNavigation>();
    nav.first = &b;
    nav.focusColour = kRed;
    Draw();
    ASSERT_TRUE(b.focused());
    const int plain = At(160, 90).r;
    EXPECT_NEAR(plain, 128, 2);
    EXPECT_TRUE(IsRed(At(211, 90))) << "an outline just outside the focused control";
    EXPECT_NEAR(At(208, 90).r, plain, 2) << "clear of the control's own edge";
    EXPECT_TRUE(IsRed(At(160, 116)));
    EXPECT_EQ(Brightness(At(160, 125)), 0) << "and nowhere farther";

    e.input().PointerMove({160, 90});
    Draw();
    EXPECT_GT(At(160, 90).r, plain + 10) << "lighter under the mouse";
    e.input().KeyDown(Key::Return);
    Draw();
    EXPECT_LT(At(160, 90).r, plain - 10) << "darker while held";
    e.input().KeyUp(Key::Return);
    e.input().PointerMove({0, 0});
    Draw();
    EXPECT_NEAR(At(160, 90).r, plain, 2);
    // Moved on: the outline goes with the focus.
    e.input().KeyDown(Key::Left);
    Draw();
    EXPECT_FALSE(IsRed(At(211, 90)));
    e.input().KeyDown(Key::Right);
    Draw();
    ASSERT_TRUE(IsRed(At(211, 90)));
    // A finger or the mouse points for itself: no outline until a key again.
    for (bool finger : {true, false}) {
        if (finger)
            e.input().TouchDown(1, {0, 0});
        else
            e.input().PointerDown({0, 0});
        Draw();
        EXPECT_FALSE(IsRed(At(211, 90))) << (finger ? "finger" : "mouse");
        if (finger)
            e.input().TouchUp(1);
        else
            e.input().PointerUp();
        e.input().KeyDown(Key::Space);
        e.input().KeyUp(Key::Space);
        Draw();
        EXPECT_TRUE(IsRed(At(211, 90)));
    }
}

// Round shapes as the software renderer shows them, against their true
// curves: 50 pixels a world unit on a 1500 x 500 screen.
class EdgeTest : public ::testing::Test {
  protected:
    static constexpr int W = 1500, H = 500;
    static constexpr float kPpu = 50;

    void SetUp() override {
        surface_ = SDL_CreateRGBSurfaceWithFormat(0, W, H, 32, SDL_PIXELFORMAT_ARGB8888);
        renderer_ = SDL_CreateSoftwareRenderer(surface_);
        ASSERT_NE(renderer_, nullptr) << SDL_GetError();
        e.screen().RequestSize(W, H);
        e.CreateObject("Main Camera").Add<Camera>().SetHalfHeight(5);
    }
    void TearDown() override {
        SDL_DestroyRenderer(renderer_);
        SDL_FreeSurface(surface_);
    }
    // The covered share of pixel (x, y), counted from the top, under white at `alpha`.
    float Cover(int x, int y, float alpha) const {
        const auto* row = static_cast<const Uint8*>(surface_->pixels) + y * surface_->pitch;
        SDL_Color c;
        SDL_GetRGBA(reinterpret_cast<const Uint32*>(row)[x], surface_->format, &c.r, &c.g, &c.b,
                    &c.a);
        return static_cast<float>(c.g) / (255 * alpha);
    }

    Engine e;
    FontCache fonts;
    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
};

// No facet and no step: every pixel within a tenth of its true share, from a
// 40-pixel ball to a banner wider than one texture may be, centred to the
// quarter pixel it is drawn at.
TEST_F(EdgeTest, RoundShapesShowTheirTrueEdgeAtEverySize) {
    struct Case {
        Figure shape;
        float w, h;    // pixels
        float cx, cy;  // pixels from the top-left, on a quarter pixel
        float alpha, fade;
    } cases[] = {
        {Figure::Circle, 40, 40, 300.25f, 249.5f, 1, 1},
        {Figure::Circle, 400, 400, 750.75f, 250.25f, 1, 1},
        {Figure::RoundRect, 300, 120, 400.5f, 250, 1, 1},
        {Figure::RoundRect, 1400, 240, 750.25f, 250.5f, 0.55f, 1},
        {Figure::RoundRect, 1400, 240, 750.25f, 250.5f, 0.55f, 0.5f},  // half-way into a fade
    };
    for (const Case& c : cases) {
        const std::string what = "shape " + std::to_string(static_cast<int>(c.shape)) + " " +
                                 std::to_string(c.w) + " x " + std::to_string(c.h);
        SceneObject& o = e.CreateObject("shape");
        o.transform().SetPosition({(c.cx - W / 2) / kPpu, (H / 2 - c.cy) / kPpu, 0});
        o.Add<Sprite>(c.shape, Vec2{c.w / kPpu, c.h / kPpu}, Colour{1, 1, 1, c.alpha}, 0);
        if (c.fade < 1) HoldLook(o, {{AnimProp::Alpha, c.fade}});
        e.RunFrame(1.0 / 60);
        DrawFrame(e, renderer_, fonts);
        const auto span = c.shape == Figure::Circle
                              ? testing::CircleSpan(c.cx, c.cy, c.w / 2)
                              : testing::RoundRectSpan(c.cx, c.cy, c.w, c.h, 0.3 * c.h);
        float worst = 0;
        int wx = 0, wy = 0;
        for (int y = static_cast<int>(c.cy - c.h / 2) - 2;
             static_cast<float>(y) < c.cy + c.h / 2 + 2; ++y)
            for (int x = static_cast<int>(c.cx - c.w / 2) - 2;
                 static_cast<float>(x) < c.cx + c.w / 2 + 2; ++x) {
                const float off = std::fabs(Cover(x, y, c.alpha * c.fade) -
                                            static_cast<float>(testing::TrueCover(span, x, y)));
                if (off > worst) {
                    worst = off;
                    wx = x;
                    wy = y;
                }
            }
        EXPECT_LT(worst, 0.1f) << what << ", worst at pixel " << wx << "," << wy;
        o.SetShown(false);
    }
}

}  // namespace
}  // namespace rally
