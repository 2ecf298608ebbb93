// The trace's JSON: strings escaped so every line parses, numbers that always are.
#include "engine/trace.h"

#include <gtest/gtest.h>

#include <string>

namespace rally {
namespace {

TEST(TraceJson, StringsAreEscapedAndReadBackAsTheyWere) {
    struct Case {
        std::string text, json;
    };
    const Case cases[] = {
        {"plain", R"("plain")"},
        {"say \"hi\"", R"("say \"hi\"")"},
        {"C:\\dir", R"("C:\\dir")"},
        {"two\nlines\r\tend", R"("two\nlines\r\tend")"},
        {std::string("nul\0bell\x07", 9), R"("nul\u0000bell\u0007")"},
        {"\x1f", R"("\u001f")"},
        {"caf\xc3\xa9 \xe2\x9c\x93", "\"caf\xc3\xa9 \xe2\x9c\x93\""},  // UTF-8 passes through
        {"", R"("")"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        EXPECT_EQ(Json(c.text).text, c.json);
        TraceEvent ev{0, 0, "log", {{"line", Json(c.text)}}};
        EXPECT_EQ(ev.str("line"), c.text);
    }
}

TEST(TraceJson, NumbersAndLines) {
    EXPECT_EQ(Json(0.25).text, "0.25");
    EXPECT_EQ(Json(1.0 / 0.0).text, "null");
    EXPECT_EQ(Json(0.0 / 0.0).text, "null");
    EXPECT_EQ(Json(-3).text, "-3");
    EXPECT_EQ(Json(true).text, "true");
    TraceEvent ev{1.5, 7, "te\"st", {{"k\"ey", Json("v")}, {"n", Json(2)}}};
    EXPECT_EQ(ev.ToJsonLine(), R"({"t":1.5000,"frame":7,"event":"te\"st","k\"ey":"v","n":2})");
    EXPECT_EQ(ev.field("n"), "2");
    EXPECT_EQ(ev.field("missing"), "");
}

TEST(TraceFile, AWriteThatFailsIsReportedAtClose) {
    Trace t;
    ASSERT_TRUE(t.OpenFile("/dev/full"));
    t.Emit("scene", {{"index", Json(1)}});
    EXPECT_FALSE(t.Close());
    EXPECT_NE(t.error().find("No space left on device"), std::string::npos) << t.error();
}

}  // namespace
}  // namespace rally
