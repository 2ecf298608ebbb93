#include "scenes/match_common.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "arena/resize_keeper.h"
#include "common/game.h"
#include "match/pause_card.h"
#include "match/result_words.h"
#include "online/online_play.h"
#include "paddles/move_hint.h"
#include "paddles/paddle_guard.h"
#include "scenes/figures.h"
#include "scenes/match_tuning.h"

namespace rally {

namespace t = tuning;

namespace {

constexpr const char* kSideNames[2] = {names::Player1, names::Player2};
constexpr float kSideSign[2] = {-1, 1};  // towards the side's screen edge
constexpr float kHalfAnchor[2] = {0.25f, 0.75f};

AnimClip MakeClip(float length, std::vector<AnimTrack> tracks, bool loop = false) {
    AnimClip c;
    c.length = length;
    c.loop = loop;
    c.tracks = std::move(tracks);
    return c;
}

AnimClip MissedFlashClip() {
    float l = t::kMissedFlashSeconds;
    return MakeClip(l, {{AnimProp::Alpha, {{0, 1}, {l * 0.15f, 1}, {l, 0}}}});
}

AnimClip IrisCloseClip() {
    return MakeClip(t::kIrisCloseSeconds,
                    {{AnimProp::Reveal, {{0, 1}, {t::kIrisCloseSeconds, 0}}}});
}

SceneObject& MakeSprite(Engine& e, SceneObject* parent, const std::string& name, Vec3 at,
                        Figure shape, Vec2 size, Colour c, int order, const char* tag = "") {
    SceneObject& o = e.CreateObject(name, tag);
    o.SetParent(parent);
    o.transform().SetPosition(at);
    o.Add<Sprite>(shape, size, c, order);
    return o;
}

// Solid surfaces give the ball back all its speed and none of its spin, also
// at a grazing angle: a ball that stuck to a wall would slide along it above
// the paddles' reach.
template <class C>
C& Bouncy(C& c) {
    c.SetRestitution(1);
    c.SetBounceThreshold(0);
    c.SetFriction(0);
    return c;
}

// The dark arena: background, centre line and ring, the walls' bands and edges.
Sprite& MakeDecor(Engine& e, SceneObject& arena) {
    auto& bg = *MakeSprite(e, &arena, "Background", {}, Figure::Rect, t::kBackgroundSize,
                           t::kBackgroundColour, t::kOrderBackground)
                    .Get<Sprite>();
    MakeSprite(e, &arena, "Centre Line", {}, Figure::Rect, {t::kLineWidth, t::kArenaHeight},
               t::kLineColour, t::kOrderLines);
    MakeSprite(e, &arena, "Centre Ring", {}, Figure::Ring, {t::kCentreRingSize, t::kCentreRingSize},
               t::kRingColour, t::kOrderLines);
    for (float sign : {1.0f, -1.0f}) {
        const char* where = sign > 0 ? "Top" : "Bottom";
        float bandY = sign * (t::kWallFace + t::kWallBandSize.y / 2);
        MakeSprite(e, &arena, std::string(where) + " Wall Band", {0, bandY, 0}, Figure::Rect,
                   t::kWallBandSize, t::kWallBandColour, t::kOrderWallBand);
        MakeSprite(e, &arena, std::string(where) + " Wall Edge",
                   {0, sign * (t::kWallFace + t::kLineWidth / 2), 0}, Figure::Rect,
                   {t::kWallBandSize.x, t::kLineWidth}, t::kWallEdgeColour, t::kOrderWallBand);
    }
    return bg;
}

BoxShape& MakeWall(Engine& e, const char* name) {
    SceneObject& o = e.CreateObject(name, tags::Wall);
    return Bouncy(o.Add<BoxShape>());
}

// A side bar: the line near the screen edge, carrying the solid backstop that
// reaches outwards from it.
SceneObject& MakeBar(Engine& e, SceneObject& arena, int s) {
    // Tagged neither "wall" nor "Player": the ball makes no sound on it.
    SceneObject& o = MakeSprite(e, &arena, std::string(s == 0 ? "Left" : "Right") + " Bar", {},
                                Figure::Rect, {t::kLineWidth, t::kArenaHeight}, t::kBarColour,
                                t::kOrderLines, t::kBackstopTag);
    auto& box = Bouncy(o.Add<BoxShape>());
    box.SetSize(t::kBackstopSize);
    box.SetOffset({kSideSign[s] * t::kBackstopSize.x / 2, 0});
    return o;
}

}  // namespace

namespace {
float Linear(float c) {
    return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
}
float Luminance(Colour c) {
    return 0.2126f * Linear(c.r) + 0.7152f * Linear(c.g) + 0.0722f * Linear(c.b);
}
Colour Mix(Colour a, Colour b, float k) {
    return {a.r + (b.r - a.r) * k, a.g + (b.g - a.g) * k, a.b + (b.b - a.b) * k, 1};
}
}  // namespace

Colour Over(Colour top, Colour below) {
    return Mix(below, top, top.a);
}

float ContrastRatio(Colour a, Colour b) {
    const float la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05f) / (std::min(la, lb) + 0.05f);
}

