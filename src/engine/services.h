#pragma once
// Engine services reached through Engine: time, random, the persistent store,
// the debug log, sound, vibration, the screen.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/math.h"
#include "engine/trace.h"

namespace rally {

class Input;

class Time {
  public:
    // Seconds of the current frame, scaled, clamped to maxFrameTime.
    float frameTime() const { return frameTime_; }
    // Unscaled real seconds since the engine started (what real-time waits use).
    double realTime() const { return realtime_; }
    // Unscaled real seconds the game has run while not held (Engine::Hold):
    // what the timed routines of the game's behaviours wait on. The same as
    // realTime() until the first hold.
    double playTime() const { return playtime_; }
    float speed() const { return speed_; }
    void SetSpeed(float s) { speed_ = s < 0 ? 0 : s; }
    // Fixed physics step in seconds.
    float stepTime() const { return stepTime_; }
    void SetStepTime(float h) { stepTime_ = h; }
    // Longest frame time the game sees, however long a stall was.
    float maxFrameTime() const { return maxDelta_; }
    long frame() const { return frame_; }

  private:
    friend class Engine;
    float frameTime_ = 0;
    double realtime_ = 0;
    double playtime_ = 0;
    float speed_ = 1;
    float stepTime_ = 1.0f / 120.0f;
    float maxDelta_ = 0.1f;
    long frame_ = 0;
};

class Random {
  public:
    void Seed(std::uint64_t s) { gen_.seed(s); }
    // Integer in [lo, hi): hi is never returned. Returns lo when hi <= lo.
    int Draw(int lo, int hi);
    // Float in [lo, hi], both ends included.
    float Draw(float lo, float hi);
    // A number that follows the generator's state (the next draw it would
    // make), leaving the state as it is: two peers compare it.
    std::uint64_t Fingerprint() const {
        std::mt19937_64 copy = gen_;
        return copy();
    }

  private:
    std::mt19937_64 gen_{0x5eed};
};

// Persistent key-value store of integers. Reads default to 0. Kept in a small
// text file written atomically (temporary file, flush, rename); a missing or
// corrupt file reads as empty, and a failed write is logged once while the
// value stays in memory.
class Store {
  public:
    // The settings file is read up to this size; a larger one reads as defaults.
    static constexpr std::size_t kMaxBytes = 65536;
    // Where the file lives; "" keeps the store in memory only. Loads it at once
    // (a regular file only, up to kMaxBytes) and removes the temp files of runs
    // that died while writing; a folder that cannot hold the file is said once,
    // and a file already in it (a read-only folder) is read all the same.
    // Writes go to a fresh temp file in the same folder, then are renamed over
    // the file: a reader sees the old or the new file, whole.
    void Open(const std::string& path);
    // Starts from these values and keeps every later write in memory only.
    void OpenInMemory(std::map<std::string, int> values);
    const std::string& path() const { return path_; }
    const std::map<std::string, int>& values() const { return values_; }
    // The game's other files beside this one ("records.txt"), as a replay
    // has them: from its recording, and kept in memory. Null when no replay
    // set them: the file is on disk, or nowhere while the store is in memory.
    std::map<std::string, int>* besideInMemory(const std::string& file);
    // A replay's: every file beside the store starts from these values and is
    // kept in memory; one not among them starts empty.
    void KeepBesideInMemory(std::map<std::string, std::map<std::string, int>> files);
    int Read(const std::string& key, int fallback = 0) const;
    void Write(const std::string& key, int value);
    // Several values in one save of the file; false when the save failed (the
    // values stay in memory, and the failure is logged once).
    bool Write(const std::map<std::string, int>& values);
    // What the file holds, for its log lines ("settings" unless set).
    void SetName(std::string what) { name_ = std::move(what); }

    // Engine use.
    void SetTrace(Trace* t) { trace_ = t; }
    void SetLogger(class DebugLog* log) { log_ = log; }

  private:
    bool Save();
    bool SaveOrWarn();
    std::map<std::string, int> values_;
    std::string path_;
    std::string name_ = "settings";
    bool besideInMemory_ = false;
    std::map<std::string, std::map<std::string, int>> beside_;
    bool warned_ = false;
    Trace* trace_ = nullptr;
    class DebugLog* log_ = nullptr;
};

// What a backend does with sound, vibration and log lines. The headless
// backend records them only; the SDL backend plays, rumbles and prints.
class Device {
  public:
    virtual ~Device() = default;
    // A source plays one clip at a time: playing again restarts it. Sources are told
    // apart by `source` alone: two on one object, or on two objects of one name, are
    // two voices.
    virtual void PlaySound(const std::string& clip, std::uint64_t source) {
        (void)clip;
        (void)source;
    }
    virtual void Vibrate(int milliseconds) { (void)milliseconds; }
    // Game pad `pad` (the input's number) rumbles, as the phone would vibrate.
    virtual void Rumble(int pad, int milliseconds) {
        (void)pad;
        (void)milliseconds;
    }
    virtual void LogLine(const std::string& line) { (void)line; }
};

// A service that tells the trace what it does and hands it on to a backend's
// device; either may be missing (no trace file, no device in headless runs).
class DeviceService {
  public:
    void SetTrace(Trace* t) { trace_ = t; }
    void SetDevice(Device* d) { device_ = d; }

