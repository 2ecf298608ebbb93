// The menu's layout tables: a name that is no object, or one placed twice in
// one layout, is refused before anything of the table is taken; a compact
// place serves upright until upright gives its own.
#include "frontend/menu_layout.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/engine.h"

namespace rally {
namespace {

struct Layout : ::testing::Test {
    void SetUp() override {
        e.RegisterScene(0, "menu", [](Engine&) {});
        e.LoadSceneNow(0);
        for (const char* name : {"A", "B"})
            e.CreateObject(name).Add<UiRect>(Vec2{0.5f, 0.5f}, Vec2{0, 0}, Vec2{100, 50});
        layout = &e.CreateObject("MenuLayout").Add<MenuLayout>();
    }
    Vec2 Offset(const char* name) { return e.FindByName(name)->Get<UiRect>()->offset(); }
    Engine e;
    MenuLayout* layout = nullptr;
};

TEST_F(Layout, RefusesUnknownAndRepeatedNamesAndTakesNothingOfSuchATable) {
    using Places = std::vector<MenuLayout::Place>;
    struct Case {
        const char* what;
        MenuLayout::Which layout;
        Places table;
        const char* error;
    };
    const Case cases[] = {
        {"a misspelt name", MenuLayout::Compact, {{"B", {7, 7}}, {"Aa", {1, 1}}}, "named Aa"},
        {"a name twice",
         MenuLayout::Compact,
         {{"B", {7, 7}}, {"A", {1, 1}}, {"A", {2, 2}}},
         "A placed twice"},
        {"a name a second table repeats",
         MenuLayout::Compact,
         {{"B", {7, 7}}, {"A", {3, 3}}},
         "A placed twice"},
        {"upright twice",
         MenuLayout::Upright,
         {{"B", {7, 7}}, {"A", {4, 4}}, {"A", {5, 5}}},
         "A placed twice"},
    };
    layout->Plan(MenuLayout::Compact, {{"A", {10, 20}, {60, 44}}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            layout->Plan(c.layout, c.table);
            ADD_FAILURE() << "taken";
        } catch (const std::invalid_argument& err) {
            EXPECT_NE(std::string(err.what()).find(c.error), std::string::npos) << err.what();
        }
    }
    // B was never taken: the faulty tables left it where it was built.
    e.screen().RequestSize(844 * 3, 390 * 3);
    e.screen().RequestDensity(3);
    e.RunFrame(0.01);
    layout->Apply();
    ASSERT_EQ(layout->current(), MenuLayout::Compact);
    EXPECT_EQ(Offset("A"), (Vec2{10, 20}));
    EXPECT_EQ(Offset("B"), (Vec2{0, 0}));
    // Upright takes the compact place until it is given one.
    e.screen().RequestSize(390 * 3, 844 * 3);
    e.RunFrame(0.01);
    layout->Apply();
    EXPECT_EQ(Offset("A"), (Vec2{10, 20}));
    layout->Plan(MenuLayout::Upright, {{"A", {0, -30}}});
    layout->Apply();
    EXPECT_EQ(Offset("A"), (Vec2{0, -30}));
}

}  // namespace
}  // namespace rally
