#pragma once
// Record of what the game did, for tests and for --trace: every event carries
// the engine's real time, the frame number and an event name, plus fields.
#include <cstdio>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace rally {

// A JSON value already encoded: build one with Json().
struct JsonValue {
    std::string text;
};
JsonValue Json(std::string_view s);
JsonValue Json(const char* s);
JsonValue Json(double v);
JsonValue Json(int v);
JsonValue Json(long v);
JsonValue Json(bool v);

struct TraceEvent {
    double t = 0;
    long frame = 0;
    std::string event;
    std::vector<std::pair<std::string, JsonValue>> fields;
    // The field's encoded JSON, or "" when absent.
    std::string field(std::string_view name) const;
    // The field as a plain string (JSON string unquoted), or "" when absent.
    std::string str(std::string_view name) const;
    std::string ToJsonLine() const;
};

class Trace {
  public:
    Trace() = default;
    ~Trace();
    Trace(const Trace&) = delete;
    Trace& operator=(const Trace&) = delete;

    // Writes every later event to this file as JSON Lines (opened as
    // engine/files.h opens what is written). Returns false, with error()
    // saying why, when the file cannot be opened.
    bool OpenFile(const std::string& path);
    // Closes the file: false, with error() saying why, when any write to it failed.
    bool Close();
    const std::string& error() const { return error_; }
    // Keeps events in memory (on by default; tests read them).
    void SetRecording(bool on) { recording_ = on; }
    // Whether events go anywhere: what only the trace wants can be left undone.
    bool on() const { return recording_ || file_; }

    void Emit(std::string_view event, std::vector<std::pair<std::string, JsonValue>> fields = {});
    std::vector<TraceEvent> Find(std::string_view event) const;
    // Every event kept, in order (the online tests compare two runs' whole traces).
    const std::vector<TraceEvent>& events() const { return events_; }
    void Clear() { events_.clear(); }

    // Engine use: the clock stamped on events.
    void SetClock(const double* realtime, const long* frame) {
        realtime_ = realtime;
        frame_ = frame;
    }

  private:
    std::vector<TraceEvent> events_;
    bool recording_ = true;
    std::FILE* file_ = nullptr;
    std::string error_;  // the first failed write
    const double* realtime_ = nullptr;
    const long* frame_ = nullptr;
};

}  // namespace rally
