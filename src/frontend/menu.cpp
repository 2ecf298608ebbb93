/*
 * Runs the menu scene: shows the stored choices, changes them as buttons are pressed and opens a
 * match. The choices live in a GameData object found by tag, which handlers reach through
 * shared(), so a menu loaded again can show them. OnCreate finds that object; OnStart then
 * restores colours, mode, sides, the two stored switches and the match lengths. Colour presses go
 * through Pick on a SwatchRow, length presses through LengthChosen, which redraws from the data.
 * lv1 and lv2 start a delayed scene load, and OnFrame gives a back press to the first open card in
 * a fixed order.
 */
#include "frontend/menu.h"

#include <algorithm>
#include <array>
#include <string>

#include "common/game.h"
#include "common/game_data.h"
#include "common/records.h"
#include "engine/audio.h"
#include "engine/ui.h"
#include "frontend/online_entry.h"

namespace rally {

namespace {

constexpr float kChosenAlpha = 1.0f;
constexpr float kOtherAlpha = 0.4f;
constexpr Vec3 kChosenScale{1.5f, 1.5f, 0};
constexpr Vec3 kPlainScale{1, 1, 0};
constexpr float kMatchStartDelay = 0.5f;

// "pressed" ends true on the chosen animation only; an index off the row changes nothing.
void PressOnly(const std::vector<Animation*>& row, int index) {
    // The upper bound is the row's own size, so the same helper serves the four paddle swatches
    // and the seven backgrounds.
    if (index < 0 || index >= static_cast<int>(row.size())) return;
    for (int j = 0; j < static_cast<int>(row.size()); ++j) row[j]->SetFlag("pressed", j == index);
}

}  // namespace

// A short-lived view of one colour row, built anew for each use. The references bind to the menu's
// own members, so writing `selection` through even a const row changes the menu's field. One of
// `preview` and `backdrop` is null in each row, and Paint skips it.
struct Menu::SwatchRow {
    std::vector<Ref<Image>>& swatches;
    std::vector<Ref<Image>>& rings;
    int& selection;
    std::vector<Animation*> selectors;
    Image* preview;    // a paddle row paints its preview,
    Sprite* backdrop;  // the background row the menu's own background
    void Paint(Colour c) const {
        if (preview) preview->SetColour(c);
        if (backdrop) backdrop->SetColour(c);
    }
};

// The right row keeps its selection in `exceptcolor`, the left one in `paddleselector`. The
// animations are listed in swatch order, because one index picks the swatch, the ring and the
// animation together.
Menu::SwatchRow Menu::paddleRow(Side s) {
    if (s == Side::Left)
        return {paddlecolorpalatte1,
                paddlerings1,
                paddleselector,
                {paddlecolorselectoranim.get(), paddlecolorselectoranim2.get(),
                 paddlecolorselectoranim3.get(), paddlecolorselectoranim4.get()},
                paddle1.get(),
                nullptr};
    return {paddlecolorpalatte2,
            paddlerings2,
            exceptcolor,
            {paddlecolorselectoranim5.get(), paddlecolorselectoranim6.get(),
             paddlecolorselectoranim7.get(), paddlecolorselectoranim8.get()},
            paddle2.get(),
            nullptr};
}

Menu::SwatchRow Menu::backgroundRow() {
    return {backgroundcolorpalatte,
            backgroundrings,
            backgroundselector,
            {backgroundcolorselectoranim.get(), backgroundcolorselectoranim2.get(),
             backgroundcolorselectoranim3.get(), backgroundcolorselectoranim4.get(),
             backgroundcolorselectoranim5.get(), backgroundcolorselectoranim6.get(),
             backgroundcolorselectoranim7.get()},
            nullptr,
            background.get()};
}

// The cached object is kept while it is alive; the search by tag runs again only when it is gone
// or about to go.
void Menu::FindSharedData() {
    // A copy brought by a later menu load destroys itself; it must not be the one we write to.
    if (!gd || gd->pendingDestroy()) gd = engine().FindByTag(tags::GameData);
}

// Looks the object up afresh when needed, so callers need no check of their own. An object with
// the tag and a GameData component must exist, since neither is tested here.
GameData& Menu::shared() {
    FindSharedData();
    return *gd->Get<GameData>();
}

void Menu::OnCreate() {
    FindSharedData();
}

void Menu::OnStart() {
    GameData& g = shared();
    // StartMatch clears this flag, so coming back to the menu after a match skips the intro.
    if (g.isstart) {
        intrologo->SetShown(true);
        introbutton->SetShown(true);
    }
    GameInit();
    VibrateModeSet();
    SoundModeSet();
    ShowLengths();
}

// Puts the stored state on the screen, or draws colours first when none have been settled. The
// start animations and ShowChoice read the three selection fields, so those must be set before the
// calls below.
void Menu::GameInit() {
    GameData& g = shared();
    if (g.colorchange) {
        // A draw of 2, for example, gives the left paddle swatch 2 and the right one swatch 1.
        paddleselector = engine().random().Draw(0, 4);
        // Never the left colour, never red: 0->1, 1->0, 2->1, 3->2.
        exceptcolor = paddleselector == 0 ? 1 : paddleselector - 1;
        backgroundselector = engine().random().Draw(0, 7);
    } else {
        paddleselector = g.paddleselector;
        backgroundselector = g.backgroundselector;
        exceptcolor = g.exceptcolor;
    }
    Paddle1ColorSelectorStartAnimation();
    ShowChoice(paddleRow(Side::Left));
    Paddle2ColorSelectorStartAnimation();
    ShowChoice(paddleRow(Side::Right));
    BackgroundColorSelectorStartAnimation();
    ShowChoice(backgroundRow());
    // Must come after the three ShowChoice calls, as it reads the colours back from the painted
    // paddles and background. It also clears `colorchange`, so the next set-up restores this draw
    // instead of making another.
    SaveColorDataManually();

    // Only shows the objects of the stored mode; nothing here hides those of the other one.
    if (g.gamemodetimer) {
        for (auto* o : {&GameModeTimerImage, &GameModeTimerText, &GameModeTimerButton,
                        &lefttimerbutton, &righttimerbutton})
            (*o)->SetShown(true);
        if (timerlengths) timerlengths->SetShown(true);
    } else {
        for (auto* o : {&GameModeKnockoutButton, &GameModeKnockoutImage, &GameModeknockoutText,
                        &leftknockoutbutton, &rightknockoutbutton})
            (*o)->SetShown(true);
        if (knockoutlengths) knockoutlengths->SetShown(true);
    }

    // Each flag is read just before its own test: the person replay clears the computer flag.
    if (g.leftplayer) leftplayerpressed();
    // If both right-hand flags were set, this call would clear `compright` before the test below
    // reads it, so the person would win.
    if (g.rightplayer) rightplayerpressed();
    if (g.compleft) leftcpupressed();
    if (g.compright) rightcpupressed();
}

// Set-up marks only the ring and the colour; swatches keep the scene's size.
void Menu::ShowChoice(const SwatchRow& r) {
    // at() throws on an index outside the row, where PressOnly would ignore it, so a stored
    // selection must fit both the rings and the swatches.
    r.rings.at(r.selection)->SetColour(WhiteAt(kChosenAlpha));
    r.Paint(r.swatches.at(r.selection)->colour());
}

void Menu::Paddle1ColorSelectorStartAnimation() {
    PressOnly(paddleRow(Side::Left).selectors, paddleselector);
}

void Menu::Paddle2ColorSelectorStartAnimation() {
    PressOnly(paddleRow(Side::Right).selectors, exceptcolor);
}

void Menu::BackgroundColorSelectorStartAnimation() {
    PressOnly(backgroundRow().selectors, backgroundselector);
}

void Menu::IntroButton() {
    circleanim1->Fire("fade");
    circleanim2->Fire("fade");
    circleanim3->Fire("fade");
    logoanim->Fire("pressed");
    irisanim->Fire("pressed");
}

// Records the mode only; the scene is opened by lv1 or lv2, and GameInit reads the flag at the
// next set-up to choose which buttons to show.
void Menu::GameModeTimerPressed() {
    shared().gamemodetimer = true;
}

void Menu::GameModeKnockoutPressed() {
    shared().gamemodetimer = false;
}

// Computer image first, then person image, then the side's two shared flags.
void Menu::ChooseSide(Side s, bool person) {
    // Exactly one of the side's two flags is true afterwards. For the left side and a person, the
    // computer image drops to alpha 0.4, the person image goes to 1, `compleft` becomes false and
    // `leftplayer` true. Repeating the call changes nothing, which lets GameInit replay it from
    // the stored flags.
    const bool left = s == Side::Left;
    (left ? leftcpu : rightcpu)->SetColour(WhiteAt(person ? kOtherAlpha : kChosenAlpha));
    (left ? leftplayer : rightplayer)->SetColour(WhiteAt(person ? kChosenAlpha : kOtherAlpha));
    GameData& g = shared();
    bool& personFlag = left ? g.leftplayer : g.rightplayer;
    bool& computerFlag = left ? g.compleft : g.compright;
    (person ? computerFlag : personFlag) = false;
    (person ? personFlag : computerFlag) = true;
}

void Menu::leftplayerpressed() {
    ChooseSide(Side::Left, true);
}

void Menu::leftcpupressed() {
    ChooseSide(Side::Left, false);
}

void Menu::rightplayerpressed() {
    ChooseSide(Side::Right, true);
}

void Menu::rightcpupressed() {
    ChooseSide(Side::Right, false);
}

void Menu::StartMatch(Routine level) {
    FindSharedData();
    gd->Get<SoundSource>()->Play();
    // OnFrame tests whether this object is shown, so from here on a back press is ignored while
    // the scene load is pending.
    irisanimatiogameobject->SetShown(true);
    shared().isstart = false;
    StartRoutine(std::move(level));
}

void Menu::lv1() {
    StartMatch(level1());
}

void Menu::lv2() {
    StartMatch(level2());
}

Routine Menu::level1() {
    return OpenSceneAfterWait(scenes::TimerMatch);
}

Routine Menu::level2() {
    return OpenSceneAfterWait(scenes::KnockoutMatch);
}

// The index is taken by value: the coroutine keeps its own copy across the wait, after the caller
// has returned.
Routine Menu::OpenSceneAfterWait(int buildIndex) {
    co_await RealTimeWait{kMatchStartDelay};
    engine().LoadScene(buildIndex);
}

void Menu::Exit() {
    engine().Quit();
}

// Colour pickers.

// One press of a swatch: the same steps for both paddle rows and the background row.
void Menu::Pick(const SwatchRow& r, int index) {
    // A bad index passes here unnoticed but throws at the first at() below, after `selection` has
    // been overwritten; callers pass fixed positions in the row.
    PressOnly(r.selectors, index);
    // Writes into the menu's own field, which SaveColorDataManually copies to the shared data at
    // the end.
    r.selection = index;
    r.swatches.at(index)->transform().SetScale(kChosenScale);
    r.rings.at(index)->SetColour(WhiteAt(kChosenAlpha));
    r.Paint(r.swatches.at(index)->colour());
    // Every other swatch is reset, not just the previous choice, so no record of the last pick is
    // needed. Picking 2 of 4 puts 0, 1 and 3 back to plain size with rings at 0.4. The rings must
    // be at least as many as the swatches.
    for (int j = 0; j < static_cast<int>(r.swatches.size()); ++j) {
        if (j == index) continue;
        r.swatches.at(j)->transform().SetScale(kPlainScale);
        r.rings.at(j)->SetColour(WhiteAt(kOtherAlpha));
    }
    SaveColorDataManually();
}

// The numbers passed by these handlers are positions in the palette lists, 0 to 3 for green, blue,
// pink and red; reordering a list in the scene means changing them too.
void Menu::leftgreen() {
    Pick(paddleRow(Side::Left), 0);
}
void Menu::leftblue() {
    Pick(paddleRow(Side::Left), 1);
}
void Menu::leftpink() {
    Pick(paddleRow(Side::Left), 2);
}
void Menu::leftred() {
    Pick(paddleRow(Side::Left), 3);
}
void Menu::rightgreen() {
    Pick(paddleRow(Side::Right), 0);
}
void Menu::rightblue() {
    Pick(paddleRow(Side::Right), 1);
}
void Menu::rightpink() {
    Pick(paddleRow(Side::Right), 2);
}
void Menu::rightred() {
    Pick(paddleRow(Side::Right), 3);
}

// Stores both the colours and the indices: the colours as painted, the indices so that a later
// set-up can mark the same swatches. Call it only after painting.
void Menu::SaveColorDataManually() {
    GameData& g = shared();
    g.colorchange = false;
    g.paddle1color = paddle1->colour();
    g.paddle2color = paddle2->colour();
    g.backgroundcolor = background->colour();
    g.paddleselector = paddleselector;
    g.backgroundselector = backgroundselector;
    g.exceptcolor = exceptcolor;
}

// Background picker.

void Menu::Background1() {
    // The names count from one and the indices from zero, so Background7 picks 6.
    Pick(backgroundRow(), 0);
}
void Menu::Background2() {
    Pick(backgroundRow(), 1);
}
void Menu::Background3() {
    Pick(backgroundRow(), 2);
}
void Menu::Background4() {
    Pick(backgroundRow(), 3);
}
void Menu::Background5() {
    Pick(backgroundRow(), 4);
}
void Menu::Background6() {
    Pick(backgroundRow(), 5);
}
void Menu::Background7() {
    Pick(backgroundRow(), 6);
}

// Vibration setting.

// Set-up (flip false) shows what is stored; a press (flip true) flips it when the
// shown indicator agrees with it. A value the menu never writes changes nothing.
void Menu::SwitchStored(const char* key, const Ref<SceneObject>& on, const Ref<SceneObject>& off,
                        bool flip) {
    // The keys say "off", so a stored 0 shows the `on` indicator and a stored 1 the `off` one. A
    // press on a stored 0 with `on` showing writes 1 and swaps the two; if the indicator disagrees
    // with the store, neither branch runs.
    Store& store = engine().store();
    if (store.Read(key, 0) == 0 && (!flip || on->shown())) {
        if (flip) store.Write(key, 1);
        on->SetShown(!flip);
        off->SetShown(flip);
        // Without this return a press would undo itself: the store now holds 1 and `off` is shown,
        // which is just what the second test looks for.
        return;
    }
    if (store.Read(key, 0) == 1 && (!flip || off->shown())) {
        if (flip) store.Write(key, 0);
        on->SetShown(flip);
        off->SetShown(!flip);
    }
}

void Menu::VibrateModeSet() {
    SwitchStored(kVibrationOffKey, von, voff, false);
}

void Menu::VibrateChange() {
    SwitchStored(kVibrationOffKey, von, voff, true);
}

void Menu::SoundModeSet() {
    SwitchStored(kSoundOffKey, son, soff, false);
}

void Menu::SoundChange() {
    SwitchStored(kSoundOffKey, son, soff, true);
}

// Skill and lengths.

namespace {

// The order matters: a value's position here is also the position of its button in the row that
// ShowLengths marks, and the handlers below pick by the same index.
constexpr std::array<int, 3> kTimerChoices{30, 60, 120};
constexpr std::array<int, 3> kLivesChoices{3, 5, 7};

// An index of -1 matches no button and dims the whole row; empty entries are skipped but keep
// their place in the count.
void MarkChosen(const std::vector<Ref<Image>>& row, int chosen) {
    for (int j = 0; j < static_cast<int>(row.size()); ++j)
        if (Image* i = row[static_cast<size_t>(j)].get())
            i->SetColour(WhiteAt(j == chosen ? kChosenAlpha : kOtherAlpha));
}

int IndexOf(const std::array<int, 3>& choices, int v) {
    for (int j = 0; j < 3; ++j)
        if (choices[static_cast<size_t>(j)] == v) return j;
    // A stored value that is not on offer, such as 45 seconds, ends here and leaves no button
    // marked; 60 would have given 1.
    return -1;
}

}  // namespace

void Menu::ShowLengths() {
    const GameData& g = shared();
    MarkChosen(difficultybuttons, g.difficulty);
    MarkChosen(timerlengthbuttons, IndexOf(kTimerChoices, g.timerseconds));
    MarkChosen(knockoutlengthbuttons, IndexOf(kLivesChoices, g.knockoutlives));
    // The clock stands still while the ball waits to be served: it counts play, not time.
    if (timercaption)
        timercaption->SetText(std::to_string(g.timerseconds) + " S OF PLAY - MOST POINTS WINS");
    if (knockoutcaption)
        knockoutcaption->SetText(std::to_string(g.knockoutlives) +
                                 " LIVES EACH - LAST ONE STANDING WINS");
    // The hearts stand centred for the most there are; the row moves so the shown ones are.
    const std::pair<Ref<SceneObject>*, std::vector<Ref<SceneObject>>*> sides[] = {
        {&leftheartrow, &lefthearts}, {&rightheartrow, &righthearts}};
    for (auto [row, hearts] : sides) {
        // Two hearts are needed to measure the spacing, so a shorter row is left as it stands.
        if (!*row || hearts->size() < 2) continue;
        const int most = static_cast<int>(hearts->size());
        const int shown = std::clamp(g.knockoutlives, 0, most);
        for (int i = 0; i < most; ++i) (*hearts)[static_cast<size_t>(i)]->SetShown(i < shown);
        // Moves the row by half the width of the hidden hearts. With seven hearts 40 apart and 3
        // lives, 4 are hidden and the row moves 40 * 4 / 2 = 80. The step keeps its sign, so a row
        // laid out from right to left moves the other way. The row's vertical offset is set to 0.
        const float step =
            (*hearts)[1]->Get<UiRect>()->offset().x - (*hearts)[0]->Get<UiRect>()->offset().x;
        (*row)->Get<UiRect>()->SetOffset({step * static_cast<float>(most - shown) / 2, 0});
    }
}

// Runs after a setter has changed the data: keeps it, then redraws from what the data now holds,
// not from the button pressed.
void Menu::LengthChosen() {
    shared().Keep(engine());
    ShowLengths();
}

// The difficulty number doubles as the button's position in `difficultybuttons`, which is how
// ShowLengths marks it.
void Menu::Easy() {
    shared().SetDifficulty(0);
    LengthChosen();
}
void Menu::Normal() {
    shared().SetDifficulty(1);
    LengthChosen();
}
void Menu::Hard() {
    shared().SetDifficulty(2);
    LengthChosen();
}
void Menu::Timer30() {
    shared().SetTimerSeconds(kTimerChoices[0]);
    LengthChosen();
}
void Menu::Timer60() {
    shared().SetTimerSeconds(kTimerChoices[1]);
    LengthChosen();
}
void Menu::Timer120() {
    shared().SetTimerSeconds(kTimerChoices[2]);
    LengthChosen();
}
void Menu::Lives3() {
    shared().SetKnockoutLives(kLivesChoices[0]);
    LengthChosen();
}
void Menu::Lives5() {
    shared().SetKnockoutLives(kLivesChoices[1]);
    LengthChosen();
}
void Menu::Lives7() {
    shared().SetKnockoutLives(kLivesChoices[2]);
    LengthChosen();
}

// Quitting.

void Menu::AskExit() {
    quitcard->SetShown(true);
    // Each handler that opens or closes a card makes this call after changing what is shown.
    engine().AnnounceAtFrameEnd();
}

void Menu::KeepPlaying() {
    quitcard->SetShown(false);
    engine().AnnounceAtFrameEnd();
}

void Menu::ShowOptions() {
    optionscard->SetShown(true);
    engine().AnnounceAtFrameEnd();
}

void Menu::CloseOptions() {
    optionscard->SetShown(false);
    engine().AnnounceAtFrameEnd();
}

// One back press does one thing, and the order of the tests decides which. With the options open,
// the first press closes them, the second asks about quitting and the third takes that question
// away.
void Menu::OnFrame() {
    if (!engine().input().backPressed()) return;
    // The intro card and a match about to open take no back.
    if ((introbutton && introbutton->shown()) || irisanimatiogameobject->shown()) return;
    if (quitcard->shown()) return KeepPlaying();
    // A true result means the online part used the press, so nothing further down may act on it.
    if (online && online->Back()) return;
    if (recordscard && recordscard->shown()) return CloseRecords();
    if (optionscard && optionscard->shown()) return CloseOptions();
    AskExit();
}

// The records card.

void Menu::ShowRecords() {
    // Read again at each opening, so the card shows the records as they are now.
    const Records r = Records::Load(engine());
    bool any = r.besttimerscore > 0 || r.longestrally > 0;
    for (int d = 0; d < rules::kDifficultyCount; ++d)
        for (int m = 0; m < Records::kModes; ++m) {
            const int won = r.wins[static_cast<size_t>(d)][static_cast<size_t>(m)];
            const int lost = r.losses[static_cast<size_t>(d)][static_cast<size_t>(m)];
            // A single decided match in any cell is enough to show the table, even if both best
            // values are still zero.
            any = any || won + lost > 0;
            // Cells run row by row, one row per difficulty: with two modes, difficulty 1 and mode
            // 0 land in cell 2. A missing cell is skipped, but its counts have already been added
            // to `any`.
            const size_t cell = static_cast<size_t>(d * Records::kModes + m);
            if (cell < recordcells.size() && recordcells[cell])
                recordcells[cell]->SetText(std::to_string(won) + " - " + std::to_string(lost));
        }
    if (besttimerlabel)
        besttimerlabel->SetText("BEST TIMER SCORE: " + std::to_string(r.besttimerscore));
    if (longestrallylabel)
        longestrallylabel->SetText("LONGEST RALLY: " + std::to_string(r.longestrally) + " HITS");
    // Either the table or the notice is shown, never both, and each is settled before the card
    // itself appears.
    recordstable->SetShown(any);
    norecords->SetShown(!any);
    recordscard->SetShown(true);
    engine().AnnounceAtFrameEnd();
}

void Menu::CloseRecords() {
    recordscard->SetShown(false);
    engine().AnnounceAtFrameEnd();
}

}  // namespace rally
