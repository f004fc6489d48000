#pragma once

#include <cassert>
#include <memory>
#include <type_traits>

// A non-owning handle to a scene object or a behaviour (anything with lifeToken()). It is safe
// to keep after its target is destroyed: it then tests as empty and get() returns null.
// The raw pointer from get() stays valid until the end of the current frame at least, because
// destroyed things are only freed at the end of a frame.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) { }
    Ref(T* target)
        : ptr_(target)
    {
        if (target)
            alive_ = target->lifeToken();
    }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& other)
        : ptr_(other.ptr_)
        , alive_(other.alive_)
    { }

    T* get() const { return alive_ && *alive_ ? ptr_ : nullptr; }
    T* operator->() const
    {
        assert(get() && "Ref used after its target was destroyed or while unset; test it first");
        return ptr_;
    }
    T& operator*() const { return *operator->(); }
    explicit operator bool() const { return get() != nullptr; }

    // Same target, whether or not it is still alive.
    bool operator==(const Ref& other) const { return ptr_ == other.ptr_ && alive_ == other.alive_; }
    bool refersTo(const T* target) const { return get() == target && target; }

    void reset() { *this = Ref(); }

private:
    template <class U>
    friend class Ref;

    T* ptr_ = nullptr;
    std::shared_ptr<const bool> alive_;
};
