// The menu: a column per side (person or computer, paddle colour) anchored to its screen
// edge, a centre column (mode, start, arena colour), and under the side columns the
// design's vibration and quit (left) and what we added (right): OPTIONS, a card with the
// computer's skill, the match lengths, sound and the records, and ONLINE where the page
// can play online. On the first visit of a run an intro card covers it; its PLAY stays
// live on top of the card.
#include <array>
#include <cctype>
#include <functional>
#include <string>
#include <vector>

#include "common/game_data.h"
#include "common/rules.h"
#include "engine/audio.h"
#include "frontend/last_result.h"
#include "frontend/menu.h"
#include "frontend/menu_layout.h"
#include "frontend/online_entry.h"
#include "frontend/prompt_words.h"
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
constexpr int kMostLives = 7;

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
SceneObject& Pill(Engine& e, const std::string& name, SceneObject* parent, Vec2 offset, Vec2 size,
                  Colour fill, const std::string& text, float fontSize, Colour ink) {
    SceneObject& o = UiObject(e, name, parent, {0.5f, 0.5f}, offset, size);
    o.Add<Image>(Figure::RoundRect, fill);
    AddLabel(e, name + "Label", &o, {0, 0}, text, fontSize, ink, true);
    return o;
}

struct SwatchSpec {
    float size = 0, ring = 0, glow = 0;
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
    Ref<SceneObject> Menu::*heartRow;
    std::vector<Ref<SceneObject>> Menu::*hearts;
    Ref<Label> Menu::*livesRule;
};

const SideSpec kLeftSide{
    "Left",
    "PLAYER 1",
    "SCORES WHEN P2 MISSES",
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
    &Menu::leftheartrow,
    &Menu::lefthearts,
    &Menu::leftlivesrule,
};

const SideSpec kRightSide{
    "Right",
    "PLAYER 2",
    "SCORES WHEN P1 MISSES",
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
    &Menu::rightheartrow,
    &Menu::righthearts,
    &Menu::rightlivesrule,
};

void BuildSide(Engine& e, Menu& m, SceneObject& column, const SideSpec& s) {
    const std::string p = s.prefix;
    AddLabel(e, p + "Header", &column, {0, 262}, s.header, 30, kInk, true);

    // Person / computer: the chosen one is drawn opaque white, the other dimmed.
    SceneObject& person = Pill(e, p + "PlayerToggle", &column, {-75, 190}, {140, 54}, WhiteAt(0.4f),
                               "PLAYER", 24, kDarkInk);
    m.*s.person = person.Get<Image>();
    Bind(person, m, s.personPressed);
    SceneObject& cpu =
        Pill(e, p + "CpuToggle", &column, {75, 190}, {140, 54}, WhiteAt(0.4f), "CPU", 24, kDarkInk);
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
        UiObject(e, p + "KnockoutBadge", &column, {0.5f, 0.5f}, {0, -40}, {230, 30}, false);
    // As many hearts as the longest match has lives; the menu shows the chosen count.
    SceneObject& row = UiObject(e, p + "Lives", &lives, {0.5f, 0.5f}, {}, {230, 30});
    m.*s.heartRow = &row;
    for (int i = 0; i < kMostLives; ++i) {
        SceneObject& heart = UiObject(e, p + "Life" + std::to_string(i + 1), &row, {0.5f, 0.5f},
                                      {-90.0f + 30.0f * static_cast<float>(i), 0}, {22, 22});
        heart.Add<Image>(figures::Heart, kLife);
        (m.*s.hearts).push_back(&heart);
    }
    m.*s.livesRule =
        &AddLabel(e, p + "KnockoutRule", &lives, {0, -28}, "A MISS COSTS A LIFE", 16, kMuted, true);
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

// The wide layout's rows in the centre column, top to bottom.
// A caption keeps the focus ring's 10 reference pixels from every control.
constexpr float kTitleRow = 290, kModeRow = 200, kStartRow = 50, kLastResultRow = -20,
                kArenaCaptionRow = -110, kArenaSwatchRow = -170;
// The two rows under each side column: the design's vibration and quit on the
// left, our options and online play on the right.
constexpr float kSystemRow = -254, kSystemRow2 = -320;
constexpr Vec2 kSystemButton{260, 56};

struct Choice {
    const char* name;
    const char* text;
    Handler pressed;
};
using ChoiceRow = std::array<Choice, 3>;
const ChoiceRow kTimerLengths{{{"Timer30", "30 S", &Menu::Timer30},
                               {"Timer60", "60 S", &Menu::Timer60},
                               {"Timer120", "120 S", &Menu::Timer120}}};
const ChoiceRow kKnockoutLengths{{{"Lives3", "3 LIVES", &Menu::Lives3},
                                  {"Lives5", "5 LIVES", &Menu::Lives5},
                                  {"Lives7", "7 LIVES", &Menu::Lives7}}};
const ChoiceRow kDifficulties{{{"Easy", "EASY", &Menu::Easy},
                               {"Normal", "NORMAL", &Menu::Normal},
                               {"Hard", "HARD", &Menu::Hard}}};
constexpr float kChoiceStep = 136;

// Three choices side by side under one group object, drawn like the side toggles:
// the chosen one opaque white, the others dimmed.
void BuildChoiceRow(Engine& e, Menu& m, SceneObject* parent, const std::string& group,
                    Ref<SceneObject> Menu::*groupField, std::vector<Ref<Image>> Menu::*buttons,
                    const ChoiceRow& row, float y, bool shown = true) {
    SceneObject& g = UiObject(e, group, parent, {0.5f, 0.5f}, {0, y}, {420, 50}, shown);
    if (groupField) m.*groupField = &g;
    for (int i = 0; i < 3; ++i) {
        const Choice& c = row[static_cast<size_t>(i)];
        SceneObject& b = Pill(e, std::string(c.name) + "Button", &g,
                              {kChoiceStep * static_cast<float>(i - 1), 0}, {128, 48},
                              WhiteAt(0.4f), c.text, 20, kDarkInk);
        (m.*buttons).push_back(b.Get<Image>());
        Bind(b, m, c.pressed);
    }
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
     std::to_string(static_cast<int>(tuning::kMatchSeconds)) + " S OF PLAY - MOST POINTS WINS",
     -102, &Menu::GameModeTimerPressed, true, &Menu::GameModeTimerImage, &Menu::GameModeTimerText,
     &Menu::GameModeTimerButton},
    {"Knockout", "KNOCKOUT", std::to_string(rules::kLives) + " LIVES EACH - LAST ONE STANDING WINS",
     102, &Menu::GameModeKnockoutPressed, false, &Menu::GameModeKnockoutImage,
     &Menu::GameModeknockoutText, &Menu::GameModeKnockoutButton},
}};

