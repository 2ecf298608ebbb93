#include "engine/engine.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <stdexcept>

#include "engine/camera.h"
#include "engine/physics.h"
#include "engine/ui.h"

namespace rally {

namespace {
// Raises a flag for as long as it lives, however the scope is left.
struct FlagUp {
    explicit FlagUp(bool& flag) : f(flag) { f = true; }
    ~FlagUp() { f = false; }
    bool& f;
};

bool IsUnder(const SceneObject* o, const SceneObject* ancestor) {
    for (; o; o = o->parent())
        if (o == ancestor) return true;
    return false;
}
}  // namespace

Engine::Engine()
    : physics_(std::make_unique<PhysicsWorld>()),
      controls_(std::make_unique<Controls>(objects_, objectsVersion_, input_, screen_, trace_)) {
    trace_.SetClock(&time_.realtime_, &time_.frame_);
    store_.SetTrace(&trace_);
    store_.SetLogger(&log_);
    for (DeviceService* s : devices()) s->SetTrace(&trace_);
    vibrator_.SetInput(&input_);
    screen_.input_ = &input_;
}

Engine::~Engine() {
    routines_.clear();
    for (auto it = objects_.rbegin(); it != objects_.rend(); ++it)
        for (auto c = (*it)->components_.rbegin(); c != (*it)->components_.rend(); ++c)
            (*c)->OnDetached();
    objects_.clear();
}

void Engine::SetDevice(Device* d) {
    for (DeviceService* s : devices()) s->SetDevice(d);
}

void Engine::RegisterScene(int index, std::string name, SceneBuilder build) {
    scenes_[index] = SceneEntry{std::move(name), std::move(build)};
}

void Engine::LoadScene(int index) {
    if (!HasScene(index)) throw std::out_of_range("no scene with index " + std::to_string(index));
    pendingScene_ = index;
}

void Engine::LoadSceneNow(int index) {
    // The frame or load under way still holds the objects this would free.
    if (inFrame_ || loading_)
        throw std::logic_error("LoadSceneNow inside a frame or a scene load; use LoadScene");
    if (!HasScene(index)) throw std::out_of_range("no scene with index " + std::to_string(index));
    DoLoad(index);
}

SceneObject& Engine::CreateObject(std::string name, std::string tag, bool shown) {
    auto o = std::make_unique<SceneObject>(*this, std::move(name), std::move(tag));
    o->shown_ = shown;
    objects_.push_back(std::move(o));
    createPending_ = true;
    NoteObjectsChanged();
    return *objects_.back();
}

SceneObject* Engine::FindByTag(std::string_view tag) const {
    for (auto& o : objects_)
        if (o->tag_ == tag && !o->pendingDestroy_ && o->shownInTree()) return o.get();
    return nullptr;
}

std::vector<SceneObject*> Engine::FindAllByTag(std::string_view tag) const {
    std::vector<SceneObject*> out;
    for (auto& o : objects_)
        if (o->tag_ == tag && !o->pendingDestroy_ && o->shownInTree()) out.push_back(o.get());
    return out;
}

SceneObject* Engine::FindByName(std::string_view name) const {
    for (auto& o : objects_)
        if (o->name_ == name && !o->pendingDestroy_) return o.get();
    return nullptr;
}

void Engine::Destroy(SceneObject& target) {
    for (auto& o : objects_)
        if (IsUnder(o.get(), &target)) o->pendingDestroy_ = true;
    destroyPending_ = true;
}

void Engine::KeepAcrossScenes(SceneObject& o) {
    o.keepAcrossScenes_ = true;
}

Camera* Engine::mainCamera() const {
    for (auto& o : objects_)
        if ((cameraTag_.empty() || o->tag_ == cameraTag_) && !o->pendingDestroy_ &&
            o->shownInTree())
            if (auto* c = o->Get<Camera>()) return c;
    return nullptr;
}

// The order of a frame; see engine.h.
void Engine::RunFrame(double realSeconds) {
    if (realSeconds < 0 || !std::isfinite(realSeconds)) realSeconds = 0;
    if (Input::Tap* tap = input_.tap()) tap->OnFrame(time_.frame_ + 1, realSeconds);
    FlagUp frame(inFrame_);
    ++time_.frame_;
    time_.realtime_ += realSeconds;
    if (!held_) time_.playtime_ += realSeconds;
    time_.frameTime_ =
        static_cast<float>(std::min(realSeconds, static_cast<double>(time_.maxDelta_))) *
        time_.speed_;

    // 1. Input.
    if (screen_.pending_ || screen_.pendingDensity_ || screen_.pendingInsets_) ApplyScreenChange();
    if (long dropped = input_.TakeDropped())
        log_.Log("input: " + std::to_string(dropped) + " events dropped, more than " +
                 std::to_string(Input::kMaxWaiting) + " were waiting");
    input_.BeginFrame();
    if (holdOnFocusLoss_ && input_.focusWentAway()) held_ = true;
    controls_->Dispatch();

    // 2. Creation steps of what was made since the last start stage, then
    // layout against the screen.
    RunPendingCreateSteps();
    RunLayout();

    // 3. Fixed physics steps, each with its contacts and trigger entries.
    if (!held_) RunPhysics(time_.frameTime_);

    // 4. Creation steps of what physics made, then start steps.
    RunPendingCreateSteps();
    RunStarts();

    // 5. Per-frame steps.
    RunUpdates();

    // 6. Timed routines.
    RunRoutines();

    // 7. Deferred destruction; where things sit once a new scene has set
    // itself up or the screen has changed; then a requested scene load.
    DestroyPending();
    if (announce_ && pendingScene_ < 0) Announce();
    if (pendingScene_ >= 0) DoLoad(pendingScene_);

    // 8. The watcher.
    if (frameEndHook_) frameEndHook_();
}

Engine::Frame Engine::uiFrame() const {
    const float d = screen_.density_, e = canvas_.edgePoints;
    const SafeInsets& in = screen_.insets_;
    const float left = (in.left + e) * d, right = (in.right + e) * d;
    const float top = (in.top + e) * d, bottom = (in.bottom + e) * d;
    const float w = static_cast<float>(screen_.width_), h = static_cast<float>(screen_.height_);
    return {left, bottom, std::max(w - left - right, 1.0f), std::max(h - top - bottom, 1.0f)};
}

void Engine::ApplyScreenChange() {
    if (screen_.pending_) {
        auto [w, h] = *screen_.pending_;
        auto [cw, ch] = screen_.range_.Nearest(w, h);
        if (cw != w || ch != h)
            log_.Log("screen " + std::to_string(w) + "x" + std::to_string(h) +
                     " is outside the supported range; using " + std::to_string(cw) + "x" +
                     std::to_string(ch));
        screen_.width_ = cw;
        screen_.height_ = ch;
    }
    if (screen_.pendingDensity_) {
        float d = *screen_.pendingDensity_;
        screen_.density_ = std::isfinite(d) ? std::clamp(d, 0.25f, 16.0f) : 1.0f;
    }
    if (screen_.pendingInsets_) {
        SafeInsets in = *screen_.pendingInsets_;
        auto hold = [](float v, float side) {
            return std::isfinite(v) ? std::clamp(v, 0.0f, side / 3) : 0.0f;
        };
        in.left = hold(in.left, screen_.widthPoints());
        in.right = hold(in.right, screen_.widthPoints());
        in.top = hold(in.top, screen_.heightPoints());
        in.bottom = hold(in.bottom, screen_.heightPoints());
        if (!(in == screen_.insets_)) {
            screen_.insets_ = in;
            trace_.Emit("safe_area", {{"left", Json(static_cast<double>(in.left))},
                                      {"top", Json(static_cast<double>(in.top))},
                                      {"right", Json(static_cast<double>(in.right))},
                                      {"bottom", Json(static_cast<double>(in.bottom))}});
        }
    }
    const bool resized = screen_.pending_ || screen_.pendingDensity_;
    screen_.pending_.reset();
    screen_.pendingDensity_.reset();
    screen_.pendingInsets_.reset();
    if (resized)
        trace_.Emit("resize", {{"width", Json(screen_.width_)},
                               {"height", Json(screen_.height_)},
                               {"density", Json(static_cast<double>(screen_.density_))}});
    // Behaviours that lay things out for the screen go first: a press in this
    // very frame finds the controls where they are drawn.
    RunStage(Stage::ScreenChange, [](Behaviour& b) { b.OnScreenChanged(); });
    announce_ = true;
}

// Where each control, text and sprite of a newly loaded or newly laid out
// scene sits, so outside drivers (the end-to-end tests) can press it like a
// person would and check its size.
void Engine::Announce() {
    announce_ = false;
    if (!trace_.on()) return;  // every figure below is for the trace alone
    controls_->Announce();
    // World sprites as the main camera shows them, turns left out: tests check
    // where the arena's pieces stand against the screen's edges.
    const Camera* cam = mainCamera();
    if (!cam) return;
    const float ppu = 1 / cam->unitsPerPixel();
    for (auto& o : objects_) {
        auto* sr = o->Get<Sprite>();
        if (!sr || sr->figure() == Figure::None || !o->shownInTree()) continue;
        const Vec3 c = cam->WorldToScreen(o->transform().position());
        const Vec3 k = o->transform().scale();
        const float w = std::fabs(sr->size().x * k.x) * ppu,
                    h = std::fabs(sr->size().y * k.y) * ppu;
        trace_.Emit("sprite_rect", {{"object", Json(o->name_)},
                                    {"x", Json(static_cast<double>(c.x - w / 2))},
                                    {"y", Json(static_cast<double>(c.y - h / 2))},
                                    {"w", Json(static_cast<double>(w))},
                                    {"h", Json(static_cast<double>(h))}});
    }
}

// Which behaviours each stage calls. Every stage skips hidden objects; a
// call may hide its own object, so most stages look again before each call,
// while a creation step goes to all of an object's new behaviours at once.
const Engine::StageRule& Engine::RuleOf(Stage s) {
    using D = StageRule::Due;
    static constexpr StageRule kRules[] = {
        // stage, skips destroying, takes new objects, rechecks shown, due
        {Stage::ScreenChange, true, true, true, D::Enabled},
        {Stage::Layout, true, true, true, D::Enabled},
        {Stage::Create, true, true, false, D::Uncreated},
        // Enabled or not: OnShown and a first creation step reach them all.
        {Stage::Shown, false, true, false, D::All},
        {Stage::Contact, false, true, true, D::Enabled},
        {Stage::Start, true, true, true, D::Unstarted},
        // What an OnFrame makes waits for the next frame.
        {Stage::Frame, false, false, true, D::Started},
    };
    static_assert(std::size(kRules) == kStageCount);
    const StageRule& r = kRules[static_cast<size_t>(s)];
    assert(r.stage == s);
    return r;
}

inline bool Engine::IsDue(StageRule::Due d, const Behaviour& b) {
    switch (d) {
        case StageRule::Due::Uncreated:
            return !b.created_;
        case StageRule::Due::Enabled:
            return b.created_ && b.enabled_;
        case StageRule::Due::All:
            return true;
        case StageRule::Due::Unstarted:
            return b.created_ && b.enabled_ && !b.started_;
        case StageRule::Due::Started:
            return b.started_ && b.enabled_;
    }
    return false;
}

template <class Call>
bool Engine::RunStageOn(Stage s, SceneObject& o, Call&& call) {
    const StageRule& rule = RuleOf(s);
    if ((rule.skipsDestroying && o.pendingDestroy_) || !o.shownInTree()) return false;
    bool any = false;
    for (size_t k = 0; k < o.behaviours_.size(); ++k) {
        Behaviour& b = *o.behaviours_[k];
        if (!IsDue(rule.due, b) || (rule.rechecksShown && !o.shownInTree())) continue;
        // Held, only what runs while held takes its start and per-frame steps.
        if (held_ && !b.runsWhileHeld_ && (s == Stage::Start || s == Stage::Frame)) continue;
        any = true;
        call(b);
    }
    return any;
}

const std::vector<size_t>& Engine::acting() {
    if (actingSeen_ != objectsVersion_) {
        actingSeen_ = objectsVersion_;
        acting_.clear();
        for (size_t i = 0; i < objects_.size(); ++i)
            if (!objects_[i]->behaviours_.empty()) acting_.push_back(i);
    }
    return acting_;
}

const std::vector<size_t>& Engine::actingIn(Stage s) {
    if (!Filtered(s)) return acting();
    HookList& l = s == Stage::Layout ? layoutActing_ : frameActing_;
    const std::uint8_t hook = s == Stage::Layout ? Behaviour::kLayout : Behaviour::kFrame;
    if (l.seen != FilterVersion() || l.hooksSeen != hooksVersion_) {
        const std::vector<size_t>& all = acting();
        l.seen = FilterVersion();
        l.hooksSeen = hooksVersion_;
        l.objects.clear();
        for (size_t i : all) {
            const SceneObject& o = *objects_[i];
            if (!o.shownInTree()) continue;
            for (auto* b : o.behaviours_)
                if (!(b->none_ & hook)) {
                    l.objects.push_back(i);
                    break;
                }
        }
    }
    return l.objects;
}

template <class Call>
bool Engine::RunStage(Stage s, Call&& call, size_t from, const SceneObject* under) {
    const size_t end = RuleOf(s).takesNewObjects ? SIZE_MAX : objects_.size();
    bool any = false;
    const std::vector<size_t>* list = &actingIn(s);
    // The layout and per-frame stages' lists leave hidden objects out, so
    // one shown by a call is looked for again like a new one.
    const bool filtered = Filtered(s);
    auto version = [&] { return filtered ? FilterVersion() : objectsVersion_; };
    std::uint64_t seen = version();
    auto next = [&](size_t i) {
        return static_cast<size_t>(std::lower_bound(list->begin(), list->end(), i) - list->begin());
    };
    for (size_t k = next(from); k < list->size();) {
        const size_t i = (*list)[k];
        if (i >= end) break;
        SceneObject& o = *objects_[i];
        if (!under || IsUnder(&o, under)) any = RunStageOn(s, o, call) || any;
        if (seen == version()) {
            ++k;
            continue;
        }
        // A call made objects or behaviours: go on from the next object in
        // the new list, as if the list had always been this one.
        list = &actingIn(s);
        seen = version();
        k = next(i + 1);
    }
    return any;
}

void Engine::RunLayout() {
    RunStage(Stage::Layout, [](Behaviour& b) { b.Layout(); });
}

void Engine::RunPhysics(float dt) {
    const double h = time_.stepTime_;
    accumulator_ += dt;
    int steps = static_cast<int>(std::floor(accumulator_ / h + 1e-6));
    const int maxSteps = static_cast<int>(std::ceil(time_.maxDelta_ / h)) + 1;
    if (steps > maxSteps) {
        steps = maxSteps;
        accumulator_ = 0;
    } else {
        accumulator_ = std::max(0.0, accumulator_ - steps * h);
    }
    physics_->Advance(steps, static_cast<float>(h),
                      [this](std::vector<PhysicsContact>& cs) { DeliverContacts(cs); });
}

void Engine::DeliverContacts(std::vector<PhysicsContact>& contacts) {
    for (auto& c : contacts) {
        Shape* a = c.a.get();
        Shape* b = c.b.get();
        // A handler earlier in this batch may have switched a shape off.
        if (!a || !b || !a->enabled() || !b->enabled()) continue;
        SceneObject& oa = a->object();
        SceneObject& ob = b->object();
        // Each side is told of the other, as long as the other is still there.
        auto tell = [&](SceneObject& o, Ref<Shape>& other) {
            RunStageOn(Stage::Contact, o, [&](Behaviour& x) {
                if (Shape* s = other.get()) {
                    if (c.trigger)
                        x.OnTriggerEntry(*s);
                    else
                        x.OnContact(Contact{s, &s->object()});
                }
            });
        };
        tell(oa, c.b);
        tell(ob, c.a);
    }
}

void Engine::RunCreateStep(Behaviour& b) {
    b.created_ = true;
    startPending_ = true;
    b.OnCreate();
}

void Engine::RunPendingCreateSteps() {
    if (!createPending_) return;
    createPending_ = false;
    RunCreateSteps(0);
}

void Engine::RunCreateSteps(size_t from) {
    RunStage(
        Stage::Create, [this](Behaviour& b) { RunCreateStep(b); }, from);
}

void Engine::NotifyShown(SceneObject& target) {
    startPending_ = true;
    if (loading_) {  // the load creates its own objects at its end, the next frame any others
        createPending_ = true;
        return;
    }
    RunStage(
        Stage::Shown,
        [this](Behaviour& b) {
            if (!b.created_)
                RunCreateStep(b);
            else
                b.OnShown();
        },
        0, &target);
}

void Engine::RunStarts() {
    if (!startPending_) return;
    startPending_ = false;
    // Behaviours enabled by another's OnStart start in the same frame.
    for (int pass = 0; pass < 64; ++pass) {
        const bool any = RunStage(Stage::Start, [](Behaviour& b) {
            b.started_ = true;
            b.OnStart();
        });
        if (!any) break;
    }
}

void Engine::RunUpdates() {
    RunStage(Stage::Frame, [](Behaviour& b) { b.OnFrame(); });
}

void Engine::StartRoutine(Behaviour& owner, Routine r) {
    if (!r.valid() || r.done()) return;
    Routine::Handle h = r.handle();
    h.promise().clock = owner.runsWhileHeld() ? &time_.realtime_ : &time_.playtime_;
    h.promise().frame = &time_.frame_;
    routines_.push_back(RoutineRun{Ref<Behaviour>(&owner), std::move(r)});
    Resume(h);
}

void Engine::Resume(Routine::Handle h) {
    h.resume();
    if (h.promise().error) std::rethrow_exception(std::exchange(h.promise().error, {}));
}

void Engine::RunRoutines() {
    for (size_t i = 0; i < routines_.size(); ++i) {
        if (!routines_[i].owner) continue;
        if (held_ && !routines_[i].owner->runsWhileHeld_) continue;
        Routine::Handle h = routines_[i].routine.handle();
        if (!h || h.done()) continue;
        const auto& p = h.promise();
        // Waits are given as 32-bit floats: forgive their rounding (0.3f is a hair over 0.3).
        const double now = (p.clock ? *p.clock : time_.realtime_) + 1e-6;
        if (time_.frame_ < p.readyFrame || now < p.wakeAt) continue;
        if (!routines_[i].owner->object().shownInTree()) continue;
        Resume(h);  // may start new routines: `routines_` can grow here
    }
    std::erase_if(routines_, [](const RoutineRun& r) { return !r.owner || r.routine.done(); });
}

void Engine::DestroyPending() {
    if (!destroyPending_) return;
    destroyPending_ = false;
    // Routines end with the behaviours that run them, before anything they touch goes.
    std::erase_if(routines_, [](const RoutineRun& r) {
        return !r.owner || r.owner->object().pendingDestroy_;
    });
    std::vector<std::unique_ptr<SceneObject>> doomed;
    std::vector<std::unique_ptr<SceneObject>> kept;
    kept.reserve(objects_.size());
    for (auto& o : objects_) (o->pendingDestroy_ ? doomed : kept).push_back(std::move(o));
    objects_ = std::move(kept);
    for (auto it = doomed.rbegin(); it != doomed.rend(); ++it)
        for (auto c = (*it)->components_.rbegin(); c != (*it)->components_.rend(); ++c)
            (*c)->OnDetached();
    doomed.clear();
    NoteTreeChanged();  // the children of what went have no parent now
    NoteObjectsChanged();
}

void Engine::DoLoad(int index) {
    pendingScene_ = -1;
    held_ = holdOnFocusLoss_ = false;
    for (auto& o : objects_)
        if (!o->keepAcrossScenes_) o->pendingDestroy_ = true;
    destroyPending_ = true;
    DestroyPending();
    activeScene_ = index;
    canvas_ = Canvas{};
    trace_.Emit("scene", {{"index", Json(index)}, {"name", Json(scenes_.at(index).name)}});
    size_t from = objects_.size();
    {
        FlagUp loading(loading_);
        scenes_.at(index).build(*this);
    }
    RunCreateSteps(from);
    DestroyPending();
    announce_ = true;
}

}  // namespace rally