Colour ReadableOn(Colour text, Colour backdrop, float ratio) {
    // Towards white on a dark backdrop, black on a light one, in small steps.
    const Colour end = Luminance(backdrop) < 0.18f ? Colour{1, 1, 1, 1} : Colour{0, 0, 0, 1};
    Colour c{text.r, text.g, text.b, 1};
    for (int step = 1; step <= 20 && ContrastRatio(c, backdrop) < ratio; ++step)
        c = Mix(text, end, static_cast<float>(step) / 20);
    return c;
}

SceneObject& MakeLabel(Engine& e, const std::string& name, Vec2 anchor, Vec2 offset, Vec2 size,
                       const std::string& text, float fontSize, Colour c, bool active) {
    SceneObject& o = e.CreateObject(name, "", active);
    o.Add<UiRect>(anchor, offset, size);
    o.Add<Label>(text, fontSize, c).SetBold(true);
    return o;
}

SceneObject& MakeIcon(Engine& e, const std::string& name, Vec2 anchor, Vec2 offset, Vec2 size,
                      Figure shape, Colour c, bool active) {
    SceneObject& o = e.CreateObject(name, "", active);
    o.Add<UiRect>(anchor, offset, size);
    o.Add<Image>(shape, c);
    return o;
}

AnimClip ScoreBumpClip() {
    float l = t::kScoreBumpSeconds;
    return MakeClip(l, {{AnimProp::Scale, {{0, 1}, {l * 0.3f, 1.45f}, {l, 1}}}});
}

AnimClip ScorePopClip() {
    float l = t::kScorePopSeconds;
    return MakeClip(l, {{AnimProp::Scale, {{0, 0.6f}, {l * 0.2f, 1.1f}, {l * 0.35f, 1}}},
                        {AnimProp::Alpha, {{0, 0}, {l * 0.1f, 1}, {l * 0.55f, 1}, {l, 0}}}});
}

AnimClip HiddenIdleClip() {
    return MakeClip(1, {{AnimProp::Alpha, {{0, 0}}}}, true);
}

AnimClip MarkPopClip() {
    float l = t::kMarkPopSeconds;
    return MakeClip(l, {{AnimProp::Scale, {{0, 0.2f}, {l * 0.7f, 1.15f}, {l, 1}}},
                        {AnimProp::Alpha, {{0, 0}, {l * 0.4f, 1}}}});
}

