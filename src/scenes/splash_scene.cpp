// The splash: the logo over the four paddle colours, then the menu after 2.5 s.
#include <string>

#include "frontend/intro.h"
#include "scenes/front_look.h"
#include "scenes/scenes.h"

namespace rally {

using namespace front;

// Logo, dots and tagline each run a 2.5 s clip that starts fading at 2.1 and is clear by 2.45, so
// they leave together; a new length has to go into all three.
void BuildSplashScene(Engine& e) {
    CameraAndBackdrop(e, "SplashBackground", kArenaColours[0]);
    e.CreateObject("SplashDirector").Add<intro>();

    Label& logo = AddLabel(e, "SplashLogo", nullptr, {0, 40}, "RALLY", 140, kInk, true);
    logo.object().Add<Animation>().SetEnterClip(
        Clip(2.5f, {Track(AnimProp::Alpha, {{0, 0}, {0.5f, 1}, {2.1f, 1}, {2.45f, 0}}),
                    Track(AnimProp::Scale, {{0, 0.85f}, {0.6f, 1}})}));

    // The four paddle colours pop in one after another under the logo.
    for (int i = 0; i < 4; ++i) {
        // Centres fall at -66, -22, 22 and 66, even around the logo's middle.
        SceneObject& dot = UiObject(e, "SplashDot" + std::to_string(i + 1), nullptr, {0.5f, 0.5f},
                                    {-66.0f + 44.0f * static_cast<float>(i), -70}, {22, 22});
        dot.Add<Image>(Figure::Circle, kPaddleColours[i]);
        // Starts run 0.35, 0.47, 0.59, 0.71. The second zero key at `at` holds the dot hidden
        // until then; without it the dot would grow from time 0.
        const float at = 0.35f + 0.12f * static_cast<float>(i);
        dot.Add<Animation>().SetEnterClip(Clip(
            2.5f, {Track(AnimProp::Scale, {{0, 0}, {at, 0}, {at + 0.18f, 1.2f}, {at + 0.28f, 1}}),
                   Track(AnimProp::Alpha, {{0, 1}, {2.1f, 1}, {2.45f, 0}})}));
    }

    Label& tagline =
        AddLabel(e, "SplashTagline", nullptr, {0, -130}, "TWO PADDLES. ONE BALL.", 40, kMuted);
    // Starts to show at 0.9, just as the last dot passes its largest size at 0.89.
    tagline.object().Add<Animation>().SetEnterClip(Clip(
        2.5f, {Track(AnimProp::Alpha, {{0, 0}, {0.9f, 0}, {1.3f, 1}, {2.1f, 1}, {2.45f, 0}})}));
}

}  // namespace rally
