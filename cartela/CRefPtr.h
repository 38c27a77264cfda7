/*
 * Holds one counted reference to an object that counts its own users. Objects start at zero, so
 * the first pointer to wrap a new one brings the count to 1, and the last to let go frees it.
 */
#pragma once

#include <utility>

namespace Cartela::Map
{

// A strong reference to a CRefCounted object.
template <class T> class CRefPtr
{
public:
    CRefPtr() = default;
    CRefPtr(T* object) : object_(object) // NOLINT: implicit on purpose, like a raw pointer
    {
        if (object_ != nullptr)
            object_->AddRef();
    }
    CRefPtr(const CRefPtr& other) : CRefPtr(other.object_) {}
    // Takes over the other pointer's reference, so the count does not change.
    CRefPtr(CRefPtr&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
    ~CRefPtr() { Reset(); }

    // The parameter already holds its own reference; after the swap it releases the old object as
    // it goes.
    CRefPtr& operator=(CRefPtr other) noexcept
    {
        std::swap(object_, other.object_);
        return *this;
    }

    void Reset()
    {
        if (T* object = std::exchange(object_, nullptr))
            object->ReleaseRef();
    }

    T* Get() const { return object_; }
    T* operator->() const { return object_; }
    T& operator*() const { return *object_; }
    explicit operator bool() const { return object_ != nullptr; }
    bool operator==(const T* other) const { return object_ == other; }

private:
    T* object_ = nullptr;
};

} // namespace Cartela::Map