namespace {

// What the arena's parts hand on to the rest of the scene.
struct Arena {
    SceneObject* object = nullptr;
    Scaler* scaler = nullptr;
    Sprite* background = nullptr;
    Animation* missedAnim[2] = {nullptr, nullptr};
};

// The physics step, the canvas and the camera of a match.
Camera& BuildView(Engine& e) {
    e.time().SetStepTime(t::kPhysicsStep);
    Canvas canvas;
    canvas.minPoints = t::kLeastPoints;
    e.SetCanvas(canvas);

    SceneObject& camObject = e.CreateObject("Main Camera", tags::MainCamera);
    Camera& cam = camObject.Add<Camera>();
    cam.SetHalfHeight(t::kCameraSize);
    return cam;
}

// The arena object, which carries the fit's scaler (the shake turns it), its
// decor and the top and bottom walls, with the fit and the scaler wired.
Arena BuildArena(Engine& e, Camera& cam, PhysicalFit& fit) {
    Arena a;
    a.object = &e.CreateObject("Arena");
    Scaler& scaler = *(a.scaler = &a.object->Add<Scaler>());
    a.background = &MakeDecor(e, *a.object);

    scaler.cam = &cam;
    if (e.net().active()) {
        SetUpOnlineMatch(e, scaler, cam, t::kCameraSize);
    } else if (const Screen& s = e.screen(); s.height() > s.width()) {
        // A phone held upright plays a sideways arena whole, between bars, as
        // online play shows a host's: a corridor as wide as the phone would
        // leave the ball a few of its widths to cross. The arena is 4:3, the
        // narrowest landscape screen the game is laid out for, as wide as the
        // phone: the largest paddles and ball that keep the game's crossing.
        scaler.arenawidth = static_cast<float>(s.width());
        scaler.arenaheight = static_cast<float>(s.width()) * t::kUprightArenaShape;
        scaler.arenadensity = s.density();
        scaler.arenahalfheight = t::kCameraSize;
        auto& view = cam.object().Add<ArenaView>();
        view.cam = &cam;
        view.arenawidth = scaler.arenawidth;
        view.arenaheight = scaler.arenaheight;
        view.halfheight = t::kCameraSize;
    }
    scaler.topheightoffset = t::kTopHeightOffset;
    scaler.sideheightoffset = t::kSideHeightOffset;
    fit.scaler = &scaler;
    fit.cam = &cam;
    fit.playerfraction = t::kPlayerInsetFraction;
    fit.playerpoints = t::kPlayerInsetPoints;
    fit.playerworld = t::kPlayerInsetWorld;
    fit.barpoints = t::kBarOffsetPoints;
    fit.barworld = t::kBarMostWorld;
    fit.missedbarpoints = t::kMissedBarOffsetPoints;
    fit.wallface = t::kWallFace;
    scaler.topwall = &MakeWall(e, "Top Wall");
    scaler.bottomwall = &MakeWall(e, "Bottom Wall");
    return a;
}

// The goal zones, whose triggers are the scaler's left and right "walls".
template <class Roles>
void BuildZones(Engine& e, MatchScene<Roles>& m, Scaler& scaler) {
    BoxShape* zoneBox[2];
    for (int s = 0; s < 2; ++s) {
        SceneObject& z =
            e.CreateObject(std::string(s == 0 ? "Left" : "Right") + " Goal", t::kZoneTag);
        zoneBox[s] = &z.Add<BoxShape>();
        zoneBox[s]->MakeTrigger(true);
        m.zone[s] = &z.Add<typename Roles::Zone>();
        m.side[s].zoneObject = &z;
        m.side[s].missSound = &z.Add<SoundSource>(t::kMissClip);
    }
    scaler.leftwall = zoneBox[0];
    scaler.rightwall = zoneBox[1];
}

// The side bars with their backstops, and the bars that flash on a miss.
void BuildBars(Engine& e, Arena& a) {
    Scaler& scaler = *a.scaler;
    SceneObject* bar[2];
    SceneObject* missedBar[2];
    for (int s = 0; s < 2; ++s) {
        bar[s] = &MakeBar(e, *a.object, s);
        missedBar[s] = &MakeSprite(
            e, a.object, std::string(s == 0 ? "Left" : "Right") + " Missed Bar", {}, Figure::Rect,
            {t::kMissedBarWidth, t::kArenaHeight}, t::kMissedBarColour, t::kOrderMissedBar);
        a.missedAnim[s] = &missedBar[s]->Add<Animation>();
        a.missedAnim[s]->SetIdleClip(HiddenIdleClip());
        a.missedAnim[s]->AddTriggerClip("missed", MissedFlashClip());
    }
    scaler.leftbar = bar[0];
    scaler.rightbar = bar[1];
    scaler.leftmissedbar = missedBar[0];
    scaler.rightmissedbar = missedBar[1];
}

// The ball, its shape switched off until the first serve, wired to the
// controller and the zones.
template <class Roles>
SceneObject& BuildBall(Engine& e, MatchScene<Roles>& m, Scaler& scaler) {
    SceneObject& ballObject = e.CreateObject("Ball", tags::Ball);
    auto& ballBody = ballObject.Add<Body>();
    ballBody.SetType(BodyType::Dynamic);
    ballBody.SetGravityScale(0);
    ballBody.SetBullet(true);
    ballBody.SetMass(t::kBallMass);
    ballBody.SetLinearDamping(0);
    auto& ballCollider = Bouncy(ballObject.Add<CircleShape>());
    ballCollider.SetRadius(t::kBallRadius);
    ballCollider.SetEnabled(false);  // the first serve turns it on
    ballObject.Add<Sprite>(Figure::Circle, Vec2{2 * t::kBallRadius, 2 * t::kBallRadius},
                           t::kBallColour, t::kOrderBall);
    auto& ball = ballObject.Add<typename Roles::Ball>();
    m.ball = &ball;
    ball.rb = &ballBody;
    ball.speed = t::kServeForce;
    ball.gm = m.gm;
    ball.left = m.zone[0];
    ball.right = m.zone[1];
    ball.arena = &scaler;
    ball.paddlesound = &ballObject.Add<SoundSource>(t::kPaddleClip);
    ball.wallsound = &ballObject.Add<SoundSource>(t::kWallClip);
    return ballObject;
}

// The two paddles, each with a person's and a computer's movement.
template <class Roles>
void BuildPaddles(Engine& e, MatchScene<Roles>& m, SceneObject& ballObject, Scaler& scaler) {
    using Person = typename Roles::Person;
    using Computer = typename Roles::Computer;
    auto& gm = *m.gm;
    auto& ball = *m.ball;
    for (int s = 0; s < 2; ++s) {
        SceneObject& p = e.CreateObject(kSideNames[s], tags::Player);
        m.side[s].paddle = &p;
        auto& body = p.Add<Body>();
        body.SetType(BodyType::Kinematic);
        body.SetGravityScale(0);
        Bouncy(p.Add<BoxShape>()).SetSize(t::kPaddleSize);
        auto& sprite =
            p.Add<Sprite>(Figure::RoundRect, t::kPaddleSize, t::kPaddleColour, t::kOrderPaddle);
        // Both behaviours start disabled: the controller's set-up enables them.
        auto& person = p.Add<Person>();
        person.SetEnabled(false);
        person.rb = &body;
        person.gm = &gm;
        person.playercontrol = s + 1;
        person.speed = t::kPersonSpeed;
        person.keyspeed = rules::kKeySpeed;
        person.minx = person.maxx = 0;
        person.miny = -rules::kPaddleLimit;
        person.maxy = rules::kPaddleLimit;
        auto& computer = p.Add<Computer>();
        computer.SetEnabled(false);
        computer.ball = &ballObject;
        computer.gm = &gm;
        (s == 0 ? ball.player1 : ball.player2) = &body;
        (s == 0 ? gm.playermovement1 : gm.playermovement2) = &person;
        (s == 0 ? gm.playerai1 : gm.playerai2) = &computer;
        (s == 0 ? gm.paddle1sprite : gm.paddle2sprite) = &sprite;
        (s == 0 ? scaler.player1 : scaler.player2) = &p;
    }
}

// What keeps the ball and paddles in play through a resize, and the zones'
// wiring to the ball, the scaler and their flashes.
template <class Roles>
void WireArenaKeepers(MatchScene<Roles>& m, Arena& a, SceneObject& ballObject) {
    // After the fit, which places the paddles, and before the keeper, which may
    // put them at their places at once.
    auto& guard = a.object->Add<PaddleGuard>();
    guard.ball = &ballObject;
    for (int s = 0; s < 2; ++s) guard.paddle[s] = m.side[s].paddle;
    guard.paddlesize = t::kPaddleSize;
    guard.ballradius = t::kBallRadius;

    // After the fit on the same object: it sees each new layout in the frame it is made.
    auto& keeper = a.object->Add<ResizeKeeper>();
    keeper.scaler = a.scaler;
    keeper.ball = &ballObject;
    keeper.ballradius = t::kBallRadius;
    keeper.paddlereach = t::kPaddleSize.x / 2 + t::kBallRadius + t::kPaddleReachMargin;

    for (int s = 0; s < 2; ++s) {
        auto& z = *m.zone[s];
        z.bm = m.ball;
        z.missedbaranim = a.missedAnim[s];
        z.scaler = a.scaler;
        z.misssound = m.side[s].missSound;
    }
}

}  // namespace

