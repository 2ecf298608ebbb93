/*
 * Passes changes to an object's position, shown flag, parent or components on to the engine and
 * the components. Tree visibility is cached against the engine's change count, so a change is
 * noted there before visibility is asked again. Unoverridden frame hooks mark themselves as absent
 * on their first call.
 */
#include "engine/object.h"

#include "engine/engine.h"

namespace rally {

void Transform::SetPosition(Vec3 p) {
    position_ = p;
    for (auto& c : owner_.components()) c->OnPositionWritten(p);
}

void Behaviour::SetEnabled(bool on) {
    enabled_ = on;
    // engine() goes through owner_, which is null until attach().
    if (on && !started_ && owner_) engine().NoteStartable();
}

void Behaviour::Layout() {
    NoteNone(kLayout);
}

void Behaviour::OnFrame() {
    NoteNone(kFrame);
}

void Behaviour::NoteNone(Hook h) {
    if (none_ & h) return;
    none_ |= h;
    engine().NoteHooksChanged();
}

void Behaviour::StartRoutine(Routine r) {
    engine().StartRoutine(*this, std::move(r));
}

SceneObject::SceneObject(Engine& engine, std::string name, std::string tag)
    : engine_(engine),
      name_(std::move(name)),
      tag_(std::move(tag)),
      treeVersion_(&engine.treeVersion_) {}

SceneObject::~SceneObject() = default;

bool SceneObject::LookUpTree() const {
    const SceneObject* p = parent();
    shownInTree_ = shown_ && (!p || p->shownInTree());
    treeSeen_ = *treeVersion_;
    return shownInTree_;
}

void SceneObject::SetParent(SceneObject* p) {
    parent_ = p;
    engine_.NoteTreeChanged();
}

void SceneObject::SetShown(bool on) {
    if (shown_ == on) return;
    // Taken before the flag changes: under a hidden parent it is false both before and after, so
    // nobody is notified.
    bool was = shownInTree();
    shown_ = on;
    engine_.NoteTreeChanged();
    engine_.trace().Emit(on ? "shown" : "hidden", {{"object", Json(name_)}});
    if (!was && shownInTree()) engine_.NotifyShown(*this);
}

void SceneObject::attach(std::unique_ptr<Component> c) {
    c->owner_ = this;
    Component* raw = c.get();
    components_.push_back(std::move(c));
    // A null cached for this type would keep hiding the new component from Get().
    found_.clear();
    engine_.NoteObjectsChanged();
    if (auto* b = dynamic_cast<Behaviour*>(raw)) {
        behaviours_.push_back(b);
        engine_.NoteCreatable();
    }
    // Runs last because a Body's override walks components() and needs owner_ set.
    raw->OnAttached();
}

}  // namespace rally