// A segmented mode control: the dim segment takes the press; the chosen look lies over it.
void BuildModes(Engine& e, Menu& m, SceneObject& centre) {
    for (const ModeSpec& s : kModes) {
        const std::string p = s.prefix;
        SceneObject& segment = Pill(e, p + "ModeButton", &centre, {s.x, kModeRow}, {196, 56},
                                    kPanel, s.title, 24, kMuted);
        Menu* mp = &m;
        OnClick(segment, [mp, s] {
            (mp->*s.pressed)();
            ShowMode(*mp, s.timer);
        });
        SceneObject& highlight = UiObject(e, p + "ModeHighlight", &centre, {0.5f, 0.5f},
                                          {s.x, kModeRow}, {196, 56}, false);
        highlight.Add<Image>(Figure::RoundRect, kAccent);
        m.*s.image = &highlight;
        Label& chosen =
            AddLabel(e, p + "ModeLabel", &centre, {s.x, kModeRow}, s.title, 24, kDarkInk, true);
        chosen.object().SetShown(false);
        m.*s.text = &chosen.object();
        Label& info =
            AddLabel(e, p + "ModeCaption", &centre, {0, kModeRow - 52}, s.caption, 16, kMuted);
        info.object().SetShown(false);
        m.*s.info = &info.object();
        (s.timer ? m.timercaption : m.knockoutcaption) = &info;
    }
}

void BuildArenaPicker(Engine& e, Menu& m, SceneObject& centre) {
    AddLabel(e, "ArenaCaption", &centre, {0, kArenaCaptionRow}, "ARENA COLOUR", 18, kMuted, true);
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
                                   {-198.0f + 66.0f * static_cast<float>(i), kArenaSwatchRow},
                                   kArenaColours[i], {36, 56, 59, WhiteAt(0.22f)}, pick[i]);
        // An edge of its own: the chosen colour is also the menu's background, on
        // which the swatch would look empty without one.
        SceneObject& edge = UiObject(e, "Background" + std::to_string(i + 1) + "Edge",
                                     &parts.swatch->object(), {0.5f, 0.5f}, {0, 0}, {36, 36});
        edge.Add<Image>(Figure::Ring, WhiteAt(0.6f));
        m.backgroundcolorpalatte.push_back(parts.swatch);
        m.backgroundrings.push_back(parts.ring);
        m.*selectors[i] = parts.selector;
    }
}

