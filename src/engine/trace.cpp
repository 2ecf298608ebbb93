/*
 * Turns game events into records that can be kept in memory, written to a file as one JSON object
 * per line, or both. Values are encoded by the Json() overloads before they reach Emit(), so
 * ToJsonLine() only joins ready-made text. Emit() stamps the clock, writes the line and then
 * stores the event. A failed write is remembered in error_ and reported by Close().
 */
#include "engine/trace.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/files.h"

namespace rally {

namespace {
std::string Quote(std::string_view s) {
    std::string out = "\"";
    // Unsigned on purpose: where char is signed, a UTF-8 byte of 0x80 or above would be negative,
    // pass the c < 0x20 test and be escaped as a control character. Here such bytes go through
    // unchanged.
    for (unsigned char c : s) {
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (c < 0x20) {
                    char buf[8];
                    std::snprintf(buf, sizeof buf, "\\u%04x", c);
                    out += buf;
                } else {
                    out += static_cast<char>(c);
                }
        }
    }
    return out + "\"";
}
}  // namespace

JsonValue Json(std::string_view s) {
    return {Quote(s)};
}
// Without this overload a string literal would pick Json(bool), since pointer to bool is a
// standard conversion and beats the one to string_view.
JsonValue Json(const char* s) {
    return {Quote(s)};
}
JsonValue Json(double v) {
    // JSON has no spelling for infinity or NaN. Finite values keep six significant digits, so
    // 1234567 becomes 1.23457e+06.
    if (!std::isfinite(v)) return {"null"};
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.6g", v);
    return {buf};
}
JsonValue Json(int v) {
    return {std::to_string(v)};
}
JsonValue Json(long v) {
    return {std::to_string(v)};
}
JsonValue Json(bool v) {
    return {v ? "true" : "false"};
}

std::string TraceEvent::field(std::string_view name) const {
    for (auto& [k, v] : fields)
        if (k == name) return v.text;
    return "";
}

std::string TraceEvent::str(std::string_view name) const {
    std::string f = field(name);
    // Numbers, booleans, null and an absent field carry no quotes and come back as they are.
    if (f.size() < 2 || f.front() != '"') return f;
    std::string out;
    for (size_t i = 1; i + 1 < f.size(); ++i) {
        if (f[i] == '\\' && i + 2 < f.size()) {
            char n = f[++i];
            unsigned code = 0;
            if (n == 'u' && i + 5 < f.size() &&
                std::from_chars(&f[i + 1], &f[i + 5], code, 16).ptr == &f[i + 5] && code < 0x80) {
                // Quote() writes \u00XX for control characters only.
                out += static_cast<char>(code);
                i += 4;
                continue;
            }
            out += n == 'n' ? '\n' : n == 't' ? '\t' : n == 'r' ? '\r' : n;
        } else {
            out += f[i];
        }
    }
    return out;
}

std::string TraceEvent::ToJsonLine() const {
    char head[96];
    std::snprintf(head, sizeof head, "{\"t\":%.4f,\"frame\":%ld,\"event\":", t, frame);
    // Appended piece by piece: GCC 12's -Wrestrict misfires on "," + string at -O3.
    std::string line = head;
    line += Quote(event);
    for (auto& [k, v] : fields) {
        line += ',';
        line += Quote(k);
        line += ':';
        line += v.text;
    }
    line += '}';
    return line;
}

Trace::~Trace() {
    if (file_) std::fclose(file_);
}

bool Trace::OpenFile(const std::string& path) {
    if (file_) std::fclose(file_);
    error_.clear();
    file_ = OpenOutputFile(path, error_);
    return file_ != nullptr;
}

bool Trace::Close() {
    // fclose() flushes too, so its failure counts as a failed write, but an earlier error is kept
    // because it came first.
    if (file_ && std::fclose(file_) != 0 && error_.empty()) error_ = std::strerror(errno);
    file_ = nullptr;
    return error_.empty();
}

void Trace::Emit(std::string_view event, std::vector<std::pair<std::string, JsonValue>> fields) {
    if (!recording_ && !file_) return;
    TraceEvent ev{realtime_ ? *realtime_ : 0, frame_ ? *frame_ : 0, std::string(event),
                  std::move(fields)};
    if (file_) {
        // The file comes before events_, because the push below moves ev away. Flushing after each
        // line leaves the events so far readable if the program dies.
        std::string line = ev.ToJsonLine();
        line += '\n';
        const bool ok = std::fwrite(line.data(), 1, line.size(), file_) == line.size() &&
                        std::fflush(file_) == 0;
        if (!ok && error_.empty()) error_ = std::strerror(errno);
    }
    if (recording_) events_.push_back(std::move(ev));
}

std::vector<TraceEvent> Trace::Find(std::string_view event) const {
    std::vector<TraceEvent> out;
    for (auto& e : events_)
        if (e.event == event) out.push_back(e);
    return out;
}

}  // namespace rally
