/*
 * Writes the events of an online match as lines of text and reads such lines back. The writers
 * build each line from words parted by single spaces; ParseNetLine splits at whitespace, picks the
 * form by word count and leading words, then checks each value's range. Sides are 0 and 1 in
 * memory but 1 and 2 in the text, so both directions shift by one. A change to a line's form has
 * to be made in its writer and in the parser together.
 */
#include "engine/net/net_lines.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <vector>

namespace rally {

namespace {

// The order follows the values of Intent::Kind: IntentLine indexes by the kind, and ParseNetLine
// casts the index back.
constexpr const char* kKinds[] = {"none", "target", "velocity"};

std::vector<std::string> Split(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> w;
    for (std::string s; in >> s;) w.push_back(s);
    return w;
}

// The whole word must be a number: `*end` refuses "12x", and errno catches overflow. Twenty
// characters hold the longest 64-bit value with its sign. `out` is written only on success.
bool Whole(const std::string& s, long long lo, long long hi, long long& out) {
    if (s.empty() || s.size() > 20) return false;
    errno = 0;
    char* end = nullptr;
    const long long v = std::strtoll(s.c_str(), &end, 10);
    if (errno || *end || v < lo || v > hi) return false;
    out = v;
    return true;
}

}  // namespace

std::string NetStartLine(const NetStart& s) {
    char choices[17] = {};
    // Each byte gives two digits and a terminator that the next byte overwrites; eight bytes fill
    // 16 characters, and the 17th ends the string.
    for (size_t i = 0; i < s.choices.size(); ++i)
        std::snprintf(choices + 2 * i, 3, "%02x", static_cast<unsigned>(s.choices[i]));
    char density[32];
    std::snprintf(density, sizeof density, "%.2f", static_cast<double>(s.arena.density));
    return "online start " + std::to_string(s.side + 1) + " " + std::to_string(s.seed) + " " +
           std::to_string(s.arena.width) + " " + std::to_string(s.arena.height) + " " + density +
           " " + choices;
}

std::string NetEndLine(NetEnd why) {
    return std::string("online end ") + NetEndWord(why);
}

std::string NetLobbyLine() {
    return "online lobby";
}

std::string IntentLine(int side, const Intent& in) {
    return "intent " + std::to_string(side + 1) + " " + kKinds[static_cast<int>(in.kind)] + " " +
           std::to_string(in.milli);
}

bool ParseNetLine(const std::string& line, NetLine& out) {
    const std::vector<std::string> w = Split(line);
    long long n = 0;
    if (w.size() == 2 && w[0] == "online" && w[1] == "lobby") {
        out.what = NetLine::What::Lobby;
        return true;
    }
    if (w.size() == 3 && w[0] == "online" && w[1] == "end") {
        out.what = NetLine::What::End;
        return NetEndFromWord(w[2], out.end);
    }
    if (w.size() == 8 && w[0] == "online" && w[1] == "start") {
        NetStart s;
        long long width = 0, height = 0;
        if (!Whole(w[2], 1, 2, n) || !Whole(w[4], 1, 16384, width) ||
            !Whole(w[5], 1, 16384, height) || w[7].size() != 16)
            return false;
        s.side = static_cast<int>(n) - 1;
        errno = 0;
        char* end = nullptr;
        // strtoull takes a minus sign and wraps the value ("-1" would become the largest seed), so
        // the sign is refused first.
        if (w[3].empty() || w[3][0] == '-') return false;
        s.seed = std::strtoull(w[3].c_str(), &end, 10);
        if (errno || *end) return false;
        s.arena.width = static_cast<int>(width);
        s.arena.height = static_cast<int>(height);
        const double d = std::strtod(w[6].c_str(), &end);
        // Written as a negated range so that "nan", which strtod accepts, fails too.
        if (*end || !(d >= 0.25 && d <= 16)) return false;
        s.arena.density = static_cast<float>(d);
        for (size_t i = 0; i < s.choices.size(); ++i) {
            const std::string byte = w[7].substr(2 * i, 2);
            const unsigned long v = std::strtoul(byte.c_str(), &end, 16);
            // strtoul alone would take "+f" as 15; the digit check refuses signs and also
            // capitals, which NetStartLine doesn't write.
            if (*end || byte.find_first_not_of("0123456789abcdef") != std::string::npos)
                return false;
            s.choices[i] = static_cast<std::uint8_t>(v);
        }
        out.what = NetLine::What::Start;
        out.start = s;
        return true;
    }
    if (w.size() == 4 && w[0] == "intent" && Whole(w[1], 1, 2, n)) {
        out.side = static_cast<int>(n) - 1;
        long long milli = 0;
        if (!Whole(w[3], -32767, 32767, milli)) return false;
        for (int k = 0; k < 3; ++k)
            if (w[2] == kKinds[k]) {
                out.intent = Intent{static_cast<Intent::Kind>(k), static_cast<std::int16_t>(milli)};
                // No intent carries no value: "intent 1 none 0" is read, "intent 1 none 5" is
                // refused.
                if (k == 0 && milli != 0) return false;
                out.what = NetLine::What::Intent;
                return true;
            }
    }
    return false;
}

}  // namespace rally
