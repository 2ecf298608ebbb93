/*
 * Turns the command line into an `Options`, driven by the table `kOptions`. `Parse` finds each
 * argument's row, which stores the value through its own `read` function or, for a path, through
 * `TakePath`; `CheckTogether` then judges the whole set. The usage text and `CheckFiles` walk the
 * same table, so a new row is parsed, documented and, if it names a file, checked for clashes.
 * Errors travel as strings, "" meaning none, until `ParseOptions` turns them into an exit status
 * and a message.
 */
#include "app/options.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdlib>

#include "engine/files.h"

namespace rally {

namespace {

// The browser build cannot catch exceptions: errors travel as values.
template <class T>
std::string Number(const std::string& opt, const std::string& s, T lo, T hi, T& out) {
    T v{};
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // The whole text must be the number: "60x" stops short of the end, and an empty,
    // signed-with-plus or overflowing one sets `ec`. `out` is left alone on refusal.
    if (ec != std::errc() || p != s.data() + s.size() || v < lo || v > hi)
        return opt + " takes a number from " + std::to_string(lo) + " to " + std::to_string(hi) +
               ", got '" + s + "'";
    out = v;
    return "";
}

// A decimal number from `lo` to `hi`; false for anything else.
bool Decimal(const std::string& s, double lo, double hi, double& out) {
    char* end = nullptr;
    // strtod sets errno on a range error but does not clear it on success, so an old value would
    // refuse a good number.
    errno = 0;
    out = std::strtod(s.c_str(), &end);
    // An empty string leaves `end` on its terminator, hence the separate test. The range test also
    // refuses "nan", which fails every comparison, and "inf". `out` has been written even when
    // this is false; the callers then report an error, which ends the parse.
    return !s.empty() && !*end && !errno && out >= lo && out <= hi;
}

// One option: how it is written, what --help says of it, how its value is read.
struct Option {
    // A row has either `read` or `path`; the one with neither is taken for --help. A null `value`
    // means that no further argument is consumed.
    const char* name = nullptr;
    const char* value = nullptr;  // what it takes, in the usage; null for a switch
    const char* help = nullptr;   // lines after the first are indented under it
    // Reads the value (the option itself for a switch) into the options:
    // "" or what is wrong. Null for --help, which stops the reading.
    std::string (*read)(const std::string& opt, const std::string& v, Options& o) = nullptr;
    // A file or folder the option names, and what the run does with it.
    enum class Use { None, Reads, Writes, Folder };
    Use use = Use::None;
    std::string Options::*path = nullptr;
};

// Fills the option's path; no path is empty.
std::string TakePath(const Option& opt, const std::string& v, Options& o) {
    if (v.empty())
        return std::string(opt.name) + " takes the name of a " +
               (opt.use == Option::Use::Folder ? "folder" : "file") + ", got an empty one";
    // `opt.path` is a pointer to a member of `Options`, so this one function serves all the path
    // rows.
    o.*opt.path = v;
    return "";
}

// The order here is the order in the usage text.
const Option kOptions[] = {
    {"--headless", nullptr, "run without a window or audio device, on a virtual clock",
     [](const std::string&, const std::string&, Options& o) {
         o.headless = true;
         return std::string();
     }},
    {"--fps", "N", "frames a second of the virtual clock (default 60)",
     [](const std::string& opt, const std::string& v, Options& o) {
         return Number(opt, v, 1, 1000, o.fps);
     }},
    {"--seconds", "S", "stop after S seconds of game time",
     [](const std::string&, const std::string& v, Options& o) {
         if (Decimal(v, 0, 86400, o.seconds)) return std::string();
         return "--seconds takes a number of seconds from 0 to 86400, got '" + v + "'";
     }},
    {"--frames", "N", "stop after N frames",
     [](const std::string& opt, const std::string& v, Options& o) {
         // The bounds are long because `Number` deduces one type from both bounds and the field.
         return Number(opt, v, 0L, 100000000L, o.frames);
     }},
    {"--seed", "N", "seed the random draws (default: a fresh seed each run)",
     [](const std::string& opt, const std::string& v, Options& o) {
         // Tells --seed 0 from no seed at all, as `seed` is 0 in both cases.
         o.seeded = true;
         return Number(opt, v, 0ULL, ~0ULL, o.seed);
     }},
    {"--scene", "N", "open scene N first (0 splash, 1 menu, 2 timer match, 3 knockout match)",
     [](const std::string& opt, const std::string& v, Options& o) {
         return Number(opt, v, 0, 3, o.scene);
     }},
    {"--screen", "WxH", "screen (window) size in pixels (default 1280x720)",
     [](const std::string& opt, const std::string& v, Options& o) {
         auto x = v.find('x');
         if (x == std::string::npos) return std::string("--screen takes WxH, e.g. 1280x720");
         // "1280x720" splits into "1280" and "720". Only the first x splits, so "800x600x2" is
         // refused for its height "600x2". A bad width is reported before the height is read.
         std::string err = Number(opt, v.substr(0, x), 1, 16384, o.width);
         return err.empty() ? Number(opt, v.substr(x + 1), 1, 16384, o.height) : err;
     }},
    {"--density", "D",
     "pixels per point of the headless screen, 0.5 to 8 (default 1; a\n"
     "phone is 2 to 4); a window takes its own",
     [](const std::string&, const std::string& v, Options& o) {
         // The lower bound keeps a given density above 0, the value that stands for "not given".
         if (Decimal(v, 0.5, 8, o.density)) return std::string();
         return "--density takes a number of pixels per point from 0.5 to 8, got '" + v + "'";
     }},
    {"--fullscreen", nullptr, "open full screen",
     [](const std::string&, const std::string&, Options& o) {
         o.fullscreen = true;
         return std::string();
     }},
    {"--trace", "FILE", "write what happens as JSON Lines to FILE", nullptr, Option::Use::Writes,
     &Options::trace},
    {"--script", "FILE", "feed the input timeline in FILE", nullptr, Option::Use::Reads,
     &Options::script},
    {"--frame-times", "FILE", "write every shown frame's start and drawing time (in a window)",
     nullptr, Option::Use::Writes, &Options::frameTimes},
    {"--data-dir", "DIR", "keep the settings file in DIR", nullptr, Option::Use::Folder,
     &Options::dataDir},
    {"--record", "FILE", "write a recording of the session to FILE, for a replay", nullptr,
     Option::Use::Writes, &Options::record},
    {"--replay", "FILE", "run a recorded session again, frame for frame (headless only)", nullptr,
     Option::Use::Reads, &Options::replay},
    {"--any-version", nullptr, "replay a recording made by another version of rally anyway",
     [](const std::string&, const std::string&, Options& o) {
         o.anyVersion = true;
         return std::string();
     }},
    {"--help", nullptr, "show this text", nullptr},
};

// The usage text, from the table: each option, then what it does from column 22.
std::string MakeUsage() {
    std::string u = "usage: rally [options]\n";
    const std::string indent(22, ' ');
    for (const Option& opt : kOptions) {
        std::string head =
            "  " + std::string(opt.name) + (opt.value ? " " : "") + (opt.value ? opt.value : "");
        // Pads to column 22, or by two spaces where the head is longer. "  --fps N" has 9
        // characters and gets 13 spaces; "  --frame-times FILE" has 20 and gets just two.
        head.resize(std::max(head.size() + 2, indent.size()), ' ');
        u += head;
        for (const char* c = opt.help; *c; ++c)
            u += *c == '\n' ? "\n" + indent : std::string(1, *c);
        u += "\n";
    }
    return u;
}

// Built on the first call and kept until the program ends, so the pointer `UsageText` hands out
// stays valid.
const std::string& Usage() {
    static const std::string usage = MakeUsage();
    return usage;
}

// Names match whole, so "--fps=30" is unknown. "-h" has no row of its own: it matches the row with
// neither `read` nor `path`.
const Option* Find(const std::string& arg) {
    for (const Option& opt : kOptions)
        if (arg == opt.name || (arg == "-h" && !opt.read && !opt.path)) return &opt;
    return nullptr;
}

// What no single option can tell: the ones that do not go together.
std::string CheckTogether(const Options& o) {
    if (!o.frameTimes.empty() && o.headless) return "--frame-times needs a window";
    if (!o.replay.empty()) {
        if (!o.headless) return "--replay needs --headless";
        // Looks at the options given rather than at their values: --fps 60 equals the default and
        // could not be told from no --fps.
        for (const char* taken : {"--script", "--seed", "--scene", "--screen", "--density", "--fps",
                                  "--seconds", "--fullscreen"})
            if (std::find(o.set.begin(), o.set.end(), taken) != o.set.end())
                return std::string(taken) + " does not go with --replay: the recording sets it";
    }
    if (o.anyVersion && o.replay.empty()) return "--any-version goes with --replay";
    if (o.density > 0 && !o.headless) return "--density needs --headless";
    return "";
}

// Returns "" or what is wrong with the command line.
std::string Parse(const std::vector<std::string>& args, Options& o, bool& help) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Records options only, since a value is stepped over below: in "--trace --seed", "--seed"
        // is a file name and does not count as given.
        o.set.push_back(a);
        const Option* opt = Find(a);
        if (!opt) return "unknown option '" + a + "'";
        // Stops at once, so "--help --bogus" shows the help while "--bogus --help" is refused.
        // `CheckTogether` is skipped too.
        if (!opt->read && !opt->path) {  // --help, -h
            help = true;
            return "";
        }
        if (opt->value && i + 1 >= args.size()) return a + " needs a value";
        // Takes the next argument whatever it looks like, a leading dash included. `a` still
        // refers to the option after the step, being bound to the element and not to `i`.
        const std::string& v = opt->value ? args[++i] : a;
        if (std::string err = opt->path ? TakePath(*opt, v, o) : opt->read(a, v, o); !err.empty())
            return err;
    }
    return CheckTogether(o);
}

}  // namespace