// A stored on/off switch: off until set-up says otherwise, since a stored value
// set-up does not know means silence.
SceneObject& StoredSwitch(Engine& e, Menu& m, SceneObject* parent, const std::string& name,
                          const std::string& words, Vec2 offset, Vec2 size, Handler change,
                          Ref<SceneObject> Menu::*on, Ref<SceneObject> Menu::*off) {
    SceneObject& sw = UiObject(e, name + "Switch", parent, {0.5f, 0.5f}, offset, size);
    sw.Add<Image>(Figure::RoundRect, kPanel);
    Bind(sw, m, change);
    Label& shownOn = AddLabel(e, name + "On", &sw, {0, 0}, words + ": ON", 22, kInk, true);
    shownOn.object().SetShown(false);
    m.*on = &shownOn.object();
    m.*off = &AddLabel(e, name + "Off", &sw, {0, 0}, words + ": OFF", 22, kMuted, true).object();
    return sw;
}

// Under each side column, against the screen's edge.
SceneObject& AtEdge(SceneObject& o, float side, float y) {
    o.Get<UiRect>()->SetAnchor({side < 0 ? 0.0f : 1.0f, 0.5f});
    o.Get<UiRect>()->SetOffset({-side * kSideInset, y});
    return o;
}

// The design's vibration switch and quit under the left column; OPTIONS
// (and ONLINE, where the page can play online) under the right one.
void BuildSystemRows(Engine& e, Menu& m) {
    AtEdge(StoredSwitch(e, m, nullptr, "Vibration", "VIBRATION", {}, kSystemButton,
                        &Menu::VibrateChange, &Menu::von, &Menu::voff),
           -1, kSystemRow);
    Bind(AtEdge(Pill(e, "QuitButton", nullptr, {}, kSystemButton, kPanel, "QUIT", 22, kMuted), -1,
                kSystemRow2),
         m, &Menu::AskExit);
    Bind(AtEdge(Pill(e, "OptionsButton", nullptr, {}, kSystemButton, kPanel, "OPTIONS", 22, kInk),
                1, kSystemRow),
         m, &Menu::ShowOptions);
}

// A card over the menu, opaque, that takes every tap beside its controls.
SceneObject& Card(Engine& e, const std::string& name, Vec2 panelSize) {
    SceneObject& card =
        UiObject(e, name + "Card", nullptr, {0.5f, 0.5f}, {0, 0}, {4000, 4000}, false);
    card.Add<Image>(Figure::Rect, kCover);
    card.Add<Control>().navigable = false;
    UiObject(e, name + "Panel", &card, {0.5f, 0.5f}, {0, 0}, panelSize);
    return card;
}

// What we added to the design's menu, in one place: the computer's skill, each
// mode's length, sound and the records.
constexpr float kOptionsRows[] = {210, 150, 70, 10, -70, -130};
void BuildOptionsCard(Engine& e, Menu& m) {
    SceneObject& card = Card(e, "Options", {900, 640});
    m.optionscard = &card;
    SceneObject& panel = *e.FindByName("OptionsPanel");
    AddLabel(e, "OptionsTitle", &panel, {0, 280}, "OPTIONS", 40, kInk, true);
    // The way back is made first, so keys and pads start on it.
    Bind(Pill(e, "OptionsClose", &panel, {280, -240}, {240, 56}, kAccent, "CLOSE", 24, kDarkInk), m,
         &Menu::CloseOptions);
    AddLabel(e, "DifficultyCaption", &panel, {0, kOptionsRows[0]}, "THE COMPUTER PLAYS", 20, kMuted,
             true);
    BuildChoiceRow(e, m, &panel, "Difficulty", nullptr, &Menu::difficultybuttons, kDifficulties,
                   kOptionsRows[1]);
    AddLabel(e, "TimerLengthCaption", &panel, {0, kOptionsRows[2]}, "A TIMER MATCH LASTS", 20,
             kMuted, true);
    BuildChoiceRow(e, m, &panel, "TimerLengths", &Menu::timerlengths, &Menu::timerlengthbuttons,
                   kTimerLengths, kOptionsRows[3]);
    AddLabel(e, "KnockoutLengthCaption", &panel, {0, kOptionsRows[4]}, "A KNOCKOUT MATCH GIVES", 20,
             kMuted, true);
    BuildChoiceRow(e, m, &panel, "KnockoutLengths", &Menu::knockoutlengths,
                   &Menu::knockoutlengthbuttons, kKnockoutLengths, kOptionsRows[5]);
    StoredSwitch(e, m, &panel, "Sound", "SOUND", {-280, -240}, {240, 56}, &Menu::SoundChange,
                 &Menu::son, &Menu::soff);
    Bind(Pill(e, "RecordsButton", &panel, {0, -240}, {240, 56}, kPanel, "RECORDS", 22, kInk), m,
         &Menu::ShowRecords);
}

