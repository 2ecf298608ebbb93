/*
 * Turns a run into lines of text and back again. On the writing side, input and network callbacks
 * only append lines to a pending batch; the frame callback ends the batch with its frame line and
 * sends it out in one flushed write. On the reading side, bytes become lines, and lines become
 * first a header, then one frame per call; a line that does not parse ends the reading with a
 * message. A file must be opened before a writer is attached or a reader is asked for frames.
 * Changing the text written here means changing the parser too.
 */
#include "engine/recording.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <sstream>

#include "engine/engine.h"
#include "engine/files.h"

namespace rally {

namespace {

constexpr const char* kMagic = "rally-recording 1";
// Bounds the memory a file without newlines can take: 1024 bytes before the newline pass, a 1025th
// makes ReadLine give up.
constexpr size_t kMaxLine = 1024;
constexpr size_t kMaxInputsPerFrame = 100000;

// Shortest text that reads back as the same double.
std::string Exact(double v) {
    char buf[40];
    // 17 significant digits bring back any finite double exactly: 0.1 is written as
    // 0.10000000000000001. The longest such text has 24 characters, well inside the buffer.
    std::snprintf(buf, sizeof buf, "%.17g", v);
    return buf;
}

std::vector<std::string> Words(const std::string& line) {
    std::vector<std::string> w;
    std::istringstream in(line);
    for (std::string s; in >> s;) w.push_back(s);
    return w;
}

bool Number(const std::string& s, double& out) {
    // Without this test an empty string could pass as 0, since strtod would stop at once on the
    // closing NUL.
    if (s.empty()) return false;
    char* end = nullptr;
    errno = 0;
    out = std::strtod(s.c_str(), &end);
    // strtod may report a subnormal result as a range error, so this can refuse one; NextFrame
    // reads its time step with ParseLineNumber instead.
    return *end == '\0' && errno == 0 && std::isfinite(out);
}

bool Integer(const std::string& s, long long lo, long long hi, long long& out) {
    if (s.empty()) return false;
    char* end = nullptr;
    errno = 0;
    out = std::strtoll(s.c_str(), &end, 10);
    // An overflowing number comes back clamped to the limit of long long, which could still lie
    // within `hi`; errno tells it apart. `out` is written even when the result is false.
    return *end == '\0' && errno == 0 && out >= lo && out <= hi;
}

// A file's own name beside the settings: letters, digits, '.', '_' and '-',
// not starting with a dot, so a recording can never name a path.
bool PlainFileName(const std::string& s) {
    if (s.empty() || s.size() > 64 || s[0] == '.') return false;
    // isalnum is defined only for unsigned char values and EOF, hence the cast for bytes that are
    // negative as plain char.
    for (char c : s)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '_' && c != '-')
            return false;
    return true;
}

// The rest of the line after its first word, trimmed.
std::string Rest(const std::string& line) {
    auto b = line.find_first_of(" \t");
    if (b == std::string::npos) return "";
    b = line.find_first_not_of(" \t", b);
    if (b == std::string::npos) return "";
    // Cannot fail, as a non-blank character was just found. Inner spaces stay: "build linux
    // x86_64" gives "linux x86_64".
    auto e = line.find_last_not_of(" \t");
    return line.substr(b, e - b + 1);
}

// A piece of a line fit for a message: short, control characters shown as '?'.
std::string Shown(const std::string& s) {
    std::string out = s.substr(0, 80);
    // The cast keeps bytes from 0x80 up, as in UTF-8 text, from counting as negative and turning
    // into '?'.
    for (char& c : out)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
    return out;
}

bool Printable(const std::string& s) {
    for (unsigned char c : s)
        if (c < 0x20 || c == 0x7f) return false;
    return true;
}

}  // namespace

// ---- Writing ----

Recorder::~Recorder() {
    // Runs only if Close did not, as Close clears engine_; the engine must therefore outlive an
    // attached recorder. No end line is written on this path, so a reader reports such a recording
    // as cut short.
    if (engine_ && engine_->input().tap() == this) engine_->input().SetTap(nullptr);
    if (engine_) engine_->net().SetTap(nullptr);
    if (file_) std::fclose(file_);
}