template <class Roles>
MatchScene<Roles> BuildMatchScene(Engine& e) {
    MatchScene<Roles> m;
    Camera& cam = BuildView(e);
    // Before the arena: its offsets are chosen before the fit uses them.
    m.fit = &e.CreateObject("Physical Fit").Add<PhysicalFit>();
    Arena a = BuildArena(e, cam, *m.fit);
    BuildZones(e, m, *a.scaler);
    BuildBars(e, a);

    // The controller before the ball: see the header.
    auto& gm = e.CreateObject("GameManager").Add<typename Roles::Controller>();
    m.gm = &gm;
    if (SceneObject* gd = e.FindByTag(tags::GameData)) gm.gamedata = gd;
    gm.backgroudsprite = a.background;

    SceneObject& ballObject = BuildBall(e, m, *a.scaler);
    BuildPaddles(e, m, ballObject, *a.scaler);
    WireArenaKeepers(m, a, ballObject);
    return m;
}

namespace {

// Paints a two-person guide's half and its words in that side's paddle colour, once
// the controller's set-up has painted the paddle (the guide starts with that set-up):
// the words as near that colour as reads well on the arena, and fading out once
// that side's paddle has first moved.
class GuideTint : public Behaviour {
  public:
    Ref<Sprite> paddle;
    Ref<Sprite> half;
    Ref<Sprite> arena;  // the background the words are read on
    Ref<Label> name;
    Ref<Label> hint;