// The records card's texts: where each sits on its panel, wide and then on the
// compact panel (which the upright layout shares), and its font there.
struct CardText {
    std::string name, text;
    Vec2 wide;
    float wideFont;
    Vec2 compact;
    float compactFont;
    Vec2 wideSize{}, compactSize{};
    bool muted = false;
};

const char* const kSkillNames[rules::kDifficultyCount] = {"Easy", "Normal", "Hard"};

std::vector<CardText> RecordsCardTexts() {
    std::vector<CardText> t{
        {"RecordsTitle", "RECORDS", {0, 180}, 40, {0, 124}, 22},
        {"RecordsCaption",
         "WINS - LOSSES AGAINST THE COMPUTER",
         {0, 136},
         18,
         {0, 100},
         12,
         {540, 24},
         {320, 16},
         true},
        {"RecordsTimerHeader", "TIMER", {40, 100}, 20, {30, 80}, 12, {}, {}, true},
        {"RecordsKnockoutHeader", "KNOCKOUT", {190, 100}, 20, {115, 80}, 12, {}, {}, true},
        {"RecordsBestTimerScore",
         "BEST TIMER SCORE: 0",
         {0, -68},
         22,
         {0, -22},
         12,
         {520, 30},
         {320, 16}},
        {"RecordsLongestRally",
         "LONGEST RALLY: 0 HITS",
         {0, -104},
         22,
         {0, -44},
         12,
         {520, 30},
         {320, 16}},
    };
    for (int d = 0; d < rules::kDifficultyCount; ++d) {
        const float y = 60.0f - 40.0f * static_cast<float>(d),
                    cy = 56.0f - 24.0f * static_cast<float>(d);
        const std::string n = std::string("Records") + kSkillNames[d];
        std::string word = kSkillNames[d];
        for (char& c : word) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        t.push_back({n + "Name", word, {-170, y}, 24, {-110, cy}, 14});
        t.push_back({n + "Timer", "0 - 0", {40, y}, 24, {30, cy}, 14, {140, 32}, {80, 18}});
        t.push_back({n + "Knockout", "0 - 0", {190, y}, 24, {115, cy}, 14, {140, 32}, {80, 18}});
    }
    return t;
}

// The best results, over the menu like the quit card: it takes every tap, and
// keys and pads reach its CLOSE.
void BuildRecordsCard(Engine& e, Menu& m) {
    SceneObject& card = Card(e, "Records", {600, 440});
    m.recordscard = &card;
    SceneObject& panel = *e.FindByName("RecordsPanel");
    SceneObject& table = UiObject(e, "RecordsTable", &panel, {0.5f, 0.5f}, {0, 0}, {600, 440});
    m.recordstable = &table;
    for (const CardText& c : RecordsCardTexts()) {
        SceneObject* parent = c.name == "RecordsTitle" ? &panel : &table;
        Label& l =
            AddLabel(e, c.name, parent, c.wide, c.text, c.wideFont, c.muted ? kMuted : kInk, true);
        if (c.wideSize.x > 0) l.object().Get<UiRect>()->SetSize(c.wideSize);
    }
    for (const char* skill : kSkillNames)
        for (const char* mode : {"Timer", "Knockout"})
            m.recordcells.push_back(
                e.FindByName(std::string("Records") + skill + mode)->Get<Label>());
    m.besttimerlabel = e.FindByName("RecordsBestTimerScore")->Get<Label>();
    m.longestrallylabel = e.FindByName("RecordsLongestRally")->Get<Label>();
    m.norecords =
        &AddLabel(e, "NoRecords", &panel, {0, 20}, "NO MATCHES YET", 30, kMuted, true).object();
    Bind(Pill(e, "RecordsClose", &panel, {0, -170}, {220, 64}, kAccent, "CLOSE", 24, kDarkInk), m,
         &Menu::CloseRecords);
}

