#pragma once
// Timed routines: C++20 coroutines that wait on real time.
//
//   Routine Blink() { show(); co_await RealTimeWait{0.5f}; hide(); }
//   StartRoutine(Blink());
//
// A Routine returned by a function has not run yet. Behaviour::StartRoutine
// runs its first step at once, inside the call, up to its first wait; the
// engine resumes it in the routine stage of a later frame once the wait is
// over. A routine belongs to the behaviour that started it and ends with it
// (destruction, or the scene that held it being unloaded). Several runs of the
// same routine may be under way at once; nothing merges them.
#include <coroutine>
#include <exception>
#include <utility>

namespace rally {

class Routine {
  public:
    struct promise_type {
        const double* clock = nullptr;  // the engine's play or real clock, set when started
        double wakeAt = 0;              // real time at which the wait is over
        long readyFrame = 0;            // never resumed in the frame that suspended it
        const long* frame = nullptr;
        std::exception_ptr error;

        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : h_(h) {}
    Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            reset();
            h_ = std::exchange(o.h_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { reset(); }

    bool valid() const { return static_cast<bool>(h_); }
    bool done() const { return !h_ || h_.done(); }
    Handle handle() const { return h_; }

  private:
    void reset() {
        if (h_) h_.destroy();
        h_ = {};
    }
    Handle h_;
};

// Waits this many seconds of unscaled real time: of the play clock, which
// stands while the game is held, or of the real clock for a behaviour that
// runs while held.
struct RealTimeWait {
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept {
        auto& p = h.promise();
        p.wakeAt = (p.clock ? *p.clock : 0.0) + static_cast<double>(seconds);
        p.readyFrame = (p.frame ? *p.frame : 0) + 1;
    }
    void await_resume() const noexcept {}
};

}  // namespace rally
