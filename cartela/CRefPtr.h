#pragma once

#include <utility>

namespace Cartela::Map
{

// A strong reference to a CRefCounted object.
template <class T> class CRefPtr
{
public:
    CRefPtr() = default;
    CRefPtr(T* object) : m_object(object) // NOLINT: implicit on purpose, like a raw pointer
    {
        if (m_object != nullptr)
            m_object->AddRef();
    }
    CRefPtr(const CRefPtr& other) : CRefPtr(other.m_object) {}
    CRefPtr(CRefPtr&& other) noexcept : m_object(std::exchange(other.m_object, nullptr)) {}
    ~CRefPtr() { Reset(); }

    CRefPtr& operator=(CRefPtr other) noexcept
    {
        std::swap(m_object, other.m_object);
        return *this;
    }

    void Reset()
    {
        if (T* object = std::exchange(m_object, nullptr))
            object->ReleaseRef();
    }

    T* Get() const { return m_object; }
    T* operator->() const { return m_object; }
    T& operator*() const { return *m_object; }
    explicit operator bool() const { return m_object != nullptr; }
    bool operator==(const T* other) const { return m_object == other; }

private:
    T* m_object = nullptr;
};

} // namespace Cartela::Map
