#include "common/records.h"

#include <algorithm>
#include <filesystem>
#include <map>

#include "engine/engine.h"
#include "engine/files.h"

namespace rally {

namespace {

// Keys in the file: w<difficulty><mode> and l<difficulty><mode> ("w1t" is a
// NORMAL timer win), "best" and "rally".
std::string RecordKey(char what, int difficulty, int mode) {
    return std::string(1, what) + std::to_string(difficulty) +
           (mode == Records::kTimer ? "t" : "k");
}

// ow<mode> and ol<mode>: online wins and losses ("owk" a knockout win).
std::string OnlineKey(char what, int mode) {
    return std::string("o") + what + (mode == Records::kTimer ? "t" : "k");
}

int Bounded(int v) {
    // Negative numbers become 0, so a count is never below zero whatever the file holds.
    return std::clamp(v, 0, Records::kMost);
}

// Long enough for another copy's load, add and save on a slow phone; a copy
// stuck beyond it does not hold this one's result back for ever.
constexpr double kLockSeconds = 3;

void OpenStore(Engine& e, Store& s, const std::string& path) {
    s.SetName("records");
    s.SetLogger(&e.log());
    s.Open(path);
}

}  // namespace

std::string Records::PathFor(const Engine& e) {
    // The cast is there to call store() on a const engine; only the path is read.
    const std::string& settings = const_cast<Engine&>(e).store().path();
    if (settings.empty()) return "";
    const std::filesystem::path folder = std::filesystem::path(settings).parent_path();
    return (folder / kFileName).string();
}

std::map<std::string, int> Records::Values(Engine& e) {
    if (auto* kept = e.store().besideInMemory(kFileName)) return *kept;
    const std::string path = PathFor(e);
    if (path.empty()) return {};
    Store s;
    OpenStore(e, s, path);
    return s.values();
}

Records Records::Load(Engine& e) {
    Records r;
    Store s;
    s.OpenInMemory(Values(e));
    for (int d = 0; d < rules::kDifficultyCount; ++d)
        for (int m = 0; m < kModes; ++m) {
            r.wins[static_cast<size_t>(d)][static_cast<size_t>(m)] =
                Bounded(s.Read(RecordKey('w', d, m)));
            r.losses[static_cast<size_t>(d)][static_cast<size_t>(m)] =
                Bounded(s.Read(RecordKey('l', d, m)));
        }
    for (int m = 0; m < kModes; ++m) {
        r.onlinewins[static_cast<size_t>(m)] = Bounded(s.Read(OnlineKey('w', m)));
        r.onlinelosses[static_cast<size_t>(m)] = Bounded(s.Read(OnlineKey('l', m)));
    }
    r.besttimerscore = Bounded(s.Read("best"));
    r.longestrally = Bounded(s.Read("rally"));
    return r;
}

bool Records::Save(Engine& e) const {
    auto* kept = e.store().besideInMemory(kFileName);
    const std::string path = PathFor(e);
    if (path.empty() && !kept) return true;
    std::map<std::string, int> values;
    for (int d = 0; d < rules::kDifficultyCount; ++d)
        for (int m = 0; m < kModes; ++m) {
            values[RecordKey('w', d, m)] =
                Bounded(wins[static_cast<size_t>(d)][static_cast<size_t>(m)]);
            values[RecordKey('l', d, m)] =
                Bounded(losses[static_cast<size_t>(d)][static_cast<size_t>(m)]);
        }
    for (int m = 0; m < kModes; ++m) {
        values[OnlineKey('w', m)] = Bounded(onlinewins[static_cast<size_t>(m)]);
        values[OnlineKey('l', m)] = Bounded(onlinelosses[static_cast<size_t>(m)]);
    }
    values["best"] = Bounded(besttimerscore);
    values["rally"] = Bounded(longestrally);
    if (kept) {
        *kept = std::move(values);
        return true;
    }
    Store s;
    OpenStore(e, s, path);
    return s.Write(values);
}

void RecordMatch(Engine& e, const MatchRecord& m) {
    if (!m.personLeft && !m.personRight) return;
    const std::string path = Records::PathFor(e);
    const bool inMemory = e.store().besideInMemory(Records::kFileName) != nullptr;
    if (path.empty() && !inMemory) return;
    // Two copies of the game in one data folder: each load, add and save runs
    // whole under the lock, so neither overwrites the other's result.
    FileLock lock;
    if (!inMemory) {
        std::string why;
        std::error_code ec;  // a folder that cannot be made is said by the save
        std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
        if (!lock.Take(path + ".lock", kLockSeconds, why))
            e.log().Log("records: no lock (" + why + "), saving anyway");
    }
    Records r = Records::Load(e);
    if (m.onlineSide == 0 || m.onlineSide == 1) {
        // Only this phone's person is ours; the friend keeps their own records.
        const bool left = m.onlineSide == 0;
        const int you = left ? m.left : m.right, friendside = left ? m.right : m.left;
        const size_t mode = m.timerMode ? Records::kTimer : Records::kKnockout;
        if (you > friendside) r.onlinewins[mode] = Bounded(r.onlinewins[mode] + 1);
        if (you < friendside) r.onlinelosses[mode] = Bounded(r.onlinelosses[mode] + 1);
        if (m.timerMode) r.besttimerscore = std::max(r.besttimerscore, Bounded(you));
        r.longestrally = std::max(r.longestrally, Bounded(m.longestRally));
        r.Save(e);
        return;
    }
    if (m.personLeft != m.personRight) {
        const int you = m.personLeft ? m.left : m.right;
        const int cpu = m.personLeft ? m.right : m.left;
        const size_t d =
            static_cast<size_t>(std::clamp(m.difficulty, 0, rules::kDifficultyCount - 1));
        const size_t mode = m.timerMode ? Records::kTimer : Records::kKnockout;
        if (you > cpu) r.wins[d][mode] = Bounded(r.wins[d][mode] + 1);
        if (you < cpu) r.losses[d][mode] = Bounded(r.losses[d][mode] + 1);
    }
    if (m.timerMode) {
        if (m.personLeft) r.besttimerscore = std::max(r.besttimerscore, Bounded(m.left));
        if (m.personRight) r.besttimerscore = std::max(r.besttimerscore, Bounded(m.right));
    }
    r.longestrally = std::max(r.longestrally, Bounded(m.longestRally));
    r.Save(e);
}

}  // namespace rally
