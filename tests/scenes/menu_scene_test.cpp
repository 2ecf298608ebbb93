// The menu fits every landscape screen from 4:3 to 21:9: everything on screen, no two
// controls overlapping, each side's column on its own side.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frontend/front_end.h"
#include "platform/ui.h"

namespace rally::test {
namespace {

using Rect = RectTransform::ScreenRect;

bool Overlap(const Rect& a, const Rect& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

bool Under(const GameObject* o, const std::string& ancestor) {
    for (; o; o = o->parent())
        if (o->name() == ancestor) return true;
    return false;
}

// Drawn over the whole screen on purpose.
bool FullScreen(const GameObject& o) {
    for (const char* n : {"IntroLogo", "IntroIris", "IntroButton", "ClosingIris", "LeftColumn",
                          "RightColumn", "CentreColumn"})
        if (o.name() == n) return true;
    return false;
}

TEST(MenuLayout, FitsLandscapeScreensFromFourByThreeToTwentyOneByNine) {
    struct Screen {
        int w, h;
    };
    const Screen screens[] = {{1280, 720},  {1920, 1080}, {2400, 1080}, {2560, 1080},
                              {3440, 1440}, {1024, 768},  {2048, 1536}, {800, 600}};
    for (const Screen& s : screens) {
        SCOPED_TRACE(testing::Message() << s.w << "x" << s.h);
        const float w = static_cast<float>(s.w), h = static_cast<float>(s.h);
        FrontEnd f;
        f.e.screen().RequestSize(s.w, s.h);
        f.OpenMenu();
        f.Press("IntroButton");
        // Chosen swatches are drawn larger: check with one enlarged in every row.
        for (const char* c : {"LeftRed", "RightGreen", "Background7"}) f.Press(c);
        for (const char* c : {"TimerModeButton", "KnockoutModeButton"}) f.Press(c);

        std::vector<std::pair<std::string, Rect>> controls;
        for (auto& o : f.e.objects()) {
            auto* rt = o->GetComponent<RectTransform>();
            if (!rt || FullScreen(*o)) continue;
            Rect r = rt->screenRect();
            EXPECT_TRUE(r.x >= 0 && r.y >= 0 && r.x + r.w <= w && r.y + r.h <= h)
                << o->name() << " leaves the screen";
            if (Under(o.get(), "LeftColumn")) {
                EXPECT_LT(r.x + r.w, w * 0.5f) << o->name();
            }
            if (Under(o.get(), "RightColumn")) {
                EXPECT_GT(r.x, w * 0.5f) << o->name();
            }
            if (o->GetComponent<Button>()) controls.emplace_back(o->name(), r);
        }
        for (size_t i = 0; i < controls.size(); ++i)
            for (size_t j = i + 1; j < controls.size(); ++j)
                EXPECT_FALSE(Overlap(controls[i].second, controls[j].second))
                    << controls[i].first << " overlaps " << controls[j].first;
    }
}

}  // namespace
}  // namespace rally::test
