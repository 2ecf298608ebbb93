#pragma once
// The engine: scene objects, scenes by their index, the frame loop and services.
//
// One frame, in this order (Engine::RunFrame; drawing is the backend's, last):
//   0. the input tap (a session recorder), if any, is told the frame begins,
//      with its real time step, after every input handed over for it;
//   1. input: a change of the screen's size or density applied and told to
//      every behaviour (OnScreenChanged), queued raw events applied, touch
//      phases worked out, a loss of focus held (SetHoldOnFocusLoss), then the
//      user-interface controls pressed (Controls);
//   (while the game is held (Hold), stages 3 to 6 leave out physics and every
//   behaviour that does not run while held);
//   2. creation steps, then layout: OnCreate() of the behaviours made or shown
//      since the last start stage (so an object made during a frame is laid out
//      before its first physics step and takes that step's contacts), then
//      Layout() of every created, enabled behaviour on a shown object, started
//      or not, so that physics, a scene's first frame included, always finds
//      what is laid out against the screen at the current screen's edges;
//   3. physics: as many fixed steps as the accumulated frame time holds, each
//      followed by the delivery of its solid contacts and trigger entries;
//   4. start steps: OnCreate() of what a contact made, then OnStart() of every
//      enabled behaviour that has not started (repeated until none is left, so
//      behaviours enabled in an OnStart start too);
//   5. per-frame steps: OnFrame() of every started, enabled behaviour;
//   6. timed routines: each run whose wait is over is resumed;
//   7. deferred destruction; in the first frame of a scene and in a frame
//      that changed the screen, where every control, text and sprite now sits
//      goes to the trace (control_rect, text_rect, sprite_rect); then a
//      requested scene load (which destroys the old scene's objects and
//      routines and creates the new ones);
//   8. the frame-end hook, when one is set: a watcher (a test, the soak
//      program) that looks at the finished frame and changes nothing;
//   9. drawing, by the backend, after RunFrame returns.
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "engine/canvas.h"
#include "engine/input.h"
#include "engine/net/net_play.h"
#include "engine/object.h"
#include "engine/services.h"
#include "engine/trace.h"

namespace rally {

class Camera;
class Controls;
class PhysicsWorld;
struct PhysicsContact;

class Engine {
  public:
    using SceneBuilder = std::function<void(Engine&)>;

    Engine();
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // Scenes.
    void RegisterScene(int index, std::string name, SceneBuilder build);
    bool HasScene(int index) const { return scenes_.count(index) != 0; }
    // Loads at the end of this frame (the last request of a frame wins).
    void LoadScene(int index);
    // Loads now; for start-up and tests. Throws std::logic_error inside a frame or a
    // scene builder, where it would free objects still in use: LoadScene waits.
    void LoadSceneNow(int index);
    int activeScene() const { return activeScene_; }

    // Objects. New objects go into the current scene.
    SceneObject& CreateObject(std::string name, std::string tag = "", bool shown = true);
    // The first object shown in the tree with this tag that is not being destroyed.
    SceneObject* FindByTag(std::string_view tag) const;
    // The first object with this name (shown or not) that is not being destroyed.
    SceneObject* FindByName(std::string_view name) const;
    std::vector<SceneObject*> FindAllByTag(std::string_view tag) const;
    void Destroy(SceneObject& o);
    void KeepAcrossScenes(SceneObject& o);
    // The run slot of T: one behaviour of that type that the game keeps for
    // this engine's whole run; empty until set, and again once it is destroyed.
    template <class T>
    T* runSlot() const {
        auto it = runSlots_.find(std::type_index(typeid(T)));
        return it == runSlots_.end() ? nullptr : static_cast<T*>(it->second.get());
    }
    template <class T>
    void SetRunSlot(T& b) {
        runSlots_[std::type_index(typeid(T))] = Ref<Behaviour>(&b);
    }
    const std::vector<std::unique_ptr<SceneObject>>& objects() const { return objects_; }
    template <class T>
    std::vector<T*> FindAll() const {
        std::vector<T*> out;
        for (auto& o : objects_)
            for (auto& c : o->components())
                if (auto* p = dynamic_cast<T*>(c.get())) out.push_back(p);
        return out;
    }