    void OnStart() override {
        const Colour c = paddle->colour();
        half->SetColour({c.r, c.g, c.b, t::kGuideHalfAlpha});
        const Colour behind = Over(half->colour(), arena->colour());
        words_ = ReadableOn({c.r, c.g, c.b, 1}, behind, t::kGuideContrast);
        name->SetColour(words_);
        hint->SetColour(words_);
        startY_ = paddle->transform().position().y;
    }
    void OnFrame() override {
        if (!name->object().shown()) return;
        if (!moved_ && paddle->transform().position().y == startY_) return;
        moved_ = true;
        alpha_ -= engine().time().frameTime() / t::kGuideFadeSeconds;
        if (alpha_ <= 0) {
            name->object().SetShown(false);
            hint->object().SetShown(false);
            return;
        }
        name->SetColour({words_.r, words_.g, words_.b, alpha_});
        hint->SetColour({words_.r, words_.g, words_.b, alpha_});
    }

  private:
    Colour words_{};
    float startY_ = 0;
    bool moved_ = false;
    float alpha_ = 1;
};

AnimClip FadeInClip() {
    return MakeClip(t::kResultFadeSeconds,
                    {{AnimProp::Alpha, {{0, 0}, {t::kResultFadeSeconds, 1}}}});
}

// The result in words, centred below the marks, on a band that keeps it readable
// over whatever the arena shows.
template <class Roles>
void BuildResult(Engine& e, MatchScene<Roles>& m) {
    auto& gm = *m.gm;
    SceneObject& band =
        MakeIcon(e, "Result Banner", {0.5f, 0.5f}, {0, -t::kResultBandDrop}, t::kResultBandSize,
                 Figure::RoundRect, t::kResultBandColour, false);
    band.Add<Animation>().SetEnterClip(FadeInClip());
    SceneObject& words = MakeLabel(e, "Result", {0.5f, 0.5f}, t::kResultWordsAt,
                                   t::kResultWordsSize, "", t::kResultFont, t::kLabelColour);
    words.SetParent(&band);
    words.Add<Animation>().SetEnterClip(MarkPopClip());
    SceneObject& score = MakeLabel(e, "Result Score", {0.5f, 0.5f}, t::kResultScoreAt,
                                   t::kResultScoreSize, "", t::kResultScoreFont, t::kLabelColour);
    score.SetParent(&band);
    score.Add<Animation>().SetEnterClip(FadeInClip());

    auto tell = [&](SceneObject& mark, Outcome o) {
        auto& r = mark.Add<typename Roles::Result>();
        r.gm = &gm;
        r.outcome = o;
        r.words = words.Get<Label>();
        r.score = score.Get<Label>();
        r.banner = &band;
    };
    tell(*gm.cross1, Outcome::LeftLost);
    tell(*gm.cross2, Outcome::RightLost);
    if constexpr (requires { gm.equals; }) tell(*gm.equals, Outcome::Draw);
}

// The marks of a lost match, one over each half.
template <class Roles>
void BuildLoseMarks(Engine& e, MatchScene<Roles>& m) {
    SceneObject* mark[2];
    for (int s = 0; s < 2; ++s) {
        mark[s] = &MakeIcon(e, std::string("Cross ") + std::to_string(s + 1),
                            {kHalfAnchor[s], 0.5f}, {0, t::kMarkRise}, {t::kMarkSize, t::kMarkSize},
                            figures::Cross, t::kLoseMarkColour, false);
        mark[s]->Add<Animation>().SetEnterClip(MarkPopClip());
    }
    m.gm->cross1 = mark[0];
    m.gm->cross2 = mark[1];
}

// One person's half of the guide: tinted in their paddle's colour, named and
// marked "DRAG HERE", with the up and down regions.
template <class Roles>
void BuildGuideHalf(Engine& e, MatchScene<Roles>& m, SceneObject& guide, int s) {
    SceneObject& half =
        MakeSprite(e, &guide, std::string(kSideNames[s]) + " Half",
                   {kSideSign[s] * t::kGuideHalfWidth / 2, 0, 0}, Figure::Rect,
                   {t::kGuideHalfWidth, t::kArenaHeight}, t::kGuideTextColour, t::kOrderGuideHalf);
    // Online this phone's person is YOU, and a drag anywhere moves their paddle;
    // the other half is their friend's, on the other phone.
    const bool online = e.net().active(), mine = online && e.net().localSide() == s;
    const char* who = online ? (mine ? "YOU" : kFriend) : (s == 0 ? "PLAYER 1" : "PLAYER 2");
    const char* how = online ? (mine ? "DRAG ANYWHERE" : "") : "DRAG HERE";
    SceneObject& name = MakeLabel(e, std::string(kSideNames[s]) + " Side", {kHalfAnchor[s], 0}, {},
                                  t::kGuideNameSize, who, t::kGuideFont, t::kGuideTextColour);
    name.SetParent(&guide);
    m.fit->wallitems.push_back({name.Get<UiRect>(), false, t::kGuideNameGap});
    SceneObject& hint =
        MakeLabel(e, std::string(kSideNames[s]) + " Drag Hint", {kHalfAnchor[s], 0}, {},
                  t::kGuideHintSize, how, t::kGuideHintFont, t::kGuideTextColour);
    hint.SetParent(&guide);
    m.fit->wallitems.push_back({hint.Get<UiRect>(), false, t::kGuideHintGap});
    auto& tint = half.Add<GuideTint>();
    tint.arena = m.gm->backgroudsprite;
    tint.paddle = m.side[s].paddle->template Get<Sprite>();
    tint.half = half.Get<Sprite>();
    tint.name = name.Get<Label>();
    tint.hint = hint.Get<Label>();

    Ref<typename Roles::Person> person = m.side[s].paddle->template Get<typename Roles::Person>();
    for (bool up : {true, false}) {
        std::string n = std::string(kSideNames[s]) + (up ? " Up" : " Down");
        SceneObject& area = MakeIcon(e, n, {kHalfAnchor[s], up ? 0.75f : 0.25f}, {},
                                     t::kGuideAreaSize, Figure::None, t::kGuideTextColour);
        area.SetParent(&guide);
        m.fit->halfareas.push_back(area.Get<UiRect>());
        auto& b = area.Add<Control>();
        if (up) {
            b.onDown = [person] { person->MoveUpButtonDown(); };
            b.onUp = [person] { person->MoveUpButtonUp(); };
        } else {
            b.onDown = [person] { person->MoveDownButtonDown(); };
            b.onUp = [person] { person->MoveDownButtonUp(); };
        }
    }
}

// Two-person play: each person's half, where a paddle follows its person's
// touch anywhere. The up and down regions stay for the handlers that record
// presses; they move nothing, so nothing is drawn for them.
template <class Roles>
void BuildTwoPersonGuide(Engine& e, MatchScene<Roles>& m) {
    SceneObject& guide = e.CreateObject("Two Player Controls", "", false);
    SceneObject& divider = MakeIcon(e, "Divider", {0.5f, 0.5f}, {}, t::kGuideDividerSize,
                                    Figure::Rect, t::kGuideLineColour);
    divider.SetParent(&guide);
    m.fit->wallspans.push_back(divider.Get<UiRect>());
    for (int s = 0; s < 2; ++s) BuildGuideHalf(e, m, guide, s);
    m.gm->playervsplayerbuttons = &guide;
    m.fit->halfareasize = t::kGuideAreaSize;
    m.fit->halfareamargin = t::kGuideAreaMargin;
}

// The hints that show each person how to move their paddle.
template <class Roles>
void BuildMoveHints(Engine& e, MatchScene<Roles>& m) {
    auto& hint = e.CreateObject("Move Hints").Add<MoveHint>();
    for (int s = 0; s < 2; ++s) {
        hint.paddle[s] = m.side[s].paddle;
        hint.person[s] = m.side[s].paddle->template Get<typename Roles::Person>();
        hint.label[s] =
            MakeLabel(e, std::string(kSideNames[s]) + " Move Hint", {kHalfAnchor[s], 0}, {},
                      t::kMoveHintSize, "", t::kMoveHintFont, t::kMoveHintColour, false)
                .Get<Label>();
        m.fit->wallitems.push_back({hint.label[s]->Get<UiRect>(), false, t::kMoveHintGap});
    }
    hint.ball = &m.ball->object();
    hint.ballradius = t::kBallRadius;
    hint.seconds = t::kMoveHintSeconds;
}

// A button of the pause card: a round rectangle with its word.
Control& MakeChoice(Engine& e, SceneObject& panel, const std::string& name, const char* word,
                    float x) {
    SceneObject& o = MakeIcon(e, name, {0.5f, 0.5f}, {x, t::kPauseChoiceY}, t::kPauseChoiceSize,
                              Figure::RoundRect, t::kPauseChoiceColour);
    o.SetParent(&panel);
    SceneObject& w = MakeLabel(e, name + " Label", {0.5f, 0.5f}, {}, t::kPauseChoiceSize, word,
                               t::kPauseChoiceFont, t::kLabelColour);
    w.SetParent(&o);
    return o.Add<Control>();
}

// The pause button, and the card it opens over the held match.
template <class Roles>
void BuildPause(Engine& e, MatchScene<Roles>& m) {
    SceneObject& button = MakeIcon(e, "PauseButton", {0.5f, 0}, {}, t::kPauseButtonSize,
                                   Figure::RoundRect, t::kPillColour);
    m.fit->wallitems.push_back({button.Get<UiRect>(), false, t::kPauseButtonGap});
    for (float side : {-1.0f, 1.0f})
        MakeIcon(e, side < 0 ? "Pause Bar Left" : "Pause Bar Right", {0.5f, 0.5f},
                 {side * t::kPauseBarApart / 2, 0}, t::kPauseBarSize, Figure::Rect,
                 t::kPauseBarColour)
            .SetParent(&button);
    auto& press = button.Add<Control>();
    press.navigable = false;

    // The shade takes every tap that misses the card's buttons.
    SceneObject& card = MakeIcon(e, "Pause Card", {0.5f, 0.5f}, {}, {t::kIrisSize, t::kIrisSize},
                                 Figure::Rect, t::kPauseShadeColour, false);
    card.Add<Control>().navigable = false;
    SceneObject& panel = MakeIcon(e, "Pause Panel", {0.5f, 0.5f}, {}, t::kPausePanelSize,
                                  Figure::RoundRect, t::kPausePanelColour);
    panel.SetParent(&card);
    MakeLabel(e, "Paused", {0.5f, 0.5f}, t::kPauseTitleAt, t::kPauseTitleSize, "PAUSED",
              t::kPauseTitleFont, t::kLabelColour)
        .SetParent(&panel);
    Control& resume = MakeChoice(e, panel, "ResumeButton", "RESUME", -t::kPauseChoiceApart / 2);
    Control& menu = MakeChoice(e, panel, "PauseMenuButton", "MENU", t::kPauseChoiceApart / 2);
    auto& nav = card.Add<ControlNavigation>();
    nav.first = &resume;
    nav.focusColour = t::kPauseFocusColour;

    SceneObject& count = MakeLabel(e, "Resume Count", {0.5f, 0.5f}, {}, t::kPauseCountSize, "",
                                   t::kPauseCountFont, t::kLabelColour, false);

    auto& pause = e.CreateObject("Pause").template Add<PauseCard<typename Roles::Controller>>();
    pause.SetRunsWhileHeld(true);
    pause.gm = m.gm;
    pause.button = &button;
    pause.card = &card;
    pause.count = count.Get<Label>();
    pause.countstep = t::kPauseCountSeconds;
    Ref<PauseCard<typename Roles::Controller>> p = &pause;
    // At once, in the input stage: nothing moves in the frame of the press.
    press.onDown = [p] { p->Pause(); };
    resume.onPress = [p] { p->Resume(); };
    menu.onPress = [p] { p->Leave(); };
}

}  // namespace

