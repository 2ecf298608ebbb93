/*
 * Runs the game's objects through one frame at a time. RunFrame moves the clock on, passes input
 * to controls, steps physics, starts and updates behaviours, resumes timed routines, and last
 * removes what was destroyed and loads a requested scene. These steps share `objects_`, whose
 * creation order is also the search and update order, and flags such as `awakePending_` that leave
 * work for a later step. Destroy and LoadScene only note a request, because code further up the
 * stack may still hold the objects. A scene must be registered before it is asked for.
 */
#include "platform/engine.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "platform/camera.h"
#include "platform/focus.h"
#include "platform/ui.h"

namespace rally {

namespace {
// Raises a flag for as long as it lives, however the scope is left.
struct FlagUp {
    // Lowering sets false rather than the earlier value, so two of these must not nest on one
    // flag.
    explicit FlagUp(bool& flag) : f(flag) { f = true; }
    ~FlagUp() { f = false; }
    bool& f;
};

// An object counts as under itself, so Destroy marks the target along with its descendants.
bool IsUnder(const GameObject* o, const GameObject* ancestor) {
    for (; o; o = o->parent())
        if (o == ancestor) return true;
    return false;
}
}  // namespace

// The parts get pointers to this engine's own members, so the engine has to stay at one address
// while they live. Through them the trace reads the current time and frame without being told of
// each change.
Engine::Engine() : physics_(std::make_unique<PhysicsWorld>()) {
    trace_.SetClock(&time_.realtime_, &time_.frame_);
    store_.SetTrace(&trace_);
    store_.SetLogger(&log_);
    log_.SetTrace(&trace_);
    vibrator_.SetTrace(&trace_);
    vibrator_.SetInput(&input_);
    audio_.SetTrace(&trace_);
    screen_.input_ = &input_;
}

// Routines go first, since their suspended bodies may refer to objects. Components then hear
// OnDetached newest first while every object still exists, and only after that is the memory
// freed.
Engine::~Engine() {
    routines_.clear();
    for (auto it = objects_.rbegin(); it != objects_.rend(); ++it)
        for (auto c = (*it)->components_.rbegin(); c != (*it)->components_.rend(); ++c)
            (*c)->OnDetached();
    objects_.clear();
}

void Engine::SetDevice(Device* d) {
    audio_.SetDevice(d);
    vibrator_.SetDevice(d);
    log_.SetDevice(d);
}

void Engine::RegisterScene(int buildIndex, std::string name, SceneBuilder build) {
    scenes_[buildIndex] = SceneEntry{std::move(name), std::move(build)};
}

// Only notes the index; RunFrame loads it as its last act. A later call in the same frame replaces
// the earlier request. An unknown index throws here, at the caller, not at the end of the frame.
void Engine::LoadScene(int buildIndex) {
    if (!HasScene(buildIndex))
        throw std::out_of_range("no scene with build index " + std::to_string(buildIndex));
    pendingScene_ = buildIndex;
}

void Engine::LoadSceneImmediately(int buildIndex) {
    // The frame or load under way still holds the objects this would free.
    if (inFrame_ || loading_)
        throw std::logic_error(
            "LoadSceneImmediately inside a frame or a scene load; use LoadScene");
    if (!HasScene(buildIndex))
        throw std::out_of_range("no scene with build index " + std::to_string(buildIndex));
    DoLoad(buildIndex);
}

const std::string& Engine::activeSceneName() const {
    static const std::string none;
    auto it = scenes_.find(activeScene_);
    return it == scenes_.end() ? none : it->second.name;
}

// The returned reference survives growth of `objects_`, since the vector moves only the owning
// pointers. Awake is not called here, which leaves the caller time to add components.
GameObject& Engine::CreateObject(std::string name, std::string tag, bool active) {
    auto o = std::make_unique<GameObject>(*this, std::move(name), std::move(tag));
    o->active_ = active;
    objects_.push_back(std::move(o));
    awakePending_ = true;
    return *objects_.back();
}

GameObject* Engine::FindWithTag(std::string_view tag) const {
    for (auto& o : objects_)
        if (o->tag_ == tag && !o->pendingDestroy_ && o->activeInHierarchy()) return o.get();
    return nullptr;
}

std::vector<GameObject*> Engine::FindAllWithTag(std::string_view tag) const {
    std::vector<GameObject*> out;
    for (auto& o : objects_)
        if (o->tag_ == tag && !o->pendingDestroy_ && o->activeInHierarchy()) out.push_back(o.get());
    return out;
}

// Unlike the tag searches, this also finds inactive objects. Among equal names the oldest wins.
GameObject* Engine::Find(std::string_view name) const {
    for (auto& o : objects_)
        if (o->name_ == name && !o->pendingDestroy_) return o.get();
    return nullptr;
}

// Only marks: pointers to the objects hold until DestroyPending. Lookups skip a marked object at
// once, but RunUpdates does not test the mark.
void Engine::Destroy(GameObject& target) {
    for (auto& o : objects_)
        if (IsUnder(o.get(), &target)) o->pendingDestroy_ = true;
}

// DoLoad tests this flag object by object, so it does not extend to children.
void Engine::DontDestroyOnLoad(GameObject& o) {
    o.keepAcrossLoads_ = true;
}

Camera* Engine::mainCamera() const {
    for (auto& o : objects_)
        if (o->tag_ == "MainCamera" && !o->pendingDestroy_ && o->activeInHierarchy())
            if (auto* c = o->GetComponent<Camera>()) return c;
    return nullptr;
}

// The order of a frame; see engine.h.
void Engine::RunFrame(double realSeconds) {
    if (realSeconds < 0 || !std::isfinite(realSeconds)) realSeconds = 0;
    // The tap hears of the frame before its input is used. The counter goes up only below, hence
    // the + 1.
    if (Input::Tap* tap = input_.tap()) tap->OnFrame(time_.frame_ + 1, realSeconds);
    FlagUp frame(inFrame_);
    ++time_.frame_;
    time_.realtime_ += realSeconds;
    // The cap comes before the scale and leaves `realtime_` alone. With a cap of 0.1 and a scale
    // of 0.5, a stall of 2 seconds moves `realtime_` by 2 but gives a `deltaTime_` of 0.05.
    time_.deltaTime_ =
        static_cast<float>(std::min(realSeconds, static_cast<double>(time_.maxDelta_))) *
        time_.timeScale_;

    // 1. Input.
    if (screen_.pending_) {
        // A new size takes effect before controls are announced and hit-tested, so both use the
        // new layout. A side of 0 or less becomes 1.
        screen_.width_ = std::max(1, screen_.pending_->first);
        screen_.height_ = std::max(1, screen_.pending_->second);
        screen_.pending_.reset();
        trace_.Emit("resize", {{"width", Json(screen_.width_)}, {"height", Json(screen_.height_)}});
    }
    input_.BeginFrame();
    if (announceControls_) AnnounceControls();
    DispatchControls();

    // 2. Fixed physics steps, each with its contacts and trigger entries.
    RunPhysics(time_.deltaTime_);

    // 3. Start steps.
    if (awakePending_) {
        // Lowered before the pass, so an object created by an Awake can raise it again.
        awakePending_ = false;
        AwakeNew(0);
    }
    RunStarts();

    // 4. Per-frame steps.
    RunUpdates();

    // 5. Timed routines.
    RunRoutines();

    // 6. Deferred destruction, then a requested scene load.
    DestroyPending();
    if (pendingScene_ >= 0) DoLoad(pendingScene_);
}

// Where each control of a newly loaded scene sits, so outside drivers (the
// end-to-end tests) can press it like a person would.
void Engine::AnnounceControls() {
    announceControls_ = false;
    for (auto& o : objects_) {
        auto* rt = o->GetComponent<RectTransform>();
        if (!rt || !o->GetComponent<Button>()) continue;
        auto r = rt->screenRect();
        trace_.Emit("control_rect", {{"object", Json(o->name_)},
                                     {"x", Json(static_cast<double>(r.x))},
                                     {"y", Json(static_cast<double>(r.y))},
                                     {"w", Json(static_cast<double>(r.w))},
                                     {"h", Json(static_cast<double>(r.h))},
                                     {"active", Json(o->activeInHierarchy())}});
    }
}

namespace {

// The test that pointer, key and named presses share: a control that is doomed, inactive or not
// interactable gives null.
Button* ActiveButton(GameObject& o) {
    if (o.pendingDestroy() || !o.activeInHierarchy()) return nullptr;
    auto* b = o.GetComponent<Button>();
    return b && b->interactable ? b : nullptr;
}

// Touching edges count, so two equal rectangles cover each other. An outer 100 wide at x 0 still
// covers an inner 10 wide at x 90.
bool Covers(const RectTransform::ScreenRect& outer, const RectTransform::ScreenRect& inner) {
    return outer.x <= inner.x && outer.y <= inner.y && outer.x + outer.w >= inner.x + inner.w &&
           outer.y + outer.h >= inner.y + inner.h;
}

RectTransform::ScreenRect FocusRect(Button& b) {
    GameObject* frame = b.focusFrame ? b.focusFrame.get() : &b.gameObject();
    auto* rt = frame->GetComponent<RectTransform>();
    if (!rt) rt = b.GetComponent<RectTransform>();
    return rt ? rt->screenRect() : RectTransform::ScreenRect{0, 0, 0, 0};
}

// Looks at what is held, not at what just went down: if Return joins a held Space, letting go of
// Space alone does not end the press.
bool SubmitHeld(const Input& in) {
    return in.GetKey(Key::Return) || in.GetKey(Key::Space) || in.anyPadButton(PadButton::A) ||
           in.anyPadButton(PadButton::Start);
}

}  // namespace

Button* Engine::ControlAt(Vec2 p) const {
    // The control drawn last (on top) takes the press.
    for (auto it = objects_.rbegin(); it != objects_.rend(); ++it) {
        // A control that is not interactable gives null here, so the press falls through to
        // whatever lies beneath it.
        Button* b = ActiveButton(**it);
        auto* rt = (*it)->GetComponent<RectTransform>();
        if (b && rt && rt->screenRect().Contains(p)) return b;
    }
    return nullptr;
}

void Engine::Focus(Button* b) {
    if (b == focusedControl_.get()) return;
    if (Button* old = focusedControl_.get()) old->focused_ = false;
    focusedControl_ = b;
    if (!b) return;
    b->focused_ = true;
    trace_.Emit("focus", {{"object", Json(b->gameObject().name())}});
}

void Engine::PressDown(Button& b) {
    b.pressed_ = true;
    if (AudioSource* s = b.click.get()) s->Play();
    if (b.onDown) b.onDown();
}

void Engine::DispatchControls() {
    // The first active ControlNavigation is used. With none, the pointer still works but leaves
    // the focus alone, and keys and pads press nothing.
    ControlNavigation* nav = nullptr;
    for (auto& o : objects_)
        if (!o->pendingDestroy_ && o->activeInHierarchy())
            if ((nav = o->GetComponent<ControlNavigation>())) break;

    // Hover shows what a click would press; a touch screen hovers nothing.
    Button* hover = nullptr;
    if (input_.mouseSeen() && input_.touchCount() == 0 &&
        input_.lastDevice() != InputDevice::Touch)
        hover = ControlAt(input_.mousePosition());
    if (hover != hoveredControl_.get()) {
        if (Button* old = hoveredControl_.get()) old->hovered_ = false;
        hoveredControl_ = hover;
        if (hover) hover->hovered_ = true;
    }

    // Down is handled before up, so a tap that begins and ends within one frame still gives a full
    // click.
    if (input_.pointerWentDown()) {
        if (Button* old = pressedControl_.get()) old->pressed_ = false;
        pressedControl_ = ControlAt(input_.mousePosition());
        if (Button* b = pressedControl_.get()) {
            if (nav && b->navigable) Focus(b);
            PressDown(*b);
        }
    }
    if (input_.pointerWentUp()) {
        if (Button* b = pressedControl_.get()) {
            // onUp runs even if the pointer slid off, so a control that acts while held is let go.
            // onClick also needs the release inside the rectangle and a control still active after
            // onUp. Destroy only marks, so `b` outlives its own handlers.
            b->pressed_ = false;
            if (b->onUp) b->onUp();
            auto* rt = b->GetComponent<RectTransform>();
            if (b->onClick && rt && rt->screenRect().Contains(input_.mousePosition()) &&
                ActiveButton(b->gameObject())) {
                trace_.Emit("control", {{"object", Json(b->gameObject().name())}});
                b->onClick();
            }
        }
        pressedControl_ = nullptr;
    }
    if (nav) NavigateControls(*nav);
    for (const std::string& name : input_.TakeControlPresses()) {
        Button* b = nullptr;
        // An inactive control of the same name does not end the search; a later active one can
        // still match.
        for (auto& o : objects_)
            if (o->name_ == name && (b = ActiveButton(*o))) break;
        trace_.Emit("control", {{"object", Json(name)}, {"found", Json(b != nullptr)}});
        if (!b) continue;
        // A press by name is a whole click at once. It skips PressDown, so it plays no click sound
        // and sets no pressed state.
        if (b->onDown) b->onDown();
        if (b->onUp) b->onUp();
        if (b->onClick) b->onClick();
    }
}

// Works in order: list the reachable controls, repair the focus, move it, then begin or end a key
// press. A move and a submit in the same frame therefore press the newly focused control.
void Engine::NavigateControls(ControlNavigation& nav) {
    // The controls the focus can reach: live, meant for it, and not hidden
    // under a control drawn over the whole of them (a cover's tap area).
    std::vector<Button*> reach;
    // Runs parallel to `reach`: the same index means the same control.
    std::vector<RectTransform::ScreenRect> rects;
    // Holds non-navigable controls too, because they can still cover others.
    std::vector<Button*> live;
    for (auto& o : objects_)
        if (Button* b = ActiveButton(*o)) live.push_back(b);
    for (size_t i = 0; i < live.size(); ++i) {
        if (!live[i]->navigable) continue;
        auto* rt = live[i]->GetComponent<RectTransform>();
        if (!rt) continue;
        const auto own = rt->screenRect();
        bool covered = false;
        // Only later controls are drawn on top, so the search starts at i + 1. With Play, Menu and
        // a full-screen cover created in that order, Play and Menu drop out and only the cover can
        // be reached.
        for (size_t j = i + 1; j < live.size() && !covered; ++j)
            if (auto* over = live[j]->GetComponent<RectTransform>())
                covered = Covers(over->screenRect(), own);
        if (covered) continue;
        reach.push_back(live[i]);
        rects.push_back(FocusRect(*live[i]));
    }
    auto indexOf = [&](Button* b) {
        auto it = std::find(reach.begin(), reach.end(), b);
        return it == reach.end() ? -1 : static_cast<int>(it - reach.begin());
    };

    // A focus on nothing, or on a control gone out of reach, goes back to the first.
    if (indexOf(focusedControl_.get()) < 0) {
        // The preferred first control must itself be reachable, or else the oldest reachable one
        // is taken. With none, the focus is cleared.
        Button* first = nav.first.get();
        if (indexOf(first) < 0) first = reach.empty() ? nullptr : reach.front();
        Focus(first);
    }

    const struct {
        Key key;
        PadButton button;
        FocusMove move;
    } moves[] = {{Key::Up, PadButton::DpadUp, FocusMove::Up},
                 {Key::Down, PadButton::DpadDown, FocusMove::Down},
                 {Key::Left, PadButton::DpadLeft, FocusMove::Left},
                 {Key::Right, PadButton::DpadRight, FocusMove::Right}};
    const int from = indexOf(focusedControl_.get());
    // The focus stays put while a key press is held. Otherwise at most one move is made a frame,
    // since `from` is out of date after it; Up wins over Down, then Left, then Right.
    if (from >= 0 && !keyPressedControl_) {
        std::vector<Vec2> centres;
        for (const auto& r : rects) centres.push_back({r.x + r.w / 2, r.y + r.h / 2});
        const Vec2 screen{static_cast<float>(screen_.width()), static_cast<float>(screen_.height())};
        for (const auto& m : moves)
            if (input_.GetKeyDown(m.key) || input_.anyPadButtonDown(m.button)) {
                Focus(reach[static_cast<size_t>(NextFocus(centres, from, m.move, screen))]);
                break;
            }
    }

    // Enter, Space, A or Start press the focused control; letting go clicks it.
    const bool submit = input_.GetKeyDown(Key::Return) || input_.GetKeyDown(Key::Space) ||
                        input_.anyPadButtonDown(PadButton::A) ||
                        input_.anyPadButtonDown(PadButton::Start);
    // A second submit key during a held press starts nothing new.
    if (submit && !keyPressedControl_) {
        if (Button* b = focusedControl_.get()) {
            keyPressedControl_ = b;
            PressDown(*b);
        }
    }
    if (Button* b = keyPressedControl_.get(); b && !SubmitHeld(input_)) {
        // Cleared before the handlers run, so the press is already over for anything they call.
        keyPressedControl_ = nullptr;
        // The pointer may be holding the same control, which then keeps its pressed state.
        b->pressed_ = b == pressedControl_.get();
        if (b->onUp) b->onUp();
        if (b->onClick && ActiveButton(b->gameObject())) {
            trace_.Emit("control", {{"object", Json(b->gameObject().name())}});
            b->onClick();
        }
    }
}

void Engine::RunPhysics(float dt) {
    const double h = time_.fixedDeltaTime_;
    accumulator_ += dt;
    // The small addition forgives rounding: a sum of 0.9999999 steps counts as 1. The remainder
    // can then fall just below zero, which the max below cuts off.
    int steps = static_cast<int>(std::floor(accumulator_ / h + 1e-6));
    // A cap of 0.25 with steps of 0.02 allows 13 + 1 = 14. A time scale above 1 can ask for more;
    // the surplus is dropped, not carried over, so physics does not fall ever further behind.
    const int maxSteps = static_cast<int>(std::ceil(time_.maxDelta_ / h)) + 1;
    if (steps > maxSteps) {
        steps = maxSteps;
        accumulator_ = 0;
    } else {
        accumulator_ = std::max(0.0, accumulator_ - steps * h);
    }
    physics_->Advance(steps, static_cast<float>(h),
                      [this](std::vector<PhysicsWorld::Contact>& cs) { DeliverContacts(cs); });
}

void Engine::DeliverContacts(std::vector<PhysicsWorld::Contact>& contacts) {
    auto each = [](GameObject& o, auto&& f) {
        if (!o.activeInHierarchy()) return;
        // Goes by index because a handler may add behaviours. It asks for `awoken_` and not
        // `started_`: physics runs before the start steps, so a contact can arrive before Start.
        for (size_t i = 0; i < o.behaviours_.size(); ++i) {
            Behaviour* b = o.behaviours_[i];
            if (b->enabled_ && b->awoken_ && o.activeInHierarchy()) f(*b);
        }
    };
    for (auto& c : contacts) {
        Collider2D* a = c.a.get();
        Collider2D* b = c.b.get();
        // A handler earlier in this batch may have switched a collider off.
        if (!a || !b || !a->enabled() || !b->enabled()) continue;
        GameObject& oa = a->gameObject();
        GameObject& ob = b->gameObject();
        if (c.trigger) {
            each(oa, [&](Behaviour& x) {
                // Looked up again for each handler, since an earlier one may have made the
                // reference empty.
                if (Collider2D* o = c.b.get()) x.OnTriggerEnter2D(*o);
            });
            each(ob, [&](Behaviour& x) {
                if (Collider2D* o = c.a.get()) x.OnTriggerEnter2D(*o);
            });
        } else {
            // Each side gets the other's velocity relative to its own, and a collider without a
            // body counts as still. If a moves at (3, 0) into a bodiless b, a gets (-3, 0) and b
            // gets (3, 0). It is worked out before the handlers, so a's changes do not alter what
            // b sees.
            Vec2 rel{};
            if (auto* ra = a->attachedRigidbody()) rel = ra->velocity();
            if (auto* rb = b->attachedRigidbody()) rel = rel - rb->velocity();
            each(oa, [&](Behaviour& x) {
                if (c.b.get())
                    x.OnCollisionEnter2D(Collision2D{c.b.get(), &c.b->gameObject(), rel * -1.0f});
            });
            each(ob, [&](Behaviour& x) {
                if (c.a.get())
                    x.OnCollisionEnter2D(Collision2D{c.a.get(), &c.a->gameObject(), rel});
            });
        }
    }
}

void Engine::AwakeObject(GameObject& o) {
    o.everActive_ = true;
    for (size_t i = 0; i < o.behaviours_.size(); ++i)
        if (Behaviour* b = o.behaviours_[i]; !b->awoken_) {
            // Set before the call, so an Awake that leads back here or to NotifyActivated cannot
            // run twice. Disabled behaviours awake too; only their Start waits.
            b->awoken_ = true;
            startPending_ = true;
            b->Awake();
        }
}

void Engine::AwakeNew(size_t from) {
    // The size is read anew each turn, so objects created by an Awake are awoken in the same pass.
    for (size_t i = from; i < objects_.size(); ++i) {
        GameObject& o = *objects_[i];
        if (!o.pendingDestroy_ && o.activeInHierarchy()) AwakeObject(o);
    }
}

void Engine::NotifyActivated(GameObject& target) {
    startPending_ = true;
    // Awake must wait until the builder has finished, or it could run on a half-built scene.
    if (loading_) {  // the load awakes its own objects at its end, the next frame any others
        awakePending_ = true;
        return;
    }
    for (size_t i = 0; i < objects_.size(); ++i) {
        GameObject& o = *objects_[i];
        if (!IsUnder(&o, &target) || !o.activeInHierarchy()) continue;
        for (size_t k = 0; k < o.behaviours_.size(); ++k) {
            // A behaviour met for the first time gets Awake; one awoken earlier gets
            // OnBecameActive instead. Start is left to RunStarts.
            Behaviour* b = o.behaviours_[k];
            if (!b->awoken_) {
                b->awoken_ = true;
                b->Awake();
            } else {
                b->OnBecameActive();
            }
        }
        o.everActive_ = true;
    }
}

void Engine::RunStarts() {
    if (!startPending_) return;
    // Lowered before the passes, so a request made by a Start is kept for the next frame.
    startPending_ = false;
    // Behaviours enabled by another's Start start in the same frame.
    for (int pass = 0; pass < 64; ++pass) {
        bool any = false;
        // Each pass begins again at the front, because a Start may enable a behaviour on an older
        // object. The limit of 64 passes ends a chain that keeps enabling more.
        for (size_t i = 0; i < objects_.size(); ++i) {
            GameObject& o = *objects_[i];
            if (o.pendingDestroy_ || !o.activeInHierarchy()) continue;
            for (size_t k = 0; k < o.behaviours_.size(); ++k) {
                Behaviour* b = o.behaviours_[k];
                if (b->awoken_ && b->enabled_ && !b->started_ && o.activeInHierarchy()) {
                    b->started_ = true;
                    any = true;
                    b->Start();
                }
            }
        }
        if (!any) break;
    }
}

void Engine::RunUpdates() {
    // Fixed at the outset, so objects created by an Update wait for the next frame.
    const size_t n = objects_.size();
    for (size_t i = 0; i < n && i < objects_.size(); ++i) {
        GameObject& o = *objects_[i];
        for (size_t k = 0; k < o.behaviours_.size(); ++k) {
            Behaviour* b = o.behaviours_[k];
            if (b->started_ && b->enabled_ && o.activeInHierarchy()) b->Update();
        }
    }
}

// Runs the routine up to its first wait before returning. The clock pointers must be set before
// that first resume, and the handle is kept apart because a nested StartRoutine can move the
// entries of `routines_`.
void Engine::StartRoutine(Behaviour& owner, Routine r) {
    if (!r.valid() || r.done()) return;
    Routine::Handle h = r.handle();
    h.promise().clock = &time_.realtime_;
    h.promise().frame = &time_.frame_;
    routines_.push_back(RoutineRun{Ref<Behaviour>(&owner), std::move(r)});
    Resume(h);
}

void Engine::Resume(Routine::Handle h) {
    h.resume();
    // An exception in a routine is stored in its promise; this clears it and throws it on to
    // whoever resumed the routine.
    if (h.promise().error) std::rethrow_exception(std::exchange(h.promise().error, {}));
}

void Engine::RunRoutines() {
    // Waits are given as 32-bit floats: forgive their rounding (0.3f is a hair over 0.3).
    const double now = time_.realtime_ + 1e-6;
    for (size_t i = 0; i < routines_.size(); ++i) {
        if (!routines_[i].owner) continue;
        Routine::Handle h = routines_[i].routine.handle();
        if (!h || h.done()) continue;
        const auto& p = h.promise();
        // Both the frame and the time must have come. Time is `realtime_`, so a time scale of 0
        // does not hold routines back.
        if (time_.frame_ < p.readyFrame || now < p.wakeAt) continue;
        // An inactive owner only pauses its routine, which goes on once the owner is active again.
        // `enabled_` plays no part.
        if (!routines_[i].owner->gameObject().activeInHierarchy()) continue;
        Resume(h);  // may start new routines: `routines_` can grow here
    }
    std::erase_if(routines_, [](const RoutineRun& r) { return !r.owner || r.routine.done(); });
}

void Engine::DestroyPending() {
    bool any = false;
    for (auto& o : objects_) any = any || o->pendingDestroy_;
    if (!any) return;
    // Routines end with the behaviours that run them, before anything they touch goes.
    std::erase_if(routines_, [](const RoutineRun& r) {
        return !r.owner || r.owner->gameObject().pendingDestroy_;
    });
    std::vector<std::unique_ptr<GameObject>> doomed;
    std::vector<std::unique_ptr<GameObject>> kept;
    kept.reserve(objects_.size());
    // Leaves empty pointers behind in `objects_`, so nothing may walk the list until the next line
    // replaces it. Both halves keep their creation order.
    for (auto& o : objects_) (o->pendingDestroy_ ? doomed : kept).push_back(std::move(o));
    objects_ = std::move(kept);
    // Handlers run once the doomed have left `objects_`, so lookups no longer find them, yet
    // before any is freed, so they can still reach one another.
    for (auto it = doomed.rbegin(); it != doomed.rend(); ++it)
        for (auto c = (*it)->components_.rbegin(); c != (*it)->components_.rend(); ++c)
            (*c)->OnDetached();
    doomed.clear();
}

void Engine::DoLoad(int index) {
    // Cleared first, so a LoadScene from the new scene's builder or Awake stands as a fresh
    // request.
    pendingScene_ = -1;
    for (auto& o : objects_)
        if (!o->keepAcrossLoads_) o->pendingDestroy_ = true;
    DestroyPending();
    activeScene_ = index;
    trace_.Emit("scene", {{"index", Json(index)}, {"name", Json(scenes_.at(index).name)}});
    // Taken after the old objects are gone: with 3 kept, the new ones begin at index 3 and only
    // they are awoken below.
    size_t from = objects_.size();
    {
        FlagUp loading(loading_);
        scenes_.at(index).build(*this);
    }
    // Comes after the whole build, so an Awake can find objects built later than its own.
    AwakeNew(from);
    DestroyPending();
    announceControls_ = true;
}

}  // namespace rally