std::string CheckFiles(const Options& o) {
    struct Named {
        std::string what, path;
        bool writes;
    };
    std::vector<Named> files;
    // --data-dir is left out as a folder; the settings file inside it joins the list below.
    for (const Option& opt : kOptions)
        if (opt.path && opt.use != Option::Use::Folder && !(o.*opt.path).empty())
            files.push_back({opt.name, o.*opt.path, opt.use == Option::Use::Writes});
    if (!o.replay.empty()) {
        // A replay keeps its settings in memory and writes no settings file.
    } else if (std::string settings = SettingsFile(o.dataDir); !settings.empty()) {
        files.push_back({"the settings file of --data-dir", settings, true});
    }
    // Compares each pair once. One writer is enough for a clash, while two options that only read
    // may share a file.
    for (size_t i = 0; i < files.size(); ++i)
        for (size_t j = i + 1; j < files.size(); ++j)
            if ((files[i].writes || files[j].writes) &&
                FileKey(files[i].path) == FileKey(files[j].path))
                return files[i].what + " and " + files[j].what + " name one file (" +
                       files[j].path + "): each needs its own";
    return "";
}

const char* UsageText() {
    return Usage().c_str();
}

ParsedOptions ParseOptions(const std::vector<std::string>& args) {
    ParsedOptions r;
    bool help = false;
    // On a refusal `r.options` may hold the values read before the error.
    if (std::string err = Parse(args, r.options, help); !err.empty()) {
        r.exitCode = 2;
        r.message = "rally: " + err + "\n" + Usage();
        return r;
    }
    if (help) {
        r.exitCode = 0;
        r.message = Usage();
    }
    // Without help `exitCode` is still -1 here, which tells the caller to run.
    return r;
}

std::string DefaultDataDir() {
    // An empty or relative value is passed over, and HOME is tried instead.
    if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x == '/')
        return std::string(x) + "/rally";
    if (const char* h = std::getenv("HOME"); h && *h) return std::string(h) + "/.local/share/rally";
    return "";
}

std::string SettingsFile(std::string dir) {
    // Trailing slashes go, but a lone "/" stays: "/data//" gives "/data/settings.txt" and "///"
    // gives "/settings.txt".
    if (dir.empty()) return "";
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    return dir + (dir == "/" ? "" : "/") + "settings.txt";
}

}  // namespace rally
