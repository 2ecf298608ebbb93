// Scene 3: the knockout match. A few lives a side (five unless chosen);
// a missed ball costs its side one.
#include <string>
#include <vector>

#include "common/game_data.h"
#include "scenes/figures.h"
#include "scenes/match_common.h"
#include "scenes/match_tuning.h"
#include "scenes/scenes.h"

namespace rally {

namespace t = tuning;

void BuildKnockoutMatchScene(Engine& e) {
    MatchScene<KnockoutRoles> m = BuildMatchScene<KnockoutRoles>(e);
    GameManagerMultiPlayer& gm = *m.gm;
    // The chosen lives a side, when the shared data is there to say.
    const GameData* gd = gm.gamedata ? gm.gamedata->Get<GameData>() : nullptr;
    gm.lives = gd ? gd->knockoutlives : rules::kLives;

    // Each side's hearts in a row over its half, lost from the centre outwards;
    // a cross takes each lost heart's place.
    for (int s = 0; s < 2; ++s) {
        MultiPlayerScoreSystem& z = *m.zone[s];
        const float x = s == 0 ? 0.25f : 0.75f;
        const float outwards = s == 0 ? -1.0f : 1.0f;
        const std::string who = s == 0 ? "Player 1" : "Player 2";
        for (int k = 0; k < gm.lives; ++k) {
            const Vec2 at{outwards *
                              (static_cast<float>(k) - static_cast<float>(gm.lives - 1) / 2.0f) *
                              t::kLifeSpacing,
                          0};
            const Vec2 size{t::kLifeSize, t::kLifeSize};
            const std::string n = std::to_string(k + 1);
            SceneObject& life =
                MakeIcon(e, who + " Life " + n, {x, 1}, at, size, figures::Heart, t::kLifeColour);
            z.lives.push_back(&life);
            SceneObject& cross = MakeIcon(e, who + " Lost Life " + n, {x, 1}, at, size,
                                          figures::Cross, t::kLostLifeColour, false);
            for (SceneObject* o : {&life, &cross})
                m.fit->wallitems.push_back({o->Get<UiRect>(), true, t::kHudGap});
            cross.Add<Animation>().SetEnterClip(MarkPopClip());
            z.cross.push_back(&cross);
        }
        z.gameoversound = &m.side[s].zoneObject->Add<SoundSource>(t::kLastLifeClip);
    }
    gm.leftpoint = m.zone[0];
    gm.rightpoint = m.zone[1];

    FinishMatchScene(e, m);
}

}  // namespace rally
