#pragma once

// Shared ownership with the counts kept beside the object, not inside it, so that any
// class can be shared; XpWeakPtr observes without owning.
//
// Every pointer, also an empty one, owns a counter. Copies of one pointer may be made,
// assigned and destroyed on different threads; a single handle must not be written on
// one thread while another reads it. The pointee gets no protection from the pointer.

#include <atomic>
#include <cstdint>
#include <type_traits>

#include "foundation/XpInterlocked.h"

template <class T> class XpSharedPtr;
template <class T> class XpWeakPtr;

namespace XpSharedPtrDetail
{

// Thrown when a shared pointer is made from a weak pointer whose object is gone.
struct tagBadWeakPtr
{
};

class _XpSharedCounterBase
{
public:
    // The use count starts at 1 for the first owner; the weak count at 1 for all owners
    // together. A counter made for an empty weak pointer has no owner (use 0).
    explicit _XpSharedCounterBase(int32_t useCount = 1) : m_useCount(useCount), m_weakCount(1) {}
    virtual ~_XpSharedCounterBase() = default;

    _XpSharedCounterBase(const _XpSharedCounterBase&) = delete;
    _XpSharedCounterBase& operator=(const _XpSharedCounterBase&) = delete;

    // Drops one use reference; the last one destroys the object and then gives up the
    // owners' weak reference.
    virtual void Release() = 0;
    // Drops one weak reference; the last one deletes the counter.
    virtual void ReleaseWeak() = 0;

    void AddRef() { XpInterlockedIncrement(m_useCount); }
    void AddWeakRef() { XpInterlockedIncrement(m_weakCount); }

    // Takes a use reference unless the count has already reached 0: an object that is
    // being destroyed is never revived.
    bool TryAddRef()
    {
        int32_t current = m_useCount.load(std::memory_order_relaxed);
        while (current != 0)
        {
            if (m_useCount.compare_exchange_weak(current, current + 1, std::memory_order_acq_rel,
                                                 std::memory_order_relaxed))
                return true;
        }
        return false;
    }

    int32_t UseCount() const { return m_useCount.load(std::memory_order_acquire); }
    int32_t WeakCount() const { return m_weakCount.load(std::memory_order_acquire); }

protected:
    std::atomic<int32_t> m_useCount;
    std::atomic<int32_t> m_weakCount;
};

template <class T> class _XpSharedCounter final : public _XpSharedCounterBase
{
public:
    explicit _XpSharedCounter(T* object, int32_t useCount = 1)
        : _XpSharedCounterBase(useCount), m_object(object)
    {
    }

    void Release() override
    {
        if (XpInterlockedDecrement(m_useCount) != 0)
            return;
        delete m_object;
        m_object = nullptr;
        ReleaseWeak();
    }

    void ReleaseWeak() override
    {
        if (XpInterlockedDecrement(m_weakCount) == 0)
            delete this;
    }

private:
    T* m_object;
};

} // namespace XpSharedPtrDetail