  protected:
    void Emit(std::string_view event, std::vector<std::pair<std::string, JsonValue>> fields);
    Trace* trace_ = nullptr;
    Device* device_ = nullptr;
};

class DebugLog : public DeviceService {
  public:
    // Lines kept in memory: the latest ones, so a long session stays small
    // (every line still goes to the trace and the device).
    static constexpr std::size_t kKeptLines = 1000;
    void Log(const std::string& line);
    const std::vector<std::string>& lines() const { return lines_; }

  private:
    std::vector<std::string> lines_;
};

// The phone's vibration; every connected game pad rumbles with it.
class Vibrator : public DeviceService {
  public:
    void Vibrate(int milliseconds);
    void SetInput(const Input* in) { input_ = in; }

  private:
    const Input* input_ = nullptr;
};

// Makes a clip's mono samples in [-1, 1] at `rate` Hz, starting and ending in silence.
using ClipMaker = std::function<std::vector<float>(int rate)>;

class Audio : public DeviceService {
  public:
    // Plays a clip from the sound source `sourceId`, on the object named `sourceName`;
    // a muted sound still goes to the trace, marked muted, but not to the device.
    void Play(const std::string& clip, const std::string& sourceName, std::uint64_t sourceId);
    // A number for a new sound source, from 1 on: each engine counts its own.
    std::uint64_t NewSourceId() { return ++lastSourceId_; }
    // Asked just before every sound whether sound is off (a game's setting);
    // none set: never muted.
    void SetMuteCheck(std::function<bool()> muted) { muted_ = std::move(muted); }

    // The game's clips: a backend makes each at its own rate when it needs it,
    // in the order registered. Registering a name again replaces its maker.
    void RegisterClip(std::string name, ClipMaker make);
    const std::vector<std::string>& clipNames() const { return clipNames_; }
    // The clip's samples; empty for a name not registered or a rate under 1.
    std::vector<float> MakeClip(std::string_view name, int rate) const;

  private:
    std::vector<std::string> clipNames_;
    std::map<std::string, ClipMaker, std::less<>> clipMakers_;
    std::function<bool()> muted_;
    std::uint64_t lastSourceId_ = 0;
};

// The screen sizes a game plays at: a box of widths and heights cut by a range
// of aspect ratios (width / height).
struct ScreenRange {
    int minWidth = 1, minHeight = 1;
    int maxWidth = 16384, maxHeight = 16384;
    double minAspect = 0, maxAspect = 1e9;
    bool Contains(int w, int h) const;
    // The size inside the range nearest to w x h: each side taken into its
    // bounds, then the one that needs the smaller change brings the aspect in.
    std::pair<int, int> Nearest(int w, int h) const;
};

// The parts of the screen, in points from each edge, that a notch, rounded
// corners or the system's bars may hide (a browser's env(safe-area-inset-*)).
struct SafeInsets {
    float left = 0, top = 0, right = 0, bottom = 0;
    friend bool operator==(const SafeInsets&, const SafeInsets&) = default;
};

// The screen in pixels, and its density: pixels per point (a CSS pixel in a
// browser, a point of the window system; 1 on most desktops, 2 to 4 on
// phones). A change takes effect at the start of the next frame; a size is
// taken to the nearest supported size, with a line in the debug log, when it
// lies outside the supported range (as a window's minimum size clamps a drag).
class Screen {
  public:
    int width() const { return width_; }
    int height() const { return height_; }
    float density() const { return density_; }
    // The size in points.
    float widthPoints() const { return static_cast<float>(width_) / density_; }
    float heightPoints() const { return static_cast<float>(height_) / density_; }
    // Points to pixels.
    float Pixels(float points) const { return points * density_; }
    void RequestSize(int w, int h);
    void SetSupportedRange(const ScreenRange& r) { range_ = r; }
    const ScreenRange& supportedRange() const { return range_; }
    // Densities outside 0.25 to 16 are taken as the nearer of the two.
    void RequestDensity(float d);
    const SafeInsets& safeInsets() const { return insets_; }
    // Like a size, from the next frame on; a negative or unknown inset is 0, and
    // each is held to a third of the screen's side.
    void RequestSafeInsets(const SafeInsets& i);

  private:
    friend class Engine;
    class Input* input_ = nullptr;  // whose tap sees resize requests
    int width_ = 1280;
    int height_ = 720;
    float density_ = 1;
    std::optional<std::pair<int, int>> pending_;
    ScreenRange range_;
    std::optional<float> pendingDensity_;
    SafeInsets insets_;
    std::optional<SafeInsets> pendingInsets_;
};

}  // namespace rally
