#pragma once
// The player's best results, kept on this device only: wins and losses
// against the computer by skill and mode, online ones by mode, the best timer score and the longest
// rally. They live in their own file beside the settings (records.txt), read
// and written through the engine's store, so the file is bounded, written
// whole or not at all, and a damaged one reads as no records, with a log line.
#include <array>
#include <map>
#include <string>

#include "common/rules.h"

namespace rally {

class Engine;

struct Records {
    static constexpr const char* kFileName = "records.txt";
    // No count goes past this: a file edited by hand cannot make it overflow.
    static constexpr int kMost = 999999;
    enum Mode { kTimer = 0, kKnockout = 1 };
    static constexpr int kModes = 2;

    // [difficulty][mode]: matches of one person against the computer.
    std::array<std::array<int, kModes>, rules::kDifficultyCount> wins{};
    std::array<std::array<int, kModes>, rules::kDifficultyCount> losses{};
    // [mode]: online matches against a friend on another phone.
    std::array<int, kModes> onlinewins{};
    std::array<int, kModes> onlinelosses{};
    // The most points a person scored in one timer match.
    int besttimerscore = 0;
    // The most paddle hits in one exchange of a match with a person in it.
    int longestrally = 0;

    // The records file beside the engine's settings file; "" while the
    // settings are kept in memory only (tests, replays), where nothing is kept.
    static std::string PathFor(const Engine& e);
    // The file's values as read (a recording's header holds them); in a
    // replay, the recording's, kept in memory.
    static std::map<std::string, int> Values(Engine& e);
    // What the file holds; no records when there is none or it is damaged.
    static Records Load(Engine& e);
    // Writes them all in one save; false when that failed (logged once).
    bool Save(Engine& e) const;
};

// A decided match as the records take it: left and right are the final
// scores (timer) or the lives left (knockout).
struct MatchRecord {
    bool personLeft = false, personRight = false;
    bool timerMode = true;
    int difficulty = rules::kNormal;
    int left = 0, right = 0;
    int longestRally = 0;
    int onlineSide = -1;  // online: this phone's side (0 left, 1 right); its wins are online ones
};
// Adds a decided match to the records on file. A match of two computers
// leaves them as they are.
void RecordMatch(Engine& e, const MatchRecord& m);

}  // namespace rally
