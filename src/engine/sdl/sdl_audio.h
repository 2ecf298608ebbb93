#pragma once
// The SDL backend's device: sound through SDL_mixer, vibration through SDL's
// haptic devices (a phone's vibrator), each pad's rumble through the game
// controller the input opened for it, log lines on stderr.
#include <SDL.h>
#include <SDL_mixer.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/engine.h"

namespace rally {

class SdlDevice : public Device {
  public:
    enum class Opening {
        kNow,
        // After the first frames (see MakeNextClip), or at the first sound or
        // vibration before that: their set-up never holds up the first frame.
        kLater,
    };
    // Opens the audio and haptic devices (or readies them to open later); the
    // clips are made later, one at a time (see MakeNextClip). A machine
    // without audio plays silently and says so once, in the engine's log, on
    // the first sound.
    explicit SdlDevice(Engine& e, Opening opening = Opening::kNow);
    ~SdlDevice() override;
    SdlDevice(const SdlDevice&) = delete;
    SdlDevice& operator=(const SdlDevice&) = delete;

    void PlaySound(const std::string& clip, std::uint64_t source) override;
    void Vibrate(int milliseconds) override;
    void Rumble(int pad, int milliseconds) override;
    void LogLine(const std::string& line) override;

    // Opens the audio device if it waits for it, else the haptic one if it
    // waits, else makes the next clip not made yet, if any: called after each
    // frame is shown, so that none of it holds up the first frame or any
    // other. A clip played before its turn is made at once.
    void MakeNextClip();
    size_t clipsMade() const { return clips_.size(); }

    bool audioOpen() const { return audioOpen_; }
    bool hapticFound() const { return haptic_ != nullptr; }

  private:
    void OpenAudio();
    // Makes the registered clip `name` in the device's format; false when it cannot.
    bool MakeClip(const std::string& name);
    void OpenHaptic();
    void FindHaptic();

    struct Clip {
        std::vector<Uint8> pcm;  // in the device's format; the chunk points into it
        Mix_Chunk* chunk = nullptr;
    };
    DebugLog& log_;
    const Audio& audio_;       // the clips the game registered
    bool audioTried_ = false;  // opened, or failed to
    bool audioInit_ = false, audioOpen_ = false, silenceNoted_ = false;
    std::string audioProblem_;
    size_t nextClip_ = 0;  // in audio_.clipNames()
    std::map<std::string, Clip> clips_;
    std::vector<std::uint64_t> channelSource_;  // the source each mixer channel last played
    std::set<std::string> unknownNoted_;
    bool hapticTried_ = false, hapticInit_ = false;
    SDL_Haptic* haptic_ = nullptr;
    Uint64 lastHapticScan_ = 0;
};

}  // namespace rally
