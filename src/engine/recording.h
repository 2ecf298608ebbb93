#pragma once
// Session recordings: everything a run takes from outside, frame by frame, in
// a line-based text file, so that a headless replay runs the same game.
//
//   rally-recording 1          format and its version
//   version 0.1+1a2b3c4        the program that wrote it
//   build linux x86_64 gcc 12  where it was built (for the reader's eyes)
//   seed 1234                  the random draws' seed
//   screen 1280 720            the screen size before the first frame
//   density 1                  screen pixels per point
//   scene 0                    the first scene's index
//   store v 1                  one line per stored setting at the start
//   file records.txt best 7    one line per value of the game's files beside
//                              the settings, at the start
//   begin
//   press 900 360              raw inputs handed over before a frame...
//   frame 1 0.016666666666666666   ...and the frame that takes them, with its
//                                  real time step
//   end 1                      the run ended cleanly after this frame
//
// Frames are numbered as the engine counts them. Opening a match first runs
// a frame of the menu by itself, which the replay's opening runs again: a
// recording that starts in a match begins at frame 2.
//
// Inputs are written as engine/input_line.h has them, without a time. The
// file is written as the run goes and flushed after every frame line, so a
// crash or a kill leaves every frame before it. An online match adds its
// own lines (engine/net/net_lines.h).
#include <array>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/files.h"
#include "engine/input.h"
#include "engine/input_line.h"
#include "engine/net/net_lines.h"

namespace rally {

class Engine;

struct RecordingHeader {
    std::string version;
    std::string build;
    std::uint64_t seed = 0;
    int width = 1280, height = 720;
    float density = 1;
    int scene = 0;
    std::map<std::string, int> store;
    // The game's files beside the settings file, by file name.
    std::map<std::string, std::map<std::string, int>> files;
};

struct RecordedFrame {
    long number = 0;
    double realSeconds = 0;
    std::vector<InputLine> inputs;  // handed to the engine before the frame
    std::vector<NetLine> net;       // an online match's lines, before the inputs
};

// A recording's inputs: points within ten million pixels, the window's
// focus and density.
inline constexpr InputLineFormat kRecordedLines{1e7, true};

// Sets the engine up as the recording's run began: seed, screen size, the
// stored settings and the files beside them, kept in memory only so that a
// replay never writes the player's own files.
void ApplyRecordingHeader(Engine& e, const RecordingHeader& h);

// Writes a recording while the engine runs. Open it once the seed, the
// screen and the store are set; attach it once the first scene is open, so
// that it holds the frames a replay runs after opening that scene.
class Recorder : public Input::Tap, public NetPlay::Tap {
  public:
    ~Recorder() override;
    // Creates the file and writes the header; false with `error` set when it
    // cannot be written.
    bool Open(const std::string& path, const RecordingHeader& header, std::string& error);
    // Starts taking the engine's inputs and frames.
    void Attach(Engine& e);
    // Writes the end line and closes the file; false when any write failed.
    bool Close();
    // Told once, at the first failed write; the game goes on unrecorded.
    void OnError(std::function<void(const std::string&)> f) { onError_ = std::move(f); }
    bool failed() const { return !error_.empty(); }
    const std::string& error() const { return error_; }
    long frames() const { return frames_; }

    void OnEvent(const Input::Ev& ev) override;
    void OnControl(const std::string& objectName) override;
    void OnResize(int width, int height) override;
    void OnDensity(float pixelsPerPoint) override;
    void OnSafeInsets(const SafeInsets& insets) override;
    void OnFrame(long frame, double realSeconds) override;
    void OnNetStart(const NetStart& s) override;
    void OnNetEnd(NetEnd why) override;

  private:
    void Take(const InputLine& in);
    void Write(const std::string& text, bool flush);
    void Fail(const std::string& what);
    std::FILE* file_ = nullptr;
    Engine* engine_ = nullptr;
    std::string path_;
    std::string pending_;  // inputs waiting for their frame line
    std::string error_;
    std::function<void(const std::string&)> onError_;
    long frames_ = 0;
    std::array<Intent, 2> intents_{};  // as last written
    bool lobbyNoted_ = false;
};

// Reads a recording a frame at a time: the header up front, the frames as the
// replay wants them, never more than one line and one frame in memory.
class RecordingReader {
  public:
    enum class Next { Frame, End, Damaged };
    // Opens a regular file and reads its header; false with `error` set when
    // the file cannot be read or is not a recording of this format.
    bool Open(const std::string& path, std::string& error);
    // The same from text in memory (tests).
    bool OpenText(const std::string& text, std::string& error);
    const RecordingHeader& header() const { return header_; }
    // The next frame; End after the end line; Damaged (with problem() set) at
    // a cut, a malformed line or a break in the frame numbers.
    Next NextFrame(RecordedFrame& out);
    const std::string& problem() const { return problem_; }

  private:
    enum class Line { Ok, Eof, Cut, TooLong, Failed };
    bool ReadHeader(std::string& error);
    Line ReadLine(std::string& out);
    // The next byte, or -1 at the end or at a read error (readError_ set).
    int Byte();
    Next Damage(const std::string& what);
    InputFile file_;
    bool fromFile_ = false;
    std::string buffer_;  // read from the file and not taken yet, or the text
    std::size_t taken_ = 0;
    int readError_ = 0;
    RecordingHeader header_;
    std::string problem_;
    long line_ = 0;
    long lastFrame_ = 0;
    bool done_ = false;
};

}  // namespace rally
