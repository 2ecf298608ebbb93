#pragma once
// The menu: side, mode, colour, background and vibration choices; match start; quit.
#include <vector>

#include "engine/engine.h"
#include "engine/ui.h"

namespace rally {

class GameData;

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

    void OnCreate() override;
    void OnStart() override;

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
};

}  // namespace rally
