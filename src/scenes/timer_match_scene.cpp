// Scene 2: the timer match. A point for every missed ball until the
// countdown runs out.
#include <string>

#include "common/game_data.h"
#include "scenes/figures.h"
#include "scenes/match_common.h"
#include "scenes/match_tuning.h"
#include "scenes/scenes.h"

namespace rally {

namespace t = tuning;

void BuildTimerMatchScene(Engine& e) {
    MatchScene<TimerRoles> m = BuildMatchScene<TimerRoles>(e);
    GameManager& gm = *m.gm;
    // The chosen seconds of play, when the shared data is there to say.
    const GameData* gd = gm.gamedata ? gm.gamedata->Get<GameData>() : nullptr;
    gm.timer = gd ? static_cast<float>(gd->timerseconds) : t::kMatchSeconds;
    auto byTheTop = [&](SceneObject& o) {
        m.fit->wallitems.push_back({o.Get<UiRect>(), true, t::kHudGap});
        return &o;
    };
    byTheTop(MakeIcon(e, "Time Pill", {0.5f, 1}, {}, t::kTimePillSize, Figure::RoundRect,
                      t::kPillColour));
    gm.time = byTheTop(MakeLabel(e, "Time", {0.5f, 1}, {}, t::kTimePillSize,
                                 std::to_string(static_cast<int>(gm.timer)) + "s", t::kTimeFont,
                                 t::kLabelColour))
                  ->Get<Label>();

    // Each side's score in its top corner, and a big copy of it that pops up
    // over its half when it scores.
    Label* score[2];
    Label* pop[2];
    for (int s = 0; s < 2; ++s) {
        const float x = s == 0 ? 0.25f : 0.75f;
        const std::string who = s == 0 ? "Player 1" : "Player 2";
        SceneObject& label = *byTheTop(MakeLabel(e, who + " Score", {x, 1}, {}, t::kScoreSize, "0",
                                                 t::kScoreFont, t::kLabelColour));
        label.Add<Animation>().AddTriggerClip("score", ScoreBumpClip());
        score[s] = label.Get<Label>();
        SceneObject& big = MakeLabel(e, who + " Score Pop", {x, 0.5f}, {}, t::kPopSize, "0",
                                     t::kPopFont, t::kPopColour);
        auto& anim = big.Add<Animation>();
        anim.SetIdleClip(HiddenIdleClip());
        anim.AddTriggerClip("score", ScorePopClip());
        pop[s] = big.Get<Label>();
    }
    gm.player1score = score[0];
    gm.player2score = score[1];

    // The zone behind a paddle scores for the other side.
    for (int s = 0; s < 2; ++s) {
        Player2Scored& z = *m.zone[s];
        const int scorer = 1 - s;
        z.p21 = score[scorer];
        z.p22 = pop[scorer];
        z.scoreanim1 = score[scorer]->Get<Animation>();
        z.scoreanim2 = pop[scorer]->Get<Animation>();
    }

    SceneObject& equals = MakeIcon(e, "Equals", {0.5f, 0.5f}, {0, t::kMarkRise}, t::kEqualsSize,
                                   figures::Equals, t::kDrawMarkColour, false);
    equals.Add<Animation>().SetEnterClip(MarkPopClip());
    gm.equals = &equals;

    FinishMatchScene(e, m);
}

}  // namespace rally
