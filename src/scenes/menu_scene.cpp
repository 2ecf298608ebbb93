// The menu: a column per side (person or computer, paddle colour) anchored to its screen
// edge, and a centre column (mode, start, arena colour, vibration, quit). On the first
// visit of a run an intro card covers it; its PLAY stays live on top of the card.
#include <array>
#include <functional>
#include <string>

#include "common/game_data.h"
#include "common/rules.h"
#include "engine/audio.h"
#include "frontend/last_result.h"
#include "frontend/menu.h"
#include "frontend/menu_layout.h"
#include "scenes/figures.h"
#include "scenes/front_look.h"
#include "scenes/match_tuning.h"
#include "scenes/online_menu.h"
#include "scenes/scenes.h"

namespace rally {

using namespace front;

namespace {

using Handler = void (Menu::*)();

// Column centres sit this far in from their screen edge (reference pixels).
constexpr float kSideInset = 200;

Control& OnClick(SceneObject& o, std::function<void()> f) {
    Control& b = o.Add<Control>();
    b.onPress = std::move(f);
    b.click = &o.Add<SoundSource>("click");
    return b;
}

Control& Bind(SceneObject& o, Menu& m, Handler h) {
    Menu* mp = &m;
    return OnClick(o, [mp, h] { (mp->*h)(); });
}

// A pill-shaped control with a centred label.
SceneObject& Pill(Engine& e, const std::string& name, SceneObject& parent, Vec2 offset, Vec2 size,
                  Colour fill, const std::string& text, float fontSize, Colour ink) {
    SceneObject& o = UiObject(e, name, &parent, {0.5f, 0.5f}, offset, size);
    o.Add<Image>(Figure::RoundRect, fill);
    AddLabel(e, name + "Label", &o, {0, 0}, text, fontSize, ink, true);
    return o;
}

struct SwatchSpec {
    float size, ring, glow;
    Colour glowColour;
};

struct SwatchParts {
    Image* swatch;
    Image* ring;
    Animation* selector;
};

// Glow behind (the selector: grows in when chosen, gone otherwise), swatch, ring on top.
// Glow and ring hang under the swatch, so its press area takes them in.
SwatchParts Swatch(Engine& e, Menu& m, SceneObject& parent, const std::string& name, Vec2 offset,
                   Colour colour, const SwatchSpec& spec, Handler h) {
    SceneObject& glow =
        UiObject(e, name + "Glow", nullptr, {0.5f, 0.5f}, {0, 0}, {spec.glow, spec.glow});
    glow.Add<Image>(Figure::Circle, spec.glowColour);
    Animation& selector = glow.Add<Animation>();
    selector.SetEnterClip(Clip(0, {Track(AnimProp::Alpha, {{0, 0}})}));
    selector.AddFlagClips("pressed",
                          Clip(0.3f, {Track(AnimProp::Scale, {{0, 0.5f}, {0.2f, 1.1f}, {0.3f, 1}}),
                                      Track(AnimProp::Alpha, {{0, 0}, {0.15f, 1}})}),
                          Clip(0.1f, {Track(AnimProp::Alpha, {{0, 0}})}));

    SceneObject& sw = UiObject(e, name, &parent, {0.5f, 0.5f}, offset, {spec.size, spec.size});
    Image& swatch = sw.Add<Image>(Figure::Circle, colour);
    Bind(sw, m, h);
    glow.SetParent(&sw);  // made first: drawn behind

    SceneObject& ring =
        UiObject(e, name + "Ring", &sw, {0.5f, 0.5f}, {0, 0}, {spec.ring, spec.ring});
    Image& ringImage = ring.Add<Image>(Figure::Ring, WhiteAt(0.4f));
    return {&swatch, &ringImage, &selector};
}

// What differs between the two side columns.
struct SideSpec {
    const char* prefix;  // object names: "Left..." or "Right..."
    const char* header;
    const char* timerRule;  // what this side plays for in a timer match
    Ref<Image> Menu::*person;
    Ref<Image> Menu::*computer;
    Handler personPressed, computerPressed;
    std::vector<Ref<Image>> Menu::*swatches;
    std::vector<Ref<Image>> Menu::*rings;
    Ref<Image> Menu::*preview;
    std::array<Ref<Animation> Menu::*, 4> selectors;
    std::array<Handler, 4> pick;
    Ref<SceneObject> Menu::*timerBadge;
    Ref<SceneObject> Menu::*knockoutBadge;
};

const SideSpec kLeftSide{
    "Left",
    "PLAYER 1",
    "SCORES WHEN PLAYER 2 MISSES",
    &Menu::leftplayer,
    &Menu::leftcpu,
    &Menu::leftplayerpressed,
    &Menu::leftcpupressed,
    &Menu::paddlecolorpalatte1,
    &Menu::paddlerings1,
    &Menu::paddle1,
    {&Menu::paddlecolorselectoranim, &Menu::paddlecolorselectoranim2,
     &Menu::paddlecolorselectoranim3, &Menu::paddlecolorselectoranim4},
    {&Menu::leftgreen, &Menu::leftblue, &Menu::leftpink, &Menu::leftred},
    &Menu::lefttimerbutton,
    &Menu::leftknockoutbutton,
};

const SideSpec kRightSide{
    "Right",
    "PLAYER 2",
    "SCORES WHEN PLAYER 1 MISSES",
    &Menu::rightplayer,
    &Menu::rightcpu,
    &Menu::rightplayerpressed,
    &Menu::rightcpupressed,
    &Menu::paddlecolorpalatte2,
    &Menu::paddlerings2,
    &Menu::paddle2,
    {&Menu::paddlecolorselectoranim5, &Menu::paddlecolorselectoranim6,
     &Menu::paddlecolorselectoranim7, &Menu::paddlecolorselectoranim8},
    {&Menu::rightgreen, &Menu::rightblue, &Menu::rightpink, &Menu::rightred},
    &Menu::righttimerbutton,
    &Menu::rightknockoutbutton,
};

void BuildSide(Engine& e, Menu& m, SceneObject& column, const SideSpec& s) {
    const std::string p = s.prefix;
    AddLabel(e, p + "Header", &column, {0, 262}, s.header, 30, kInk, true);

    // Person / computer: the chosen one is drawn opaque white, the other dimmed.
    SceneObject& person = Pill(e, p + "PlayerToggle", column, {-75, 190}, {140, 54}, WhiteAt(0.4f),
                               "PLAYER", 24, kDarkInk);
    m.*s.person = person.Get<Image>();
    Bind(person, m, s.personPressed);
    SceneObject& cpu =
        Pill(e, p + "CpuToggle", column, {75, 190}, {140, 54}, WhiteAt(0.4f), "CPU", 24, kDarkInk);
    m.*s.computer = cpu.Get<Image>();
    Bind(cpu, m, s.computerPressed);

    SceneObject& preview =
        UiObject(e, p + "PaddlePreview", &column, {0.5f, 0.5f}, {0, 55}, {24, 140});
    m.*s.preview = &preview.Add<Image>(Figure::RoundRect, kMuted);

    // What the side plays for in each mode: a point for each miss of the other side,
    // or lives that its own misses cost.
    SceneObject& points =
        UiObject(e, p + "TimerBadge", &column, {0.5f, 0.5f}, {0, -50}, {340, 30}, false);
    points.Add<Label>(s.timerRule, 18, kMuted).SetBold(true);
    m.*s.timerBadge = &points;
    SceneObject& lives =
        UiObject(e, p + "KnockoutBadge", &column, {0.5f, 0.5f}, {0, -40}, {170, 30}, false);
    for (int i = 0; i < rules::kLives; ++i)
        UiObject(e, p + "Life" + std::to_string(i + 1), &lives, {0.5f, 0.5f},
                 {-60.0f + 30.0f * static_cast<float>(i), 0}, {22, 22})
            .Add<Image>(figures::Heart, kLife);
    AddLabel(e, p + "KnockoutRule", &lives, {0, -28},
             std::to_string(rules::kLives) + " LIVES - A MISS COSTS ONE", 16, kMuted, true);
    m.*s.knockoutBadge = &lives;

    AddLabel(e, p + "ColourCaption", &column, {0, -110}, "PADDLE COLOUR", 18, kMuted, true);
    for (int i = 0; i < 4; ++i) {
        SwatchParts parts =
            Swatch(e, m, column, p + kPaddleColourNames[i],
                   {-126.0f + 84.0f * static_cast<float>(i), -180}, kPaddleColours[i],
                   {44, 70, 75, WithAlpha(kPaddleColours[i], 0.35f)}, s.pick[i]);
        (m.*s.swatches).push_back(parts.swatch);
        (m.*s.rings).push_back(parts.ring);
        m.*s.selectors[i] = parts.selector;
    }
}

void ShowMode(Menu& m, bool timer) {
    for (Ref<SceneObject>* o : {&m.GameModeTimerImage, &m.GameModeTimerText, &m.GameModeTimerButton,
                                &m.lefttimerbutton, &m.righttimerbutton})
        (*o)->SetShown(timer);
    for (Ref<SceneObject>* o :
         {&m.GameModeKnockoutImage, &m.GameModeknockoutText, &m.GameModeKnockoutButton,
          &m.leftknockoutbutton, &m.rightknockoutbutton})
        (*o)->SetShown(!timer);
}

struct ModeSpec {
    const char* prefix;
    const char* title;
    std::string caption;
    float x;
    Handler pressed;
    bool timer;
    Ref<SceneObject> Menu::*image;
    Ref<SceneObject> Menu::*text;
    Ref<SceneObject> Menu::*info;
};

const std::array<ModeSpec, 2> kModes{{
    {"Timer", "TIMER",
     std::to_string(static_cast<int>(tuning::kMatchSeconds)) + " SECONDS - MOST POINTS WINS", -102,
     &Menu::GameModeTimerPressed, true, &Menu::GameModeTimerImage, &Menu::GameModeTimerText,
     &Menu::GameModeTimerButton},
    {"Knockout", "KNOCKOUT", std::to_string(rules::kLives) + " LIVES EACH - LAST ONE STANDING WINS",
     102, &Menu::GameModeKnockoutPressed, false, &Menu::GameModeKnockoutImage,
     &Menu::GameModeknockoutText, &Menu::GameModeKnockoutButton},
}};

// A segmented mode control: the dim segment takes the press; the chosen look lies over it.
void BuildModes(Engine& e, Menu& m, SceneObject& centre) {
    for (const ModeSpec& s : kModes) {
        const std::string p = s.prefix;
        SceneObject& segment =
            Pill(e, p + "ModeButton", centre, {s.x, 182}, {196, 56}, kPanel, s.title, 24, kMuted);
        Menu* mp = &m;
        OnClick(segment, [mp, s] {
            (mp->*s.pressed)();
            ShowMode(*mp, s.timer);
        });
        SceneObject& highlight =
            UiObject(e, p + "ModeHighlight", &centre, {0.5f, 0.5f}, {s.x, 182}, {196, 56}, false);
        highlight.Add<Image>(Figure::RoundRect, kAccent);
        m.*s.image = &highlight;
        Label& chosen =
            AddLabel(e, p + "ModeLabel", &centre, {s.x, 182}, s.title, 24, kDarkInk, true);
        chosen.object().SetShown(false);
        m.*s.text = &chosen.object();
        Label& info = AddLabel(e, p + "ModeCaption", &centre, {0, 128}, s.caption, 16, kMuted);
        info.object().SetShown(false);
        m.*s.info = &info.object();
    }
}

void BuildArenaPicker(Engine& e, Menu& m, SceneObject& centre) {
    AddLabel(e, "ArenaCaption", &centre, {0, -82}, "ARENA COLOUR", 18, kMuted, true);
    const std::array<Handler, 7> pick{&Menu::Background1, &Menu::Background2, &Menu::Background3,
                                      &Menu::Background4, &Menu::Background5, &Menu::Background6,
                                      &Menu::Background7};
    const std::array<Ref<Animation> Menu::*, 7> selectors{
        &Menu::backgroundcolorselectoranim,  &Menu::backgroundcolorselectoranim2,
        &Menu::backgroundcolorselectoranim3, &Menu::backgroundcolorselectoranim4,
        &Menu::backgroundcolorselectoranim5, &Menu::backgroundcolorselectoranim6,
        &Menu::backgroundcolorselectoranim7};
    for (int i = 0; i < 7; ++i) {
        SwatchParts parts = Swatch(e, m, centre, "Background" + std::to_string(i + 1),
                                   {-198.0f + 66.0f * static_cast<float>(i), -138},
                                   kArenaColours[i], {36, 56, 59, WhiteAt(0.22f)}, pick[i]);
        m.backgroundcolorpalatte.push_back(parts.swatch);
        m.backgroundrings.push_back(parts.ring);
        m.*selectors[i] = parts.selector;
    }
}

void BuildSettings(Engine& e, Menu& m, SceneObject& centre) {
    SceneObject& sw = UiObject(e, "VibrationSwitch", &centre, {0.5f, 0.5f}, {0, -230}, {270, 52});
    sw.Add<Image>(Figure::RoundRect, kPanel);
    Bind(sw, m, &Menu::VibrateChange);
    // Off until set-up says otherwise: a stored value set-up does not know means silence.
    Label& on = AddLabel(e, "VibrationOn", &sw, {0, 0}, "VIBRATION: ON", 22, kInk, true);
    on.object().SetShown(false);
    m.von = &on.object();
    m.voff = &AddLabel(e, "VibrationOff", &sw, {0, 0}, "VIBRATION: OFF", 22, kMuted, true).object();

    Bind(Pill(e, "QuitButton", centre, {0, -300}, {150, 46}, kPanel, "QUIT", 22, kMuted), m,
         &Menu::Exit);
}

// The first visit's title card: an iris over the menu, three bouncing balls and the logo.
void BuildIntro(Engine& e, Menu& m) {
    SceneObject& card = UiObject(e, "IntroLogo", nullptr, {0.5f, 0.5f}, {0, 0}, {1280, 720}, false);
    m.intrologo = &card;

    SceneObject& iris = UiObject(e, "IntroIris", &card, {0.5f, 0.5f}, {0, 0}, {1280, 720});
    iris.Add<Image>(figures::Iris, kCover);
    Animation& irisAnim = iris.Add<Animation>();
    irisAnim.SetEnterClip(Clip(0, {Track(AnimProp::Reveal, {{0, 0}})}));
    irisAnim.AddTriggerClip("pressed", Clip(0.7f, {Track(AnimProp::Reveal, {{0, 0}, {0.7f, 1}})},
                                            /*hideAtEnd=*/true));
    m.irisanim = &irisAnim;

    const std::array<Ref<Animation>*, 3> circles{&m.circleanim1, &m.circleanim2, &m.circleanim3};
    for (int i = 0; i < 3; ++i) {
        const float f = static_cast<float>(i);
        SceneObject& ball = UiObject(e, "IntroCircle" + std::to_string(i + 1), &card, {0.5f, 0.5f},
                                     {-70 + 70 * f, 268}, {34, 34});
        ball.Add<Image>(Figure::Circle, kPaddleColours[static_cast<size_t>(i)]);
        Animation& a = ball.Add<Animation>();
        const float phase = 0.15f * f;
        a.SetIdleClip(
            Clip(0.9f,
                 {Track(AnimProp::OffsetY,
                        {{0, 0}, {phase, 0}, {phase + 0.3f, 22}, {phase + 0.6f, 0}, {0.9f, 0}})},
                 false, /*loop=*/true));
        a.AddTriggerClip("fade", Clip(0.3f + 0.1f * f,
                                      {Track(AnimProp::Alpha, {{0, 1}, {0.3f + 0.1f * f, 0}}),
                                       Track(AnimProp::Scale, {{0, 1}, {0.3f + 0.1f * f, 1.8f}})},
                                      /*hideAtEnd=*/true));
        *circles[static_cast<size_t>(i)] = &a;
    }

    Label& title = AddLabel(e, "IntroTitle", &card, {0, 165}, "RALLY", 120, kInk, true);
    Animation& logo = title.object().Add<Animation>();
    logo.SetEnterClip(Clip(0.5f, {Track(AnimProp::Alpha, {{0, 0}, {0.4f, 1}}),
                                  Track(AnimProp::Scale, {{0, 0.8f}, {0.5f, 1}})}));
    logo.AddTriggerClip("pressed",
                        Clip(0.55f,
                             {Track(AnimProp::Scale, {{0, 1}, {0.15f, 1.12f}, {0.55f, 0.9f}}),
                              Track(AnimProp::Alpha, {{0, 1}, {0.15f, 1}, {0.55f, 0}})},
                             /*hideAtEnd=*/true));
    m.logoanim = &logo;

    // A tap anywhere but PLAY opens the menu; the button then gets out of the way.
    SceneObject& tap =
        UiObject(e, "IntroButton", nullptr, {0.5f, 0.5f}, {0, 0}, {4000, 4000}, false);
    Menu* mp = &m;
    SceneObject* tapObject = &tap;
    Control& tapButton = OnClick(tap, [mp, tapObject] {
        mp->IntroButton();
        tapObject->SetShown(false);
    });
    m.introbutton = &tap;
    Label& prompt =
        AddLabel(e, "IntroPrompt", &tap, {0, -110}, "TAP ANYWHERE FOR OPTIONS", 20, kMuted);
    // Keys and pads reach it through its prompt, under PLAY.
    tapButton.focusFrame = &prompt.object();
    prompt.object().Add<Animation>().SetIdleClip(
        Clip(1.6f, {Track(AnimProp::Alpha, {{0, 1}, {0.8f, 0.35f}, {1.6f, 1}})}, false, true));
}

// One start control for both modes: the shared choice decides which match opens.
Control& BuildStartButton(Engine& e, Menu& m, SceneObject& centre) {
    SceneObject& start =
        Pill(e, "StartButton", centre, {0, 28}, {300, 92}, kAccent, "PLAY", 46, kDarkInk);
    start.Add<Animation>().SetIdleClip(
        Clip(1.6f, {Track(AnimProp::Scale, {{0, 1}, {0.8f, 1.04f}, {1.6f, 1}})}, false, true));
    Menu* mp = &m;
    return OnClick(start, [mp] {
        SceneObject* shared = mp->engine().FindByTag(tags::GameData);
        if (shared->Get<GameData>()->gamemodetimer)
            mp->lv1();
        else
            mp->lv2();
    });
}

// The last decided match of the run, under PLAY; hidden until there is one.
void BuildLastResult(Engine& e, SceneObject& centre) {
    // Wide enough for the longest line, "LAST MATCH: PLAYER 2 WINS, LIVES LEFT 0 - 3".
    Label& line = AddLabel(e, "LastResultLabel", &centre, {0, -44}, "", 16, kInk, true);
    line.object().Get<UiRect>()->SetSize({490, 22});
    line.object().SetShown(false);
    e.CreateObject("LastResult").Add<LastResult>().label = &line;
}

void BuildClosingIris(Engine& e, Menu& m) {
    SceneObject& iris =
        UiObject(e, "ClosingIris", nullptr, {0.5f, 0.5f}, {0, 0}, {1280, 720}, false);
    iris.Add<Image>(figures::Iris, kCover);
    iris.Add<Animation>().SetEnterClip(
        Clip(0.45f, {Track(AnimProp::Reveal, {{0, 1}, {0.45f, 0}})}));
    m.irisanimatiogameobject = &iris;
}

// Where everything goes on the compact canvas (640 x 360 reference pixels,
// about a point each on a phone held sideways): the columns close to the
// edges, each control at least 44 across, the arena swatches in two rows,
// vibration and quit side by side at the bottom.
void PlanCompactLayout(Engine& e, MenuLayout& layout) {
    auto at = [&](const std::string& name, Vec2 offset, Vec2 size) {
        layout.Add(*e.FindByName(name), offset, size);
    };
    auto text = [&](const std::string& name, Vec2 offset, float font) {
        layout.AddText(*e.FindByName(name), offset, font);
    };
    constexpr float kSwatch = 24, kRing = 44, kGlow = 40, kSwatchStep = 46, kSwatchRow = -56;
    auto swatch = [&](const std::string& name, Vec2 offset) {
        at(name, offset, {kSwatch, kSwatch});
        at(name + "Ring", {}, {kRing, kRing});
        at(name + "Glow", {}, {kGlow, kGlow});
    };

    at("LeftColumn", {100, 0}, {190, 360});
    at("RightColumn", {-100, 0}, {190, 360});
    at("CentreColumn", {}, {260, 360});
    for (const std::string p : {"Left", "Right"}) {
        // The long rule lines lean towards the screen's middle, clear of its edge.
        const float inward = p == "Left" ? 14.0f : -14.0f;
        text(p + "Header", {0, 150}, 16);
        at(p + "PlayerToggle", {-46, 98}, {88, 44});
        text(p + "PlayerToggleLabel", {}, 15);
        at(p + "CpuToggle", {46, 98}, {88, 44});
        text(p + "CpuToggleLabel", {}, 15);
        at(p + "PaddlePreview", {0, 53}, {12, 38});
        text(p + "TimerBadge", {inward, 16}, 12);
        at(p + "KnockoutBadge", {0, 0}, {110, 18});
        for (int i = 0; i < 5; ++i)
            at(p + "Life" + std::to_string(i + 1), {-36.0f + 18.0f * static_cast<float>(i), 0},
               {15, 15});
        text(p + "KnockoutRule", {inward, 16}, 12);
        text(p + "ColourCaption", {0, -22}, 12);
        for (int i = 0; i < 4; ++i)
            swatch(p + kPaddleColourNames[i],
                   {-1.5f * kSwatchStep + kSwatchStep * static_cast<float>(i), kSwatchRow});
    }

    text("MenuTitle", {0, 160}, 28);
    text("LastResultLabel", {0, 129}, 12);
    for (const ModeSpec& mode : kModes) {
        const std::string p = mode.prefix;
        const Vec2 place{mode.x < 0 ? -64.0f : 64.0f, 98};
        at(p + "ModeButton", place, {124, 44});
        text(p + "ModeButtonLabel", {}, 17);
        at(p + "ModeHighlight", place, {124, 44});
        text(p + "ModeLabel", place, 17);
        text(p + "ModeCaption", {0, 64}, 12);
    }
    at("StartButton", {0, 26}, {172, 48});
    text("StartButtonLabel", {}, 28);
    text("ArenaCaption", {0, -22}, 12);
    for (int i = 0; i < 7; ++i) {
        const bool top = i < 4;
        const float column = top ? static_cast<float>(i) - 1.5f : static_cast<float>(i - 4) - 1;
        swatch("Background" + std::to_string(i + 1),
               {column * kSwatchStep, top ? kSwatchRow : kSwatchRow - kSwatchStep});
    }
    at("VibrationSwitch", {-53, -157.5f}, {150, 44});
    text("VibrationOn", {}, 14);
    text("VibrationOff", {}, 14);
    at("QuitButton", {79, -157.5f}, {96, 44});
    text("QuitButtonLabel", {}, 14);

    at("IntroLogo", {}, {640, 360});
    at("IntroIris", {}, {640, 360});
    for (int i = 0; i < 3; ++i)
        at("IntroCircle" + std::to_string(i + 1), {-36.0f + 36.0f * static_cast<float>(i), 150},
           {20, 20});
    text("IntroTitle", {0, 96}, 64);
    text("IntroPrompt", {0, -70}, 14);
    at("ClosingIris", {}, {640, 360});
    layout.Apply();
}

}  // namespace

void BuildMenuScene(Engine& e) {
    // The shared data comes first, so a later visit's copy has removed itself and the
    // first visit's defaults are in place before the menu's set-up reads them.
    SceneObject& shared = e.CreateObject("GameData", tags::GameData);
    shared.Add<GameData>();
    shared.Add<SoundSource>("transition");

    Sprite& backdrop = CameraAndBackdrop(e, "MenuBackground", kArenaColours[0]);
    Menu& m = e.CreateObject("Menu").Add<Menu>();
    m.gd = &shared;
    m.background = &backdrop;

    SceneObject& left =
        UiObject(e, "LeftColumn", nullptr, {0, 0.5f}, {kSideInset, 0}, {360, kCanvasHeight});
    SceneObject& right =
        UiObject(e, "RightColumn", nullptr, {1, 0.5f}, {-kSideInset, 0}, {360, kCanvasHeight});
    SceneObject& centre =
        UiObject(e, "CentreColumn", nullptr, {0.5f, 0.5f}, {0, 0}, {500, kCanvasHeight});

    BuildSide(e, m, left, kLeftSide);
    BuildSide(e, m, right, kRightSide);
    AddLabel(e, "MenuTitle", &centre, {0, 282}, "RALLY", 64, kInk, true);
    BuildModes(e, m, centre);
    BuildArenaPicker(e, m, centre);
    BuildSettings(e, m, centre);
    BuildIntro(e, m);
    Control& start = BuildStartButton(e, m, centre);
    BuildLastResult(e, centre);
    BuildOnlineEntry(e, shared);
    BuildClosingIris(e, m);

    // Keys and pads move between the controls, starting on PLAY.
    ControlNavigation& nav = e.CreateObject("Navigation").Add<ControlNavigation>();
    nav.first = &start;
    nav.focusColour = kInk;
    PlanCompactLayout(e, e.CreateObject("MenuLayout").Add<MenuLayout>());
}

}  // namespace rally
