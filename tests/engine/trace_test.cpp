// The trace's JSON: strings escaped so every line parses, numbers that always are.
#include "engine/trace.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "file_size_limit.h"

namespace rally {
namespace {

// Checks how values turn into JSON text, how an event becomes one line, and how a failed write
// comes to light. Each string case passes through Json twice: once to compare the escaped text,
// and once inside a TraceEvent, whose str() must undo the escaping and give back the original.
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
    // JSON has no spelling for infinity or NaN, so both become null and the line still parses.
    EXPECT_EQ(Json(1.0 / 0.0).text, "null");
    EXPECT_EQ(Json(0.0 / 0.0).text, "null");
    EXPECT_EQ(Json(-3).text, "-3");
    EXPECT_EQ(Json(true).text, "true");
    TraceEvent ev{1.5, 7, "te\"st", {{"k\"ey", Json("v")}, {"n", Json(2)}}};
    EXPECT_EQ(ev.ToJsonLine(), R"({"t":1.5000,"frame":7,"event":"te\"st","k\"ey":"v","n":2})");
    // field() gives the raw JSON text, and an absent name gives an empty string.
    EXPECT_EQ(ev.field("n"), "2");
    EXPECT_EQ(ev.field("missing"), "");
}

TEST(TraceFile, AWriteThatFailsIsReportedAtClose) {
    const std::string path = ::testing::TempDir() + "/rally_trace_" + std::to_string(::getpid());
    Trace t;
    ASSERT_TRUE(t.OpenFile(path)) << t.error();
    {
        // A line here takes about 48 bytes, so the second already passes 64. The limit ends with
        // the block, before Close().
        FileSizeLimit full(64);
        for (int i = 0; i < 10; ++i) t.Emit("scene", {{"index", Json(i)}});
    }
    EXPECT_FALSE(t.Close());
    EXPECT_NE(t.error().find("File too large"), std::string::npos) << t.error();
    std::remove(path.c_str());
    // A device is no trace file.
    EXPECT_FALSE(t.OpenFile("/dev/full"));
    EXPECT_EQ(t.error(), "not a regular file");
}

}  // namespace
}  // namespace rally