bool Recorder::Open(const std::string& path, const RecordingHeader& h, std::string& error) {
    path_ = path;
    std::string why;
    file_ = OpenOutputFile(path, why);
    if (!file_) {
        error = "cannot write the recording " + path + ": " + why;
        return false;
    }
    std::string text = std::string(kMagic) + "\n";
    text += "version " + h.version + "\n";
    if (!h.build.empty()) text += "build " + h.build + "\n";
    text += "seed " + std::to_string(h.seed) + "\n";
    text += "screen " + std::to_string(h.width) + " " + std::to_string(h.height) + "\n";
    // The same wording a density change gets later in the run, through OnDensity.
    text += InputLineText(InputLine::Density(h.density)) + "\n";
    text += "scene " + std::to_string(h.scene) + "\n";
    // The reader splits lines at blanks and expects exactly three words here, so a setting's name
    // must be one word, and of at most 64 bytes.
    for (auto& [k, v] : h.store) text += "store " + k + " " + std::to_string(v) + "\n";
    for (auto& [f, values] : h.files)
        for (auto& [k, v] : values) text += "file " + f + " " + k + " " + std::to_string(v) + "\n";
    text += "begin\n";
    // Flushing now brings out an error such as a full disk before the run starts, rather than at
    // its first frame.
    if (std::fwrite(text.data(), 1, text.size(), file_) != text.size() || std::fflush(file_) != 0) {
        error = "cannot write the recording " + path + ": " + std::strerror(errno);
        std::fclose(file_);
        file_ = nullptr;
        return false;
    }
    return true;
}

// The header's scene is not opened here; that is left to the caller.
void ApplyRecordingHeader(Engine& e, const RecordingHeader& h) {
    e.random().Seed(h.seed);
    e.store().OpenInMemory(h.store);
    e.store().KeepBesideInMemory(h.files);
    e.screen().RequestSize(h.width, h.height);
    e.screen().RequestDensity(h.density);
}

void Recorder::Attach(Engine& e) {
    // The engine gets a plain pointer to this recorder, which must stay at its address until Close
    // or destruction.
    engine_ = &e;
    e.input().SetTap(this);
    e.net().SetTap(this);
}

void Recorder::Write(const std::string& text, bool flush) {
    // Fail clears file_, so after a failed write every later one ends here and the game carries
    // on.
    if (!file_) return;
    if (std::fwrite(text.data(), 1, text.size(), file_) != text.size() ||
        (flush && std::fflush(file_) != 0))
        Fail(std::strerror(errno));
}

void Recorder::Fail(const std::string& what) {
    // Only the first failure is kept and told. frames_ is the last frame written whole: if writing
    // frame 12 fails, the message says frame 11.
    if (!failed()) {
        error_ =
            "the recording " + path_ + " stopped at frame " + std::to_string(frames_) + ": " + what;
        if (onError_) onError_(error_);
    }
    if (file_) std::fclose(file_);
    file_ = nullptr;
}

bool Recorder::Close() {
    if (engine_ && engine_->input().tap() == this) engine_->input().SetTap(nullptr);
    if (engine_) engine_->net().SetTap(nullptr);
    engine_ = nullptr;
    // A second Close, or one after a failed write, adds no end line and just repeats the outcome.
    if (!file_) return !failed();
    // Inputs still in pending_ are left out on purpose: no frame took them, and NextFrame treats
    // input lines directly before the end line as damage. With no frame recorded this writes "end
    // 0", which the reader accepts.
    Write("end " + std::to_string(frames_) + "\n", true);
    if (file_ && std::fclose(file_) != 0) Fail(std::strerror(errno));
    file_ = nullptr;
    return !failed();
}

