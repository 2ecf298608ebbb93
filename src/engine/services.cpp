#include "engine/services.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/files.h"
#include "engine/input.h"
#include "engine/trace.h"

namespace rally {

// Drawn by hand rather than with std::uniform_int_distribution, whose draws
// differ between standard libraries: a recording made in the browser build
// (libc++) must replay the same on the desktop (libstdc++).
int Random::Draw(int lo, int hi) {
    if (hi <= lo) return lo;
    const std::uint64_t n = static_cast<std::uint64_t>(static_cast<std::int64_t>(hi) - lo);
    // Draws below 2^64 mod n would favour the low values: draw again.
    const std::uint64_t reject = (0 - n) % n;
    std::uint64_t x = gen_();
    while (x < reject) x = gen_();
    return static_cast<int>(static_cast<std::int64_t>(lo) + static_cast<std::int64_t>(x % n));
}

float Random::Draw(float lo, float hi) {
    // Both ends reachable: divide by the largest draw, not one past it.
    constexpr double kMax = static_cast<double>((std::uint64_t{1} << 53) - 1);
    double u = static_cast<double>(gen_() >> 11) / kMax;
    float v = static_cast<float>(lo + (static_cast<double>(hi) - lo) * u);
    return lo <= hi ? Clamp(v, lo, hi) : Clamp(v, hi, lo);
}

namespace {
bool ValidKey(std::string_view k) {
    if (k.empty() || k.size() > 64) return false;
    for (char c : k)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.'))
            return false;
    return true;
}

// Parses "key=integer" lines; any malformed line makes the whole file unusable.
bool ParseStore(const std::string& text, std::map<std::string, int>& out) {
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        auto eq = line.find('=');
        if (eq == std::string::npos) return false;
        std::string key = line.substr(0, eq);
        std::string val = line.substr(eq + 1);
        if (!ValidKey(key) || val.empty()) return false;
        int v = 0;
        auto [p, ec] = std::from_chars(val.data(), val.data() + val.size(), v);
        if (ec != std::errc() || p != val.data() + val.size()) return false;
        out[key] = v;
    }
    return true;
}

namespace fs = std::filesystem;

// The settings file's temp files: "<file>.tmp-<pid>-<unique>".
std::string TempPrefix(const std::string& file) {
    return fs::path(file).filename().string() + ".tmp-";
}

// Removes the temp files of runs that are gone: a run killed mid-write leaves
// one. A live run's may be mid-write and stays; none is this run's yet. An
// empty folder of such a name goes too; one with something in it is told of
// and stays, for it is not ours to empty.
void RemoveStaleTemps(const std::string& file, DebugLog* log) {
    const std::string prefix = TempPrefix(file);
    fs::path folder = fs::path(file).parent_path();
    if (folder.empty()) folder = ".";
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.compare(0, prefix.size(), prefix) != 0) continue;
        long pid = 0;
        const char* digits = name.c_str() + prefix.size();
        auto [p, err] = std::from_chars(digits, name.c_str() + name.size(), pid);
        if (err != std::errc() || *p != '-' || pid <= 0) continue;
        const bool gone =
            pid == ::getpid() || (::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH);
        if (!gone) continue;
        struct stat st {};
        if (::lstat(it->path().c_str(), &st) != 0) continue;
        if (!S_ISDIR(st.st_mode)) {
            ::unlink(it->path().c_str());  // a link goes, never its target
        } else if (::rmdir(it->path().c_str()) != 0 && log) {
            log->Log("a stale settings temp folder " + it->path().string() +
                     " is left as it is: " + std::strerror(errno));
        }
    }
}

