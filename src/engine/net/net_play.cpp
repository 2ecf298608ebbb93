/*
 * Opens and closes an online match: Start begins it, and either End or Complete finishes it. Start
 * and End tell the tap before the game's callbacks. Both closers return at once unless a match is
 * active, so a match closes at most once. The rest turns intents and end reasons into fixed forms.
 */
#include "engine/net/net_play.h"

#include <cmath>
#include <limits>

namespace rally {

// The clamp comes before the cast because a float outside the 16-bit range has no defined
// conversion. 0.25 gives 250; 40 gives 40000, held at 32767. NaN and infinities give 0.
Intent Intent::Of(Kind k, float v) {
    constexpr float kMax = std::numeric_limits<std::int16_t>::max();
    float m = std::isfinite(v) ? std::round(v * 1000.0f) : 0.0f;
    if (m > kMax) m = kMax;
    if (m < -kMax) m = -kMax;
    return Intent{k, static_cast<std::int16_t>(m)};
}

NetNotice NoticeOf(NetEnd why) {
    switch (why) {
        case NetEnd::Lost:
            return NetNotice::Lost;
        case NetEnd::Desync:
            return NetNotice::Desync;
        case NetEnd::Left:
            return NetNotice::Left;
        case NetEnd::OtherVersion:
            return NetNotice::OtherVersion;
        case NetEnd::Quit:
        case NetEnd::None:
            break;
    }
    return NetNotice::None;
}

const char* NetEndWord(NetEnd why) {
    switch (why) {
        case NetEnd::Lost:
            return "lost";
        case NetEnd::Desync:
            return "desync";
        case NetEnd::Left:
            return "left";
        case NetEnd::OtherVersion:
            return "version";
        case NetEnd::Quit:
            return "quit";
        case NetEnd::None:
            break;
    }
    return "none";
}

// Compares against NetEndWord's own words, so both directions agree. "none" is refused, and a
// refusal leaves `out` as it was.
bool NetEndFromWord(const std::string& w, NetEnd& out) {
    for (NetEnd e :
         {NetEnd::Lost, NetEnd::Desync, NetEnd::Left, NetEnd::OtherVersion, NetEnd::Quit})
        if (w == NetEndWord(e)) {
            out = e;
            return true;
        }
    return false;
}

NetLobby& NetLobby::StandIn() {
    struct Inert : NetLobby {
        void Host(const NetStart&) override {}
        void Join(const std::string&) override {}
        void Share() override {}
        void Leave() override {}
        bool CanPlayAgain() const override { return false; }
        void PlayAgain() override {}
        Phase phase() const override { return Phase::Idle; }
        std::string code() const override { return ""; }
        std::string TakeLinkCode() override { return ""; }
        std::string message() const override { return ""; }
    };
    static Inert inert;
    return inert;
}

void NetPlay::Start(const NetStart& s) {
    start_ = s;
    // Any side but 1 becomes 0, so the stored side can index the two intents.
    start_.side = s.side == 1 ? 1 : 0;
    active_ = true;
    intents_ = {};
    Tell(NetNotice::None);
    if (tap_) tap_->OnNetStart(start_);
    if (onStart_) onStart_(start_);
}

void NetPlay::End(NetEnd why) {
    if (!active_) return;
    // Cleared before the callbacks, so an End or Complete called from within them returns at once.
    active_ = false;
    intents_ = {};
    Tell(NoticeOf(why));
    if (tap_) tap_->OnNetEnd(why);
    if (onEnd_) onEnd_(why);
    if (onOver_) onOver_();
}

// Leaves the intents and notice as they stand, and calls neither the tap nor OnEnd's function.
void NetPlay::Complete() {
    if (!active_) return;
    active_ = false;
    if (onOver_) onOver_();
}

}  // namespace rally