// Nothing reaches the file here. Lines wait in order of arrival until OnFrame writes them ahead of
// the frame that takes them.
void Recorder::Take(const InputLine& in) {
    // An event that names no key, axis or button the game knows has no line.
    if (std::string text = InputLineText(in); !text.empty()) pending_ += text + "\n";
}

void Recorder::OnEvent(const Input::Ev& ev) {
    Take(InputLine::Event(ev));
}

void Recorder::OnControl(const std::string& objectName) {
    Take(InputLine::Control(objectName));
}

void Recorder::OnDensity(float pixelsPerPoint) {
    Take(InputLine::Density(pixelsPerPoint));
}

void Recorder::OnSafeInsets(const SafeInsets& insets) {
    Take(InputLine::Insets(insets));
}

void Recorder::OnResize(int width, int height) {
    Take(InputLine::Resize(width, height));
}

void Recorder::OnNetStart(const NetStart& s) {
    pending_ += NetStartLine(s) + "\n";
    // Each match compares from default intents again. Otherwise an intent equal to the last one of
    // the previous match would get no line.
    intents_ = {};
}

void Recorder::OnNetEnd(NetEnd why) {
    pending_ += NetEndLine(why) + "\n";
}

void Recorder::OnFrame(long frame, double realSeconds) {
    // A run that offers online play says so first: its menu differs.
    if (engine_ && !lobbyNoted_ && engine_->net().lobby()) {
        lobbyNoted_ = true;
        // Put in front of what is already waiting, so that it precedes this frame's inputs and
        // match lines.
        pending_ = NetLobbyLine() + "\n" + pending_;
    }
    // Online, the intents this frame runs with, where they changed.
    if (engine_ && engine_->net().active())
        for (int side = 0; side < 2; ++side)
            if (engine_->net().intent(side) != intents_[side]) {
                // With intents A, A, B over three frames, lines are written before the first and
                // the third only, provided A is not the default.
                intents_[side] = engine_->net().intent(side);
                pending_ += IntentLine(side, intents_[side]) + "\n";
            }
    pending_ += "frame " + std::to_string(frame) + " " + Exact(realSeconds) + "\n";
    Write(pending_, true);
    // Cleared even when the write failed, so a run that goes on unrecorded does not pile up lines.
    pending_.clear();
    // Moves on only after a successful write, so that the end line names a frame the file really
    // holds.
    if (!failed()) frames_ = frame;
}

// ---- Reading ----

bool RecordingReader::Open(const std::string& path, std::string& error) {
    // One open, checked as it is open and read from: only a regular file, as
    // a FIFO or a device could block or never end.
    int err = 0;
    FileRead::Status s = file_.Open(path, err);
    if (s != FileRead::Ok) {
        // Filled in by hand only to borrow its wording of the failure.
        FileRead r;
        r.status = s;
        r.error = err;
        error = "cannot read the recording " + path + ": " + r.reason(0);
        return false;
    }
    fromFile_ = true;
    if (!ReadHeader(error)) {
        error = path + ": " + error;
        return false;
    }
    return true;
}

// Neither way of opening resets the line count, the last frame or the done flag, so a reader
// serves one recording only.
bool RecordingReader::OpenText(const std::string& text, std::string& error) {
    fromFile_ = false;
    buffer_ = text;
    taken_ = 0;
    return ReadHeader(error);
}

int RecordingReader::Byte() {
    // Everything before taken_ has been consumed. Text from memory sits whole in the buffer and
    // ends here; a file is refilled 65536 bytes at a time.
    if (taken_ == buffer_.size()) {
        if (!fromFile_ || readError_) return -1;
        buffer_.resize(64 << 10);
        taken_ = 0;
        long n = file_.Read(buffer_.data(), buffer_.size());
        if (n < 0) readError_ = errno;
        // Shrinks the buffer to what arrived, so a short read is fine, and an end or error leaves
        // it empty with taken_ at 0.
        buffer_.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
        if (n <= 0) return -1;
    }
    // Going through unsigned char keeps a 0xFF byte distinct from the -1 that means no more bytes.
    return static_cast<unsigned char>(buffer_[taken_++]);
}

