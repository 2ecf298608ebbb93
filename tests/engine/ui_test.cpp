// The user-interface model: controls pressed by the pointer and by name.
#include "engine/ui.h"

#include <gtest/gtest.h>

#include "engine/engine.h"

namespace rally {
namespace {

TEST(Controls, PointerClickOnAControlRunsItsHandler) {
    Engine e;
    int clicks = 0;
    e.RegisterScene(0, "s", [&](Engine& en) {
        auto& b = en.CreateObject("Btn");
        b.Add<UiRect>(Vec2{0.5f, 0.5f}, Vec2{0, 0}, Vec2{200, 100});
        b.Add<Control>().onPress = [&] { ++clicks; };
    });
    e.LoadSceneNow(0);
    e.input().PointerDown({640, 360});
    e.input().PointerUp();
    e.RunFrame(0.01);
    e.RunFrame(0.01);
    EXPECT_EQ(clicks, 1);
    e.input().PointerDown({10, 10});  // off the control
    e.RunFrame(0.01);
    e.input().PointerUp();
    e.RunFrame(0.01);
    EXPECT_EQ(clicks, 1);
    e.input().PressControl("Btn");
    e.input().PressControl("Nothing");
    e.RunFrame(0.01);
    EXPECT_EQ(clicks, 2);
}

// The controls are looked for among the objects once and again only after
// objects or components come or go: each change must be seen.
TEST(Controls, ControlsThatComeAndGoAfterTheFirstFrameAreFound) {
    Engine e;
    int clicks = 0;
    SceneObject* plain = nullptr;
    e.RegisterScene(0, "s", [&](Engine& en) {
        plain = &en.CreateObject("Late");
        plain->Add<UiRect>(Vec2{0.5f, 0.5f}, Vec2{0, 0}, Vec2{200, 100});
    });
    e.LoadSceneNow(0);
    auto found = [&](const char* name) {
        e.input().PressControl(name);
        e.RunFrame(0.01);
        const auto presses = e.trace().Find("control");
        return !presses.empty() && presses.back().field("found") == "true";
    };
    EXPECT_FALSE(found("Late"));
    plain->Add<Control>().onPress = [&] { ++clicks; };  // a component on a known object
    EXPECT_TRUE(found("Late"));
    auto& made = e.CreateObject("Made");  // a new object
    made.Add<UiRect>(Vec2{0.5f, 0.5f}, Vec2{0, 0}, Vec2{200, 100});
    made.Add<Control>().onPress = [&] { clicks += 10; };
    EXPECT_TRUE(found("Made"));
    auto click = [&] {
        e.input().PointerDown({640, 360});
        e.input().PointerUp();
        e.RunFrame(0.01);
        e.RunFrame(0.01);
    };
    click();                // Made is drawn over Late
    EXPECT_EQ(clicks, 21);  // pressed by name once each, then Made by the pointer
    e.Destroy(made);
    e.RunFrame(0.01);
    EXPECT_FALSE(found("Made"));
    click();
    EXPECT_EQ(clicks, 22);
}

}  // namespace
}  // namespace rally
