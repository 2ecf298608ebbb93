#pragma once
// The menu: side, mode, colour, background and vibration choices; match start;
// the records card; quit.
#include <vector>

#include "engine/engine.h"
#include "engine/ui.h"

namespace rally {

class GameData;
class OnlineEntry;

class Menu : public Behaviour {
  public:
    Ref<Image> leftplayer;
    Ref<Image> leftcpu;
    Ref<Image> rightplayer;
    Ref<Image> rightcpu;
    Ref<SceneObject> gd;
    std::vector<Ref<Image>> paddlecolorpalatte1;
    std::vector<Ref<Image>> paddlecolorpalatte2;
    std::vector<Ref<Image>> paddlerings1;
    std::vector<Ref<Image>> paddlerings2;
    std::vector<Ref<Image>> backgroundcolorpalatte;
    std::vector<Ref<Image>> backgroundrings;
    Ref<Image> paddle1;
    Ref<Image> paddle2;
    Ref<Sprite> background;
    int paddleselector = 0;
    int backgroundselector = 0;
    int exceptcolor = 0;
    Ref<Animation> paddlecolorselectoranim, paddlecolorselectoranim2, paddlecolorselectoranim3,
        paddlecolorselectoranim4;
    Ref<Animation> paddlecolorselectoranim5, paddlecolorselectoranim6, paddlecolorselectoranim7,
        paddlecolorselectoranim8;
    Ref<Animation> backgroundcolorselectoranim, backgroundcolorselectoranim2,
        backgroundcolorselectoranim3, backgroundcolorselectoranim4, backgroundcolorselectoranim5,
        backgroundcolorselectoranim6, backgroundcolorselectoranim7;
    Ref<Animation> circleanim1, circleanim2, circleanim3;
    Ref<Animation> logoanim;
    Ref<Animation> irisanim;
    Ref<SceneObject> intrologo;
    Ref<SceneObject> introbutton;
    Ref<SceneObject> irisanimatiogameobject;
    Ref<SceneObject> GameModeTimerImage, GameModeTimerText, GameModeTimerButton;
    Ref<SceneObject> GameModeKnockoutImage, GameModeknockoutText, GameModeKnockoutButton;
    Ref<SceneObject> lefttimerbutton, righttimerbutton;
    Ref<SceneObject> leftknockoutbutton, rightknockoutbutton;
    Ref<SceneObject> von, voff;
    // Sound indicators, on and off, like the vibration ones.
    Ref<SceneObject> son, soff;
    // The computer's skill choices (easy, normal, hard), drawn chosen or not.
    std::vector<Ref<Image>> difficultybuttons;
    // Each mode's length choices, shown with that mode: seconds of play, lives.
    Ref<SceneObject> timerlengths, knockoutlengths;
    std::vector<Ref<Image>> timerlengthbuttons, knockoutlengthbuttons;
    // The captions that say what the chosen lengths mean, and each side's hearts
    // (as many as the longest match has lives) in their row, with its rule.
    Ref<Label> timercaption, knockoutcaption;
    Ref<SceneObject> leftheartrow, rightheartrow;
    std::vector<Ref<SceneObject>> lefthearts, righthearts;
    Ref<Label> leftlivesrule, rightlivesrule;
    // The card that asks before the game quits.
    Ref<SceneObject> quitcard;
    // What we added to the design's menu: skill, lengths, sound, records.
    Ref<SceneObject> optionscard;
    // Online play's panel, where the page can play online: the back key
    // closes it before anything else.
    Ref<OnlineEntry> online;
    // The best-results card: its table (hidden while there is nothing to show)
    // and the line that says so instead.
    Ref<SceneObject> recordscard, recordstable, norecords;
    // [difficulty * 2 + mode] (timer, knockout): "WINS - LOSSES".
    std::vector<Ref<Label>> recordcells;
    Ref<Label> besttimerlabel, longestrallylabel;

    void OnCreate() override;
    void OnStart() override;
    // The back key (a phone's Back, Escape) closes the card on top; on the
    // menu itself it asks whether to quit, as QUIT does.
    void OnFrame() override;

    void GameInit();
    void IntroButton();
    void GameModeTimerPressed();
    void GameModeKnockoutPressed();
    void leftplayerpressed();
    void leftcpupressed();
    void rightplayerpressed();
    void rightcpupressed();
    void lv1();
    void lv2();
    void Exit();

    void Paddle1ColorSelectorStartAnimation();
    void Paddle2ColorSelectorStartAnimation();
    void BackgroundColorSelectorStartAnimation();

    // Colour pickers.
    void leftgreen();
    void leftblue();
    void leftpink();
    void leftred();
    void rightgreen();
    void rightblue();
    void rightpink();
    void rightred();
    void SaveColorDataManually();

    // Background picker.
    void Background1();
    void Background2();
    void Background3();
    void Background4();
    void Background5();
    void Background6();
    void Background7();

    // Vibration setting.
    void VibrateModeSet();
    void VibrateChange();

    // Sound setting: the same two steps as vibration's, under its own key.
    void SoundModeSet();
    void SoundChange();

    // The computer's skill.
    void Easy();
    void Normal();
    void Hard();
    // Match lengths.
    void Timer30();
    void Timer60();
    void Timer120();
    void Lives3();
    void Lives5();
    void Lives7();
    // Draws the chosen skill and lengths and says what they mean.
    void ShowLengths();

    // Quitting asks first: the quit control opens the card, whose QUIT runs Exit.
    void AskExit();
    void KeepPlaying();

    void ShowOptions();
    void CloseOptions();

    // The records card: read from the records file each time it opens.
    void ShowRecords();
    void CloseRecords();

  private:
    enum class Side { Left, Right };
    // One row of swatches with its rings, selection, selector animations and what it paints.
    struct SwatchRow;

    Routine level1();
    Routine level2();
    Routine OpenSceneAfterWait(int buildIndex);

    // Points `gd` at the live shared object when it is empty or about to go.
    void FindSharedData();
    GameData& shared();
    SwatchRow paddleRow(Side s);
    SwatchRow backgroundRow();
    void ChooseSide(Side s, bool person);
    void ShowChoice(const SwatchRow& r);
    void Pick(const SwatchRow& r, int index);
    void StartMatch(Routine level);
    // A skill or length pressed: kept in the settings, and shown.
    void LengthChosen();
    void SwitchStored(const char* key, const Ref<SceneObject>& on, const Ref<SceneObject>& off,
                      bool flip);
};

}  // namespace rally