RecordingReader::Line RecordingReader::ReadLine(std::string& out) {
    out.clear();
    for (;;) {
        int c = Byte();
        // Text without its newline is Cut, never a line: a write broken off within "frame 12
        // 0.0166" could leave "frame 12 0.01", which would parse as a valid but wrong step.
        if (c < 0) return readError_ ? Line::Failed : out.empty() ? Line::Eof : Line::Cut;
        if (c == '\n') break;
        if (out.size() >= kMaxLine) return Line::TooLong;
        out.push_back(static_cast<char>(c));
    }
    // Counts whole lines only, so callers add one themselves when a message is about a line that
    // never ended.
    ++line_;
    if (!out.empty() && out.back() == '\r') out.pop_back();
    return Line::Ok;
}

bool RecordingReader::ReadHeader(std::string& error) {
    std::string line;
    auto fail = [&](const std::string& what) {
        error = "line " + std::to_string(line_) + ": " + what;
        return false;
    };
    Line first = ReadLine(line);
    auto unreadable = [&] {
        error = std::string("cannot read it: ") + std::strerror(readError_);
        return false;
    };
    if (first == Line::Failed) return unreadable();
    if (first != Line::Ok || line != kMagic) {
        if (line.rfind("rally-recording ", 0) == 0)
            return fail("a recording in format '" + line.substr(16) +
                        "', which this version of rally cannot read (it reads format 1)");
        line_ = 1;
        return fail("not a rally recording (it starts with '" + std::string(kMagic) + "')");
    }
    // These four lines are required. Build, density, store and file lines may be missing, and the
    // header's defaults then stand. Order is free, and a repeated line replaces the earlier value.
    bool version = false, seed = false, screen = false, scene = false;
    for (;;) {
        Line r = ReadLine(line);
        if (r == Line::Failed) return unreadable();
        if (r == Line::Eof || r == Line::Cut) {
            ++line_;
            return fail("the recording ends inside its header");
        }
        if (r == Line::TooLong) return fail("line too long");
        if (line == "begin") break;
        // Comes before any number is parsed, because a NUL byte inside a word would end the C
        // string early and hide what follows it.
        if (!Printable(line)) return fail("control characters in the header");
        auto w = Words(line);
        if (w.empty()) return fail("empty line in the header");
        long long n = 0, m = 0;
        double d = 0;
        const std::string& k = w[0];
        if (k == "version" && w.size() >= 2) {
            header_.version = Rest(line);
            version = Printable(header_.version);
        } else if (k == "build") {
            header_.build = Rest(line);
        } else if (k == "seed" && w.size() == 2) {
            char* end = nullptr;
            errno = 0;
            unsigned long long u = std::strtoull(w[1].c_str(), &end, 10);
            // Seeds use the full unsigned 64 bits, beyond what Integer can hold. strtoull would
            // accept "-1" and wrap it to 18446744073709551615, so the first character must be a
            // digit.
            if (w[1][0] < '0' || w[1][0] > '9' || *end || errno)
                return fail("bad seed '" + Shown(w[1]) + "'");
            header_.seed = u;
            seed = true;
        } else if (k == "screen" && w.size() == 3 && Integer(w[1], 1, 16384, n) &&
                   Integer(w[2], 1, 16384, m)) {
            header_.width = static_cast<int>(n);
            header_.height = static_cast<int>(m);
            screen = true;
        } else if (k == "density" && w.size() == 2 && Number(w[1], d) && d > 0 && d <= 16) {
            header_.density = static_cast<float>(d);
        } else if (k == "scene" && w.size() == 2 && Integer(w[1], 0, 1000, n)) {
            header_.scene = static_cast<int>(n);
            scene = true;
        } else if (k == "store" && w.size() == 3 && w[1].size() <= 64 &&
                   Integer(w[2], INT32_MIN, INT32_MAX, n)) {
            header_.store[w[1]] = static_cast<int>(n);
        } else if (k == "file" && w.size() == 4 && PlainFileName(w[1]) && w[2].size() <= 64 &&
                   Integer(w[3], INT32_MIN, INT32_MAX, n)) {
            header_.files[w[1]][w[2]] = static_cast<int>(n);
        } else {
            // Known words with a wrong word count or a value out of range land here too, such as a
            // screen width of 16385.
            return fail("unreadable header line '" + Shown(line) + "'");
        }
    }
    if (!version || !seed || !screen || !scene)
        return fail("the header lacks its " +
                    std::string(!version  ? "version"
                                : !seed   ? "seed"
                                : !screen ? "screen"
                                          : "scene") +
                    " line");
    return true;
}

