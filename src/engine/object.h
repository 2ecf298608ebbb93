#pragma once
// Scene objects, components and behaviours.
//
// A SceneObject has a name, a tag, a shown flag, a transform and components.
// Behaviours are components with an enable switch that the engine calls:
//   OnCreate()         once, when the object is first shown after it was made
//                      (at scene load for objects shown then; for one made
//                      during a frame, before the next layout), enabled or not;
//   Layout()           every frame before physics while enabled on a shown
//                      object, from its first frame on (before OnStart()):
//                      what is placed against the screen's edges;
//   OnStart()          once, in the start stage of the first frame in which
//                      the behaviour is enabled on a shown object, before its
//                      first OnFrame();
//   OnFrame()          every frame while enabled on a shown object;
//   OnContact()        a solid contact began (after the physics step);
//   OnTriggerEntry()   a shape entered a trigger on this object;
//   OnShown()          the object is shown with all its parents again after
//                      it was hidden (its own flag or a parent's);
//   OnScreenChanged()  the screen's size or density changed (in the input
//                      stage, before any control is pressed in that frame).
// Contacts and trigger entries reach enabled behaviours on shown objects only.
// None of these calls may destroy an object at once: Destroy() is deferred to
// the end of the frame, and so is a scene load.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "engine/math.h"
#include "engine/ref.h"
#include "engine/routine.h"

namespace rally {

class Engine;
class SceneObject;
class Component;
class Shape;
struct Contact;

// Position (world units), rotation (Euler angles in degrees) and local scale.
// Positions are world positions; a parent affects being shown and drawing only.
class Transform {
  public:
    explicit Transform(SceneObject& owner) : owner_(owner) {}
    Vec3 position() const { return position_; }
    // Moves the object; an attached physics body follows (see Body).
    void SetPosition(Vec3 p);
    Vec3 angles() const { return angles_; }
    void SetAngles(Vec3 e) { angles_ = e; }
    Vec3 scale() const { return scale_; }
    void SetScale(Vec3 s) { scale_ = s; }
    SceneObject& object() const { return owner_; }

    // Engine use: a physics body writes its position back without re-notifying itself.
    void SetPositionFromPhysics(Vec3 p) { position_ = p; }

  private:
    SceneObject& owner_;
    Vec3 position_{};
    Vec3 angles_{};
    Vec3 scale_{1, 1, 1};
};

class Component : public EngineObject {
  public:
    ~Component() override = default;
    SceneObject& object() const { return *owner_; }
    Transform& transform() const;
    Engine& engine() const;
    template <class T>
    T* Get() const;

  protected:
    // Engine use: called right after the component is added to its object.
    virtual void OnAttached() {}
    // Engine use: called just before the component's object is destroyed.
    virtual void OnDetached() {}
    // Engine use: the object's position was written by game code.
    virtual void OnPositionWritten(Vec3 p) { (void)p; }

  private:
    friend class SceneObject;
    friend class Engine;
    friend class Transform;
    friend class Behaviour;
    SceneObject* owner_ = nullptr;
};

class Behaviour : public Component {
  public:
    bool enabled() const { return enabled_; }
    void SetEnabled(bool on);
    // Whether it goes on while the game is held (Engine::Hold): its start and
    // per-frame steps run, and its timed routines wait on the real clock
    // instead of the play clock. Off by default.
    bool runsWhileHeld() const { return runsWhileHeld_; }
    void SetRunsWhileHeld(bool on) { runsWhileHeld_ = on; }

    // Runs the routine's first step now and keeps it running on this behaviour.
    void StartRoutine(Routine r);

    virtual void OnCreate() {}
    // The defaults of these two, called every frame, only note that the
    // behaviour has none, so that the stages leave it out from then on: an
    // override must not call them.
    virtual void Layout();
    virtual void OnStart() {}
    virtual void OnFrame();
    virtual void OnContact(const Contact&) {}
    virtual void OnTriggerEntry(Shape&) {}
    // The object is shown with all its parents again after it was hidden.
    virtual void OnShown() {}
    virtual void OnScreenChanged() {}

  private:
    friend class Engine;
    enum Hook : std::uint8_t { kLayout = 1, kFrame = 2 };
    void NoteNone(Hook h);
    bool enabled_ = true;
    bool runsWhileHeld_ = false;
    bool created_ = false;
    bool started_ = false;
    std::uint8_t none_ = 0;  // the Hooks it does not override, as far as seen
};

class SceneObject : public EngineObject {
  public:
    SceneObject(Engine& engine, std::string name, std::string tag);
    ~SceneObject() override;

    const std::string& name() const { return name_; }
    const std::string& tag() const { return tag_; }
    bool HasTag(std::string_view t) const { return tag_ == t; }

    // The object's own flag, whatever its parents'.
    bool shown() const { return shown_; }
    // Shown itself and all its parents. Kept from one ask to the next: every
    // stage of every frame asks it of every object, and the answer only
    // changes when a flag or a parent does, or an object goes.
    bool shownInTree() const { return treeSeen_ == *treeVersion_ ? shownInTree_ : LookUpTree(); }
    void SetShown(bool on);

    SceneObject* parent() const { return parent_.get(); }
    void SetParent(SceneObject* p);

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }
    Engine& engine() const { return engine_; }

    // True from Destroy() on; the object is removed at the end of the frame.
    bool pendingDestroy() const { return pendingDestroy_; }

    template <class T, class... Args>
    T& Add(Args&&... args) {
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *c;
        attach(std::move(c));
        return ref;
    }
    // The first component that is a T. Each type is searched for once per
    // object (until a component is added): drawing and the frame loop ask
    // for the same few types every frame.
    template <class T>
    T* Get() const {
        const std::type_info* key = &typeid(T);
        for (const Found& f : found_)
            if (f.type == key) return static_cast<T*>(f.component);
        T* p = nullptr;
        for (auto& c : components_)
            if ((p = dynamic_cast<T*>(c.get()))) break;
        found_.push_back({key, p});
        return p;
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
    // The components that are behaviours, in the order they were added.
    const std::vector<Behaviour*>& behaviours() const { return behaviours_; }

  private:
    friend class Engine;
    void attach(std::unique_ptr<Component> c);
    bool LookUpTree() const;
    struct Found {
        const std::type_info* type;
        void* component;  // a T* for that type, or null
    };

    Engine& engine_;
    std::string name_;
    std::string tag_;
    bool shown_ = true;
    bool pendingDestroy_ = false;
    bool keepAcrossScenes_ = false;
    Ref<SceneObject> parent_;
    Transform transform_{*this};
    std::vector<std::unique_ptr<Component>> components_;
    std::vector<Behaviour*> behaviours_;
    mutable std::vector<Found> found_;
    // The engine's count of changes to shown flags, parents and the objects
    // there are, and what shownInTree() found at the count it last saw.
    const std::uint64_t* treeVersion_;
    mutable std::uint64_t treeSeen_ = 0;
    mutable bool shownInTree_ = false;
};

template <class T>
T* Component::Get() const {
    return owner_->Get<T>();
}

inline Transform& Component::transform() const {
    return owner_->transform();
}
inline Engine& Component::engine() const {
    return owner_->engine();
}

}  // namespace rally
