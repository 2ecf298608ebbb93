#pragma once
// Ref<T>: a reference to an engine object (scene object or component) that
// reads as empty once the object has been destroyed. Destruction is deferred
// to the end of the frame, so a Ref stays valid for the rest of the frame in
// which Destroy() was called.
#include <cassert>
#include <memory>

namespace rally {

// Base of everything a Ref can point at: carries the life token that Refs watch.
class EngineObject {
  public:
    EngineObject() = default;
    EngineObject(const EngineObject&) = delete;
    EngineObject& operator=(const EngineObject&) = delete;
    virtual ~EngineObject() = default;
    std::weak_ptr<const int> lifeToken() const { return life_; }

  private:
    std::shared_ptr<const int> life_ = std::make_shared<const int>(0);
};

template <class T>
class Ref {
  public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p) : ptr_(p) {
        if (p) life_ = static_cast<const EngineObject*>(p)->lifeToken();
    }
    Ref(T& p) : Ref(&p) {}
    template <class U>
    requires std::is_convertible_v<U*, T*> Ref(const Ref<U>& o) : ptr_(o.get()) {
        if (ptr_) life_ = static_cast<const EngineObject*>(ptr_)->lifeToken();
    }

    // The object, or nullptr when never set or destroyed since.
    T* get() const { return life_.expired() ? nullptr : ptr_; }
    explicit operator bool() const { return get() != nullptr; }
    T* operator->() const {
        T* p = get();
        assert(p && "dereferenced an empty Ref");
        return p;
    }
    T& operator*() const { return *operator->(); }
    friend bool operator==(const Ref& r, std::nullptr_t) { return r.get() == nullptr; }
    friend bool operator==(const Ref& a, const Ref& b) { return a.get() == b.get(); }

  private:
    T* ptr_ = nullptr;
    std::weak_ptr<const int> life_;
};

}  // namespace rally