RecordingReader::Next RecordingReader::Damage(const std::string& what) {
    // Makes the damage final: later calls to NextFrame return Damaged again with the same problem
    // text.
    done_ = true;
    problem_ = "line " + std::to_string(line_) + ": " + what;
    return Next::Damaged;
}

RecordingReader::Next RecordingReader::NextFrame(RecordedFrame& out) {
    if (done_) return problem_.empty() ? Next::End : Next::Damaged;
    // The caller may reuse one frame object. Its contents are a whole frame only when Next::Frame
    // is returned; after Damaged it may hold some of the inputs.
    out.inputs.clear();
    out.net.clear();
    std::string line;
    for (;;) {
        Line r = ReadLine(line);
        if (r == Line::Failed)
            return Damage(std::string("cannot read on: ") + std::strerror(readError_));
        if (r == Line::Eof || r == Line::Cut) {
            ++line_;
            return Damage("the recording stops after frame " + std::to_string(lastFrame_) +
                          " without its end line (cut short, or the game was killed)");
        }
        if (r == Line::TooLong) return Damage("line too long");
        auto w = Words(line);
        if (w.empty()) return Damage("empty line");
        if (w[0] == "frame") {
            long long n = 0;
            double dt = 0;
            // Every step the engine runs and the recorder writes: finite and not
            // negative, subnormal ones included.
            if (w.size() != 3 || !Integer(w[1], 1, LONG_MAX, n) || !ParseLineNumber(w[2], dt) ||
                dt < 0)
                return Damage("unreadable frame line '" + Shown(line) + "'");
            // The first frame is the one after those the first scene's opening ran.
            if (lastFrame_ > 0 && n != lastFrame_ + 1)
                return Damage("frame " + std::to_string(n) + " follows frame " +
                              std::to_string(lastFrame_));
            // From here on only the next number is accepted: after frame 7 comes 8, while the very
            // first frame may have any number from 1 up.
            lastFrame_ = n;
            out.number = n;
            out.realSeconds = dt;
            return Next::Frame;
        }
        if (w[0] == "end") {
            long long n = 0;
            if (w.size() != 2 || !Integer(w[1], 0, LONG_MAX, n) || n != lastFrame_)
                return Damage("unreadable end line '" + Shown(line) + "'");
            if (!out.inputs.empty() || !out.net.empty())
                return Damage("inputs without a frame before the end line");
            // Whatever follows the end line is not read.
            done_ = true;
            return Next::End;
        }
        if (out.inputs.size() + out.net.size() >= kMaxInputsPerFrame)
            return Damage("more than " + std::to_string(kMaxInputsPerFrame) +
                          " inputs before one frame");
        if (w[0] == "online" || w[0] == "intent") {
            NetLine net;
            if (!ParseNetLine(line, net)) return Damage("unreadable input '" + Shown(line) + "'");
            // Match lines and inputs go to separate lists. Each keeps its order from the file, but
            // the order between the two is lost.
            out.net.push_back(net);
            continue;
        }
        InputLine in;
        if (std::string why; !ParseInputLine(line, kRecordedLines, in, why))
            return Damage("unreadable input '" + Shown(line) + "': " + why);
        out.inputs.push_back(std::move(in));
    }
}

}  // namespace rally