    // Holding the game, as a pause does: while held, a frame still takes its
    // input, presses controls, lays out and draws, but runs no physics, and of
    // the behaviours only those that run while held (SetRunsWhileHeld) get
    // their start and per-frame steps and their timed routines; the play clock,
    // which every other routine waits on, stands still. A scene load lets go.
    void Hold(bool on) { held_ = on; }
    bool held() const { return held_; }
    // While set, a loss of the focus (the backend held the game: no focus,
    // minimised, in the background, covered) holds the game in the input
    // stage of the frame that takes it, before anything moves; only Hold(false)
    // lets go. A scene load clears it.
    void SetHoldOnFocusLoss(bool on) { holdOnFocusLoss_ = on; }
    bool holdsOnFocusLoss() const { return holdOnFocusLoss_; }

    // Where every control and text sits goes to the trace again at the end of
    // this frame, as after a scene load: for a card that the game has just
    // shown or hidden over its scene.
    void AnnounceAtFrameEnd() { announce_ = true; }

    void Quit() { quit_ = true; }
    // A quit taken back: a page, which cannot close, plays on after it.
    void CancelQuit() { quit_ = false; }
    bool quitRequested() const { return quit_; }

    // Runs one frame (stages 1 to 8 above) after `realSeconds` of real time.
    void RunFrame(double realSeconds);
    // Stage 8; an empty function removes it.
    void SetFrameEndHook(std::function<void()> hook) { frameEndHook_ = std::move(hook); }

    // Services.
    Time& time() { return time_; }
    const Time& time() const { return time_; }
    Input& input() { return input_; }
    Random& random() { return random_; }
    Store& store() { return store_; }
    Audio& audio() { return audio_; }
    Vibrator& vibrator() { return vibrator_; }
    DebugLog& log() { return log_; }
    Screen& screen() { return screen_; }
    const Screen& screen() const { return screen_; }
    // The user interface's reference canvas; a scene load resets it.
    void SetCanvas(const Canvas& c) { canvas_ = c; }
    // Where the user interface is laid out, in screen pixels from the bottom-left:
    // the screen less its safe-area insets and the canvas's edge gap.
    struct Frame {
        float x, y, w, h;
    };
    Frame uiFrame() const;
    // Screen pixels per reference pixel of the canvas, now.
    float uiScale() const {
        const Frame f = uiFrame();
        return canvas_.Scale(f.w, f.h, screen_.density_);
    }
    Trace& trace() { return trace_; }
    // The online match under way, if any (net/net_play.h).
    NetPlay& net() { return net_; }
    const NetPlay& net() const { return net_; }
    // Forgets the part of a physics step that earlier frames left over: an
    // online match starts its steps from the same point on both peers.
    void ResetStepClock() { accumulator_ = 0; }
    PhysicsWorld& physics() { return *physics_; }
    // The first shown camera on an object with the camera tag; while the tag is
    // empty (as it starts), the first shown camera.
    Camera* mainCamera() const;
    void SetCameraTag(std::string tag) { cameraTag_ = std::move(tag); }
    // Sends sound, vibration and log lines to a backend's device as well.
    void SetDevice(Device* d);

    // Engine use.
    void StartRoutine(Behaviour& owner, Routine r);
    size_t routineCount() const { return routines_.size(); }
    void NotifyShown(SceneObject& o);
    // A behaviour was added, or may now be due its OnStart(): the start stage
    // looks for them only after one of these.
    void NoteCreatable() { createPending_ = startPending_ = true; }
    void NoteStartable() { startPending_ = true; }
    // A shown flag or a parent changed, or objects went: what objects keep of
    // shownInTree() is looked up again.
    void NoteTreeChanged() { ++treeVersion_; }
    // Counts the changes to the objects there are and their components, so
    // that the lists kept of some of them (those with behaviours, the
    // controls) are made again only after one.
    void NoteObjectsChanged() { ++objectsVersion_; }
    // A behaviour turned out not to override a per-frame stage's call.
    void NoteHooksChanged() { ++hooksVersion_; }