// Why the file cannot be kept where it is asked to be, or "".
std::string FolderProblem(const std::string& file) {
    struct stat st {};
    if (::stat(file.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return file + " is a folder";
    // The nearest part of the folder's path that exists must be a folder we may write in.
    fs::path p = fs::path(file).parent_path();
    if (p.empty()) p = ".";
    for (;;) {
        if (::stat(p.c_str(), &st) == 0) {
            if (!S_ISDIR(st.st_mode)) return p.string() + " is not a folder";
            if (::access(p.c_str(), W_OK | X_OK) != 0)
                return p.string() + ": " + std::strerror(errno);
            return "";
        }
        if (errno != ENOENT) return p.string() + ": " + std::strerror(errno);
        if (!p.has_parent_path() || p.parent_path() == p) return "";
        p = p.parent_path();
    }
}

}  // namespace

void Store::Open(const std::string& path) {
    path_ = path;
    values_.clear();
    warned_ = false;
    if (path_.empty()) return;
    if (std::string why = FolderProblem(path_); !why.empty()) {
        // Said once: the writes that follow fail for the same reason. What
        // is stored there still counts, as a read-only folder holds it.
        warned_ = true;
        if (log_)
            log_->Log(name_ + " cannot be kept in " + path_ + " (" + why +
                      "): they are kept for this run only");
    } else {
        RemoveStaleTemps(path_, log_);
    }
    FileRead f = ReadRegularFile(path_, kMaxBytes);
    if (f.status == FileRead::Missing) return;  // defaults
    if (!f.ok() && warned_) return;             // the folder's problem, already said
    std::map<std::string, int> parsed;
    if (!f.ok() || !ParseStore(f.text, parsed)) {
        if (log_)
            log_->Log(name_ + " file unreadable, using defaults: " + path_ +
                      (f.ok() ? "" : " (" + f.reason(kMaxBytes) + ")"));
        return;
    }
    values_ = std::move(parsed);
}

int Store::Read(const std::string& key, int fallback) const {
    auto it = values_.find(key);
    return it == values_.end() ? fallback : it->second;
}

void Store::Write(const std::string& key, int value) {
    if (!ValidKey(key)) return;
    values_[key] = value;
    if (trace_) trace_->Emit("store", {{"key", Json(key)}, {"value", Json(value)}});
    SaveOrWarn();
}

bool Store::Write(const std::map<std::string, int>& values) {
    for (auto& [key, value] : values) {
        if (!ValidKey(key)) continue;
        values_[key] = value;
        if (trace_) trace_->Emit("store", {{"key", Json(key)}, {"value", Json(value)}});
    }
    return SaveOrWarn();
}

bool Store::SaveOrWarn() {
    if (Save()) return true;
    if (!warned_) {
        warned_ = true;
        if (log_)
            log_->Log(name_ + " could not be saved to " + path_ + ": " + std::strerror(errno));
    }
    return false;
}

bool Store::Save() {
    if (path_.empty()) return true;
    std::error_code ec;
    const fs::path folder = fs::path(path_).parent_path();
    if (!folder.empty()) fs::create_directories(folder, ec);
    // A name of our own, made here and now: a file or link already at a temp
    // name is never opened, so nothing planted there is written through, and
    // two runs never write into one temp file.
    static std::atomic<unsigned> serial{0};
    std::string tmp;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
        tmp = path_ + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(serial++) + "x" +
              std::to_string(now % 1000000007);
        fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd < 0 && errno != EEXIST) return false;
    }
    if (fd < 0) return false;
    std::string text = "# rally " + name_ + "\n";
    for (auto& [k, v] : values_) text += k + "=" + std::to_string(v) + "\n";
    bool ok = true;
    for (size_t done = 0; ok && done < text.size();) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        ok = n > 0;
        if (ok) done += static_cast<size_t>(n);
    }
    ok = ok && ::fsync(fd) == 0;
    int saved = errno;
    ok = ::close(fd) == 0 && ok;
    if (!ok || std::rename(tmp.c_str(), path_.c_str()) != 0) {
        if (!ok) errno = saved;
        saved = errno;
        ::unlink(tmp.c_str());
        errno = saved;
        return false;
    }
    // The rename itself lasts once the folder is on disk.
    if (int dfd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return true;
}

void Store::OpenInMemory(std::map<std::string, int> values) {
    path_.clear();
    warned_ = false;
    values_ = std::move(values);
}