template <class T> class XpSharedPtr
{
public:
    XpSharedPtr()
        : m_object(nullptr), m_counter(new XpSharedPtrDetail::_XpSharedCounter<T>(nullptr))
    {
    }

    explicit XpSharedPtr(T* object) : m_object(object), m_counter(NewCounter(object)) {}

    XpSharedPtr(const XpSharedPtr& other) : m_object(other.m_object), m_counter(other.m_counter)
    {
        m_counter->AddRef();
    }

    // A pointer to a derived class converts to a pointer to its base; both share the
    // counter, which destroys the object as the type it was made with.
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    XpSharedPtr(const XpSharedPtr<U>& other) : m_object(other.m_object), m_counter(other.m_counter)
    {
        m_counter->AddRef();
    }

    // Throws XpSharedPtrDetail::tagBadWeakPtr when the weak pointer's object is gone;
    // XpWeakPtr::Lock is the friendly form.
    explicit XpSharedPtr(const XpWeakPtr<T>& weak);

    ~XpSharedPtr() { m_counter->Release(); }

    // The source's reference is taken before the own one is dropped, so assigning a
    // pointer to itself keeps the object alive.
    XpSharedPtr& operator=(const XpSharedPtr& other)
    {
        other.m_counter->AddRef();
        m_counter->Release();
        m_object = other.m_object;
        m_counter = other.m_counter;
        return *this;
    }

    // Drops the own reference and becomes empty with a counter of its own.
    void Reset()
    {
        auto* fresh = new XpSharedPtrDetail::_XpSharedCounter<T>(nullptr);
        m_counter->Release();
        m_object = nullptr;
        m_counter = fresh;
    }

    // Drops the own reference and takes ownership of object.
    void Reset(T* object) { *this = XpSharedPtr(object); }

    T* Get() const { return m_object; }
    T* operator->() const { return m_object; }
    T& operator*() const { return *m_object; }
    explicit operator bool() const { return m_object != nullptr; }
    bool IsNull() const { return m_object == nullptr; }

    // Number of owners, for diagnostics and tests.
    int32_t UseCount() const { return m_object == nullptr ? 0 : m_counter->UseCount(); }

    friend bool operator==(const XpSharedPtr& a, const XpSharedPtr& b)
    {
        return a.m_object == b.m_object;
    }

private:
    template <class U> friend class XpSharedPtr;
    template <class U> friend class XpWeakPtr;

    static XpSharedPtrDetail::_XpSharedCounterBase* NewCounter(T* object)
    {
        try
        {
            return new XpSharedPtrDetail::_XpSharedCounter<T>(object);
        }
        catch (...)
        {
            delete object;
            throw;
        }
    }

    T* m_object;
    XpSharedPtrDetail::_XpSharedCounterBase* m_counter;
};

template <class T> class XpWeakPtr
{
public:
    XpWeakPtr() : m_object(nullptr), m_counter(NewEmptyCounter()) {}

    XpWeakPtr(const XpSharedPtr<T>& shared) : m_object(shared.m_object), m_counter(shared.m_counter)
    {
        m_counter->AddWeakRef();
    }

    XpWeakPtr(const XpWeakPtr& other) : m_object(other.m_object), m_counter(other.m_counter)
    {
        m_counter->AddWeakRef();
    }

    ~XpWeakPtr() { m_counter->ReleaseWeak(); }

    // A source whose object is gone makes this pointer empty rather than a second
    // observer of a dead counter.
    XpWeakPtr& operator=(const XpWeakPtr& other)
    {
        XpSharedPtr<T> locked = other.Lock();
        if (locked)
        {
            other.m_counter->AddWeakRef();
            m_counter->ReleaseWeak();
            m_object = other.m_object;
            m_counter = other.m_counter;
        }
        else
        {
            BecomeEmpty();
        }
        return *this;
    }

    XpWeakPtr& operator=(const XpSharedPtr<T>& shared)
    {
        shared.m_counter->AddWeakRef();
        m_counter->ReleaseWeak();
        m_object = shared.m_object;
        m_counter = shared.m_counter;
        return *this;
    }

    // An owning pointer to the object, or an empty one when the object is gone.
    XpSharedPtr<T> Lock() const
    {
        if (m_counter->UseCount() == 0)
            return XpSharedPtr<T>();
        try
        {
            return XpSharedPtr<T>(*this);
        }
        catch (const XpSharedPtrDetail::tagBadWeakPtr&)
        {
            return XpSharedPtr<T>();
        }
    }

    bool Expired() const { return m_object == nullptr || m_counter->UseCount() == 0; }

private:
    template <class U> friend class XpSharedPtr;

    static XpSharedPtrDetail::_XpSharedCounterBase* NewEmptyCounter()
    {
        return new XpSharedPtrDetail::_XpSharedCounter<T>(nullptr, 0);
    }

    void BecomeEmpty()
    {
        auto* fresh = NewEmptyCounter();
        m_counter->ReleaseWeak();
        m_object = nullptr;
        m_counter = fresh;
    }

    T* m_object;
    XpSharedPtrDetail::_XpSharedCounterBase* m_counter;
};

template <class T>
XpSharedPtr<T>::XpSharedPtr(const XpWeakPtr<T>& weak)
    : m_object(weak.m_object), m_counter(weak.m_counter)
{
    if (m_object == nullptr)
    {
        m_counter = new XpSharedPtrDetail::_XpSharedCounter<T>(nullptr);
        return;
    }
    if (!m_counter->TryAddRef())
        throw XpSharedPtrDetail::tagBadWeakPtr();
}
