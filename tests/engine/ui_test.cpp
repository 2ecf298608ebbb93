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

}  // namespace
}  // namespace rally