template <class Roles>
void FinishMatchScene(Engine& e, MatchScene<Roles>& m) {
    BuildLoseMarks(e, m);
    BuildTwoPersonGuide(e, m);
    BuildMoveHints(e, m);
    BuildResult(e, m);
    // Online both phones play in step: one cannot stop while the other plays on.
    if (!e.net().active()) BuildPause(e, m);

    // Drawn last, over everything; it closes on the way out of a paused match too.
    SceneObject& iris = MakeIcon(e, "Close Iris", {0.5f, 0.5f}, {}, {t::kIrisSize, t::kIrisSize},
                                 figures::Iris, t::kIrisColour, false);
    iris.Add<Animation>().SetEnterClip(IrisCloseClip());
    iris.Get<Animation>()->SetRunsWhileHeld(true);
    m.gm->closeirisgameobject = &iris;
    m.fit->Fit();  // with every label by the walls now known
}

template MatchScene<TimerRoles> BuildMatchScene<TimerRoles>(Engine&);
template MatchScene<KnockoutRoles> BuildMatchScene<KnockoutRoles>(Engine&);
template void FinishMatchScene<TimerRoles>(Engine&, MatchScene<TimerRoles>&);
template void FinishMatchScene<KnockoutRoles>(Engine&, MatchScene<KnockoutRoles>&);

}  // namespace rally
