#pragma once
// The program's command line.
#include <string>
#include <vector>

namespace rally {

struct Options {
    bool headless = false;
    int fps = 60;
    double seconds = -1;  // < 0: not given
    long frames = -1;     // < 0: not given
    bool seeded = false;
    unsigned long long seed = 0;
    int scene = 0;
    int width = 1280, height = 720;
    double density = 0;  // pixels per point; 0: not given
    bool fullscreen = false;
    std::string trace, script, dataDir, record, replay, frameTimes;
    bool anyVersion = false;
    std::vector<std::string> set;  // the options given, for the replay's checks
};

// What the command line asks for. When `exitCode` is 0 or more the program
// prints `message` (to stdout for 0, stderr otherwise) and exits with it.
struct ParsedOptions {
    Options options;
    int exitCode = -1;
    std::string message;
};

// `args` without the program's name.
ParsedOptions ParseOptions(const std::vector<std::string>& args);

// Refuses one file named by two options where either writes it (--record
// and --trace, --replay and --record, --script and --trace...), by any two
// names: "" or what is wrong. It looks at the files, so main asks it after
// parsing.
std::string CheckFiles(const Options& o);

// The usage text that --help prints.
const char* UsageText();

// Where the settings file lives without --data-dir: $XDG_DATA_HOME/rally or
// ~/.local/share/rally; "" when neither is set.
std::string DefaultDataDir();

// The settings file in data folder `dir`; "" (settings in memory) for "".
std::string SettingsFile(std::string dir);

}  // namespace rally