std::vector<MenuLayout::Place> RecordsCardPlaces() {
    std::vector<MenuLayout::Place> t{
        {"RecordsPanel", {}, {340, 300}},  {"RecordsTable", {}, {340, 300}},
        {"NoRecords", {0, 30}, {}, 16},    {"RecordsClose", {0, -102}, {150, 44}},
        {"RecordsCloseLabel", {}, {}, 17},
    };
    for (const CardText& c : RecordsCardTexts())
        t.push_back({c.name, c.compact, c.compactSize, c.compactFont});
    return t;
}

// Asked before the game quits: a card over the menu that takes every tap.
void BuildQuitCard(Engine& e, Menu& m) {
    SceneObject& card = Card(e, "Quit", {520, 240});
    m.quitcard = &card;
    SceneObject& panel = *e.FindByName("QuitPanel");
    AddLabel(e, "QuitQuestion", &panel, {0, 60}, "QUIT RALLY?", 40, kInk, true);
    // Staying is made first, so keys and pads start on it.
    Bind(Pill(e, "QuitCancel", &panel, {-120, -40}, {220, 64}, kAccent, "KEEP PLAYING", 24,
              kDarkInk),
         m, &Menu::KeepPlaying);
    Bind(Pill(e, "QuitConfirm", &panel, {120, -40}, {200, 64}, kPanel, "QUIT", 24, kInk), m,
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
    PromptWords& words = prompt.object().Add<PromptWords>();
    words.label = &prompt;
    words.tap = "TAP ANYWHERE FOR OPTIONS";
    words.click = "CLICK ANYWHERE FOR OPTIONS";
    words.pressAKey = "PRESS A KEY FOR OPTIONS";
    // Keys and pads reach it through its prompt, under PLAY.
    tapButton.focusFrame = &prompt.object();
    prompt.object().Add<Animation>().SetIdleClip(
        Clip(1.6f, {Track(AnimProp::Alpha, {{0, 1}, {0.8f, 0.35f}, {1.6f, 1}})}, false, true));
}

// One start control for both modes: the shared choice decides which match opens.
Control& BuildStartButton(Engine& e, Menu& m, SceneObject& centre) {
    SceneObject& start =
        Pill(e, "StartButton", &centre, {0, kStartRow}, {300, 92}, kAccent, "PLAY", 46, kDarkInk);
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

// The last decided match of the run, under PLAY: a caption and the result on
// a line of its own, so that it fits the centre column; hidden until there is one.
void BuildLastResult(Engine& e, SceneObject& centre) {
    Label& caption = AddLabel(e, "LastResultCaption", &centre, {0, kLastResultRow}, "LAST MATCH",
                              16, kMuted, true);
    // Wide enough for the longest result, "PLAYER 2 WINS - LIVES LEFT 0 - 3".
    Label& line =
        AddLabel(e, "LastResultLabel", &centre, {0, kLastResultRow - 26}, "", 16, kInk, true);
    line.object().Get<UiRect>()->SetSize({440, 22});
    LastResult& last = e.CreateObject("LastResult").Add<LastResult>();
    last.label = &line;
    last.caption = &caption.object();
}

void BuildClosingIris(Engine& e, Menu& m) {
    SceneObject& iris =
        UiObject(e, "ClosingIris", nullptr, {0.5f, 0.5f}, {0, 0}, {1280, 720}, false);
    iris.Add<Image>(figures::Iris, kCover);
    iris.Add<Animation>().SetEnterClip(
        Clip(0.45f, {Track(AnimProp::Reveal, {{0, 1}, {0.45f, 0}})}));
    m.irisanimatiogameobject = &iris;
}

using Places = std::vector<MenuLayout::Place>;
constexpr Vec2 kLeftEdge{0, 0.5f}, kRightEdge{1, 0.5f};
constexpr float kSwatch = 24, kRing = 44, kGlow = 40, kSwatchStep = 46;

void AddSwatch(Places& t, const std::string& name, Vec2 offset) {
    t.push_back({name, offset, {kSwatch, kSwatch}});
    t.push_back({name + "Ring", {}, {kRing, kRing}});
    t.push_back({name + "Glow", {}, {kGlow, kGlow}});
}

// A row of three choices, `width` each, `step` apart, their words at `font`.
void AddChoiceRow(Places& t, const std::string& group, const ChoiceRow& row, Vec2 at,
                  float groupWidth, float width, float step, float font) {
    t.push_back({group, at, {groupWidth, 44}});
    for (int i = 0; i < 3; ++i) {
        const std::string n = std::string(row[static_cast<size_t>(i)].name) + "Button";
        t.push_back({n, {step * static_cast<float>(i - 1), 0}, {width, 44}});
        t.push_back({n + "Label", {}, {}, font});
    }
}

void AddSwitchWords(Places& t, const std::string& name, float width, float font) {
    for (const char* state : {"On", "Off"})
        t.push_back({name + state, {}, {width - 6, font + 4}, font});
}

// The compact canvas (640 x 340 reference pixels, about a point each on a
// phone held sideways): the columns close to the edges, each control at least
// 44 across, the arena swatches in two rows; under the left column the
// design's vibration and quit, under the right one OPTIONS and ONLINE. A
// caption keeps the focus ring's 10 reference pixels from every control, so
// the ring never covers it.
Places CompactPlaces() {
    Places t{
        {"LeftColumn", {100, 0}, {190, 340}},
        {"RightColumn", {-100, 0}, {190, 340}},
        {"CentreColumn", {}, {260, 340}},
        {"MenuTitle", {0, 160}, {}, 28, {-1, -1}, true},
    };
    for (const std::string p : {"Left", "Right"}) {
        t.insert(t.end(), {
                              {p + "Header", {0, 156}, {}, 16},
                              {p + "PlayerToggle", {-44, 112}, {80, 44}},
                              {p + "PlayerToggleLabel", {}, {}, 15},
                              {p + "CpuToggle", {44, 112}, {80, 44}},
                              {p + "CpuToggleLabel", {}, {}, 15},
                              {p + "PaddlePreview", {0, 68}, {12, 38}},
                              {p + "TimerBadge", {0, 32}, {176, 16}, 12},
                              {p + "KnockoutBadge", {0, 16}, {126, 18}},
                              {p + "Lives", {}, {126, 18}},
                              {p + "KnockoutRule", {0, 18}, {176, 16}, 12},
                              {p + "ColourCaption", {0, -4}, {}, 12},
                          });
        for (int i = 0; i < kMostLives; ++i)
            t.push_back({p + "Life" + std::to_string(i + 1),
                         {-54.0f + 18.0f * static_cast<float>(i), 0},
                         {15, 15}});
        for (int i = 0; i < 4; ++i)
            AddSwatch(t, p + kPaddleColourNames[i],
                      {-1.5f * kSwatchStep + kSwatchStep * static_cast<float>(i), -44});
    }
    for (const ModeSpec& mode : kModes) {
        const std::string p = mode.prefix;
        const Vec2 place{mode.x < 0 ? -58.0f : 58.0f, 126};
        t.insert(t.end(), {
                              {p + "ModeButton", place, {110, 44}},
                              // Short of the button's width: a label that fills its
                              // button reads as running off it.
                              {p + "ModeButtonLabel", {}, {}, 15},
                              {p + "ModeHighlight", place, {110, 44}},
                              {p + "ModeLabel", place, {}, 15},
                              {p + "ModeCaption", {0, 86}, {246, 16}, 12},
                          });
    }
    t.insert(t.end(), {
                          // The last match between the mode and PLAY, clear of the
                          // side columns' swatches, which a chosen one's ring widens.
                          {"LastResultCaption", {0, 66}, {}, 12},
                          {"LastResultLabel", {0, 50}, {300, 16}, 12},
                          {"StartButton", {0, 0}, {172, 48}},
                          {"StartButtonLabel", {}, {}, 28},
                          {"ArenaCaption", {0, -50}, {}, 12},
                      });
    for (int i = 0; i < 7; ++i) {
        const bool top = i < 4;
        const float column = top ? static_cast<float>(i) - 1.5f : static_cast<float>(i - 4) - 1;
        const std::string n = "Background" + std::to_string(i + 1);
        AddSwatch(t, n, {column * kSwatchStep, top ? -90.0f : -90.0f - kSwatchStep});
        t.push_back({n + "Edge", {}, {kSwatch, kSwatch}});
    }
    t.insert(t.end(), {
                          {"VibrationSwitch", {100, -98}, {186, 44}, 0, kLeftEdge},
                          {"QuitButton", {100, -148}, {186, 44}, 0, kLeftEdge},
                          {"QuitButtonLabel", {}, {}, 15},
                          {"OptionsButton", {-100, -98}, {186, 44}, 0, kRightEdge},
                          {"OptionsButtonLabel", {}, {}, 15},
                      });
    AddSwitchWords(t, "Vibration", 186, 14);

    // The options card, its rows a caption above three choices.
    t.insert(t.end(), {
                          {"OptionsPanel", {}, {640, 340}},
                          {"OptionsTitle", {0, 152}, {}, 20},
                          {"DifficultyCaption", {0, 124}, {}, 12},
                          {"TimerLengthCaption", {0, 42}, {}, 12},
                          {"KnockoutLengthCaption", {0, -40}, {}, 12},
                          {"SoundSwitch", {-170, -146}, {150, 44}},
                          {"RecordsButton", {0, -146}, {130, 44}},
                          {"RecordsButtonLabel", {}, {}, 15},
                          {"OptionsClose", {170, -146}, {130, 44}},
                          {"OptionsCloseLabel", {}, {}, 17},
                      });
    AddChoiceRow(t, "Difficulty", kDifficulties, {0, 84}, 260, 76, 82, 14);
    AddChoiceRow(t, "TimerLengths", kTimerLengths, {0, 2}, 260, 76, 82, 14);
    AddChoiceRow(t, "KnockoutLengths", kKnockoutLengths, {0, -80}, 260, 76, 82, 14);
    AddSwitchWords(t, "Sound", 150, 14);

    t.insert(t.end(), {
                          {"IntroLogo", {}, {640, 340}},
                          {"IntroIris", {}, {640, 340}},
                          {"IntroTitle", {0, 88}, {}, 64},
                          {"IntroPrompt", {0, -70}, {}, 14},
                          {"QuitPanel", {}, {420, 200}},
                          {"QuitQuestion", {0, 50}, {}, 28},
                          {"QuitCancel", {-95, -30}, {170, 48}},
                          {"QuitCancelLabel", {}, {}, 17},
                          {"QuitConfirm", {95, -30}, {150, 48}},
                          {"QuitConfirmLabel", {}, {}, 17},
                          {"ClosingIris", {}, {640, 340}},
                      });
    for (int i = 0; i < 3; ++i)
        t.push_back({"IntroCircle" + std::to_string(i + 1),
                     {-36.0f + 36.0f * static_cast<float>(i), 140},
                     {20, 20}});
    const Places records = RecordsCardPlaces();
    t.insert(t.end(), records.begin(), records.end());
    return t;
}

// A phone held upright: the two sides as bands across the top, then one
// column, everything at the compact sizes (350 x 720 reference pixels).
// Everything anchored at the middle of its parent: the compact places' edge
// anchors do not hold here.
Places UprightPlaces() {
    constexpr float kStep = 46;
    constexpr Vec2 kMiddle{0.5f, 0.5f};
    Places t{
        {"LeftColumn", {0, 300}, {350, 130}},
        {"RightColumn", {0, 170}, {350, 130}},
        // The centre column spans the rest, below the two bands.
        {"CentreColumn", {0, -130}, {350, 470}},
        {"MenuTitle", {0, 0}, {}, 28, {-1, -1}, true},
    };
    for (const std::string p : {"Left", "Right"}) {
        t.insert(t.end(), {
                              {p + "Header", {-118, 38}, {}, 16},
                              {p + "PlayerToggle", {4, 38}, {80, 44}},
                              {p + "CpuToggle", {92, 38}, {80, 44}},
                              {p + "PaddlePreview", {150, 38}, {12, 38}},
                              {p + "TimerBadge", {0, -50}, {300, 16}, 12},
                              {p + "KnockoutBadge", {-110, -50}, {126, 18}},
                              {p + "KnockoutRule", {175, 0}, {200, 16}, 12},
                              {p + "ColourCaption", {-118, -8}, {}, 12},
                          });
        for (int i = 0; i < 4; ++i)
            AddSwatch(t, p + kPaddleColourNames[i], {-30 + kStep * static_cast<float>(i), -8});
    }
    for (const ModeSpec& mode : kModes) {
        const std::string p = mode.prefix;
        const Vec2 place{mode.x < 0 ? -58.0f : 58.0f, 200};
        t.insert(t.end(), {
                              {p + "ModeButton", place, {110, 44}},
                              {p + "ModeHighlight", place, {110, 44}},
                              {p + "ModeLabel", place, {}, 15},
                              {p + "ModeCaption", {0, 158}, {340, 16}, 12},
                          });
    }
    t.insert(t.end(), {
                          {"StartButton", {0, 112}, {172, 48}},
                          {"LastResultCaption", {0, 68}, {}, 12},
                          {"LastResultLabel", {0, 52}, {340, 16}, 12},
                          {"ArenaCaption", {0, 26}, {}, 12},
                      });
    for (int i = 0; i < 7; ++i) {
        const std::string n = "Background" + std::to_string(i + 1);
        AddSwatch(t, n, {kStep * static_cast<float>(i - 3), -14});
        t.push_back({n + "Edge", {}, {24, 24}});
    }
    t.insert(t.end(), {
                          // Under the centre column (the screen's middle is 130 above it).
                          {"VibrationSwitch", {-88, -240}, {170, 44}},
                          {"QuitButton", {-88, -296}, {170, 44}},
                          {"OptionsButton", {88, -240}, {170, 44}},
                      });
    AddSwitchWords(t, "Vibration", 170, 14);

    t.insert(t.end(), {
                          {"OptionsPanel", {}, {350, 720}},
                          {"OptionsTitle", {0, 300}, {}, 26},
                          {"DifficultyCaption", {0, 240}, {}, 12},
                          {"TimerLengthCaption", {0, 130}, {}, 12},
                          {"KnockoutLengthCaption", {0, 20}, {}, 12},
                          {"SoundSwitch", {0, -110}, {240, 44}},
                          {"RecordsButton", {0, -170}, {240, 44}},
                          {"OptionsClose", {0, -240}, {240, 48}},
                      });
    AddChoiceRow(t, "Difficulty", kDifficulties, {0, 200}, 350, 92, 100, 14);
    AddChoiceRow(t, "TimerLengths", kTimerLengths, {0, 90}, 350, 92, 100, 14);
    AddChoiceRow(t, "KnockoutLengths", kKnockoutLengths, {0, -20}, 350, 92, 100, 14);
    AddSwitchWords(t, "Sound", 240, 14);

    t.insert(t.end(), {
                          {"IntroLogo", {}, {350, 720}},
                          {"IntroIris", {}, {350, 720}},
                          {"QuitPanel", {}, {330, 260}},
                          {"QuitQuestion", {0, 70}, {}, 26},
                          {"QuitCancel", {0, -10}, {240, 48}},
                          {"QuitConfirm", {0, -70}, {240, 48}},
                          {"ClosingIris", {}, {350, 720}},
                      });
    for (MenuLayout::Place& p : t)
        if (p.anchor.x < 0) p.anchor = kMiddle;
    return t;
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
    AddLabel(e, "MenuTitle", &centre, {0, kTitleRow}, "RALLY", 64, kInk, true);
    BuildModes(e, m, centre);
    BuildArenaPicker(e, m, centre);
    BuildSystemRows(e, m);
    BuildIntro(e, m);
    Control& start = BuildStartButton(e, m, centre);
    BuildLastResult(e, centre);
    BuildOnlineEntry(e, shared);
    if (SceneObject* online = e.FindByName("OnlineEntry")) m.online = online->Get<OnlineEntry>();
    // The cards come last: drawn over the menu, they take its presses.
    BuildOptionsCard(e, m);
    BuildQuitCard(e, m);
    BuildRecordsCard(e, m);
    BuildClosingIris(e, m);

    // Keys and pads move between the controls, starting on PLAY.
    ControlNavigation& nav = e.CreateObject("Navigation").Add<ControlNavigation>();
    nav.first = &start;
    nav.focusColour = kInk;
    MenuLayout& layout = e.CreateObject("MenuLayout").Add<MenuLayout>();
    layout.Plan(MenuLayout::Compact, CompactPlaces());
    layout.Plan(MenuLayout::Upright, UprightPlaces());
    if (e.FindByName("OnlineButton")) {
        layout.Plan(MenuLayout::Compact, OnlineCompactPlaces());
        layout.Plan(MenuLayout::Upright, OnlineUprightPlaces());
    }
    layout.onApplied = [&m] { m.ShowLengths(); };
    layout.Apply();
}

}  // namespace rally
