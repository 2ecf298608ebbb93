/*
 * Passes changes on game objects to whoever must react: position writes go to the object's
 * components, while enabling, attaching and activation are reported to the engine.
 */
#include "platform/object.h"

#include "platform/engine.h"

namespace rally {

// The new position is stored first, so a component reading the transform in its callback already
// sees it.
void Transform::SetPosition(Vec3 p) {
    position_ = p;
    for (auto& c : owner_.components()) c->OnPositionWritten(p);
}

void Behaviour::SetEnabled(bool on) {
    enabled_ = on;
    if (on && !started_ && owner_) engine().NoteStartable();
}

void Behaviour::StartCoroutine(Routine r) {
    engine().StartRoutine(*this, std::move(r));
}

GameObject::GameObject(Engine& engine, std::string name, std::string tag)
    : engine_(engine), name_(std::move(name)), tag_(std::move(tag)) {}

GameObject::~GameObject() = default;

bool GameObject::activeInHierarchy() const {
    for (const GameObject* o = this; o; o = o->parent())
        if (!o->active_) return false;
    return true;
}

void GameObject::SetActive(bool on) {
    if (active_ == on) return;
    bool was = activeInHierarchy();
    active_ = on;
    engine_.trace().Emit(on ? "shown" : "hidden", {{"object", Json(name_)}});
    // Switching on a child under an inactive parent is traced as shown but not notified, since the
    // hierarchy is still inactive.
    if (!was && activeInHierarchy()) engine_.NotifyActivated(*this);
}

void GameObject::attach(std::unique_ptr<Component> c) {
    c->owner_ = this;
    Component* raw = c.get();
    components_.push_back(std::move(c));
    found_.clear();
    if (auto* b = dynamic_cast<Behaviour*>(raw)) {
        behaviours_.push_back(b);
        engine_.NoteAwakable();
    }
    // Runs last, when owner and component list are already in place.
    raw->OnAttached();
}

}  // namespace rally