  private:
    friend class SceneObject;
    struct SceneEntry {
        std::string name;
        SceneBuilder build;
    };
    struct RoutineRun {
        Ref<Behaviour> owner;
        Routine routine;
    };
    // The services that report to the trace and a backend's device.
    std::array<DeviceService*, 3> devices() { return {&log_, &vibrator_, &audio_}; }
    // The stages that call behaviours, and which behaviours each one calls.
    enum class Stage { ScreenChange, Layout, Create, Shown, Contact, Start, Frame };
    static constexpr size_t kStageCount = 7;
    struct StageRule {
        Stage stage;
        bool skipsDestroying;  // objects marked for destruction sit it out
        bool takesNewObjects;  // objects made during the stage take part in it
        bool rechecksShown;    // before each call, as an earlier one may hide the object
        // Which behaviours it calls: those not created yet, the created and
        // enabled ones, all, those of these not started yet, the started ones.
        enum class Due : std::uint8_t { Uncreated, Enabled, All, Unstarted, Started } due;
    };
    static bool IsDue(StageRule::Due d, const Behaviour& b);
    static const StageRule& RuleOf(Stage s);
    // Calls `call` on each due behaviour of the shown objects from index
    // `from` on (only those under `under`, when given); true if it called any.
    template <class Call>
    bool RunStage(Stage s, Call&& call, size_t from = 0, const SceneObject* under = nullptr);
    template <class Call>
    bool RunStageOn(Stage s, SceneObject& o, Call&& call);
    // The indices in objects_ of the objects with behaviours, in order: the
    // only ones a stage calls.
    const std::vector<size_t>& acting();
    // Those of them a stage calls: for the layout and the per-frame stages
    // only the shown objects with a behaviour that may override its call.
    const std::vector<size_t>& actingIn(Stage s);
    static bool Filtered(Stage s) { return s == Stage::Layout || s == Stage::Frame; }
    // Changes whenever objects, their components or what is shown change
    // (both counts only grow).
    std::uint64_t FilterVersion() const { return objectsVersion_ + treeVersion_; }
    void RunLayout();
    void RunPhysics(float dt);
    void RunStarts();
    void RunUpdates();
    void RunRoutines();
    void DestroyPending();
    void DoLoad(int index);
    void RunPendingCreateSteps();
    void RunCreateSteps(size_t from);
    void RunCreateStep(Behaviour& b);
    void DeliverContacts(std::vector<PhysicsContact>& cs);
    void ApplyScreenChange();
    void Announce();
    void Resume(Routine::Handle h);

    Time time_;
    Input input_;
    Random random_;
    Store store_;
    Audio audio_;
    Vibrator vibrator_;
    DebugLog log_;
    Screen screen_;
    Canvas canvas_;
    Trace trace_;
    NetPlay net_;
    std::unique_ptr<PhysicsWorld> physics_;
    std::map<int, SceneEntry> scenes_;
    std::vector<std::unique_ptr<SceneObject>> objects_;
    std::vector<RoutineRun> routines_;
    std::map<std::type_index, Ref<Behaviour>> runSlots_;
    std::string cameraTag_;
    int activeScene_ = -1;
    int pendingScene_ = -1;
    bool quit_ = false;
    bool held_ = false;
    bool holdOnFocusLoss_ = false;
    bool inFrame_ = false;
    bool loading_ = false;
    bool announce_ = false;  // where things sit goes to the trace at the frame's end
    bool createPending_ = false;
    bool startPending_ = false;
    double accumulator_ = 0;
    std::uint64_t treeVersion_ = 1;
    std::uint64_t objectsVersion_ = 1;
    std::uint64_t hooksVersion_ = 1;
    std::vector<size_t> acting_;
    std::uint64_t actingSeen_ = 0;
    struct HookList {
        std::vector<size_t> objects;
        std::uint64_t seen = 0, hooksSeen = 0;
    };
    HookList layoutActing_, frameActing_;
    bool destroyPending_ = false;         // some object waits for the end of the frame to go
    std::unique_ptr<Controls> controls_;  // after what it points at
    std::function<void()> frameEndHook_;
};

}  // namespace rally