std::map<std::string, int>* Store::besideInMemory(const std::string& file) {
    return besideInMemory_ ? &beside_[file] : nullptr;
}

void Store::KeepBesideInMemory(std::map<std::string, std::map<std::string, int>> files) {
    besideInMemory_ = true;
    beside_ = std::move(files);
}

void Screen::RequestSize(int w, int h) {
    if (input_ && input_->tap()) input_->tap()->OnResize(w, h);
    pending_ = {w, h};
}

void Screen::RequestSafeInsets(const SafeInsets& i) {
    if (input_ && input_->tap()) input_->tap()->OnSafeInsets(i);
    pendingInsets_ = i;
}

void Screen::RequestDensity(float d) {
    if (input_ && input_->tap()) input_->tap()->OnDensity(d);
    pendingDensity_ = d;
}

void DeviceService::Emit(std::string_view event,
                         std::vector<std::pair<std::string, JsonValue>> fields) {
    if (trace_) trace_->Emit(event, std::move(fields));
}

bool ScreenRange::Contains(int w, int h) const {
    return w >= minWidth && w <= maxWidth && h >= minHeight && h <= maxHeight &&
           w >= minAspect * h && w <= maxAspect * h;
}

std::pair<int, int> ScreenRange::Nearest(int w, int h) const {
    // Each side into its bounds, as a window's minimum and maximum sizes do.
    w = std::clamp(w, minWidth, maxWidth);
    h = std::clamp(h, minHeight, maxHeight);
    // Then the side that needs the smaller change brings the shape inside.
    auto fix = [&](int altW, int altH) {
        altW = std::clamp(altW, minWidth, maxWidth);
        altH = std::clamp(altH, minHeight, maxHeight);
        const bool byWidth = std::abs(altW - w) <= std::abs(altH - h);
        if (byWidth && Contains(altW, h))
            w = altW;
        else if (Contains(w, altH))
            h = altH;
        else
            w = altW;
    };
    if (w < minAspect * h)
        fix(static_cast<int>(std::ceil(minAspect * h)), static_cast<int>(w / minAspect));
    else if (w > maxAspect * h)
        fix(static_cast<int>(maxAspect * h), static_cast<int>(std::ceil(w / maxAspect)));
    return {w, h};
}

void DebugLog::Log(const std::string& line) {
    // The older half goes at once: each line is moved once on average.
    if (lines_.size() >= kKeptLines)
        lines_.erase(lines_.begin(), lines_.begin() + static_cast<std::ptrdiff_t>(kKeptLines / 2));
    lines_.push_back(line);
    Emit("log", {{"line", Json(line)}});
    if (device_) device_->LogLine(line);
}

void Vibrator::Vibrate(int milliseconds) {
    Emit("vibrate", {{"ms", Json(milliseconds)}});
    if (device_) device_->Vibrate(milliseconds);
    if (!input_) return;
    for (int pad : input_->connectedPads()) {
        Emit("rumble", {{"pad", Json(pad)}, {"ms", Json(milliseconds)}});
        if (device_) device_->Rumble(pad, milliseconds);
    }
}

void Audio::Play(const std::string& clip, const std::string& sourceName, std::uint64_t sourceId) {
    if (muted_ && muted_()) {
        Emit("sound", {{"clip", Json(clip)}, {"source", Json(sourceName)}, {"muted", Json(true)}});
        return;
    }
    Emit("sound", {{"clip", Json(clip)}, {"source", Json(sourceName)}});
    if (device_) device_->PlaySound(clip, sourceId);
}

void Audio::RegisterClip(std::string name, ClipMaker make) {
    if (!clipMakers_.count(name)) clipNames_.push_back(name);
    clipMakers_[std::move(name)] = std::move(make);
}

std::vector<float> Audio::MakeClip(std::string_view name, int rate) const {
    auto it = clipMakers_.find(name);
    if (rate <= 0 || it == clipMakers_.end() || !it->second) return {};
    return it->second(rate);
}

}  // namespace rally
