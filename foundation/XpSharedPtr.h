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
    explicit _XpSharedCounterBase(int32_t useCount = 1) : useCount_(useCount), weakCount_(1) {}
    virtual ~_XpSharedCounterBase() = default;

    _XpSharedCounterBase(const _XpSharedCounterBase&) = delete;
    _XpSharedCounterBase& operator=(const _XpSharedCounterBase&) = delete;

    // Drops one use reference; the last one destroys the object and then gives up the
    // owners' weak reference.
    virtual void Release() = 0;
    // Drops one weak reference; the last one deletes the counter.
    virtual void ReleaseWeak() = 0;

    void AddRef() { XpInterlockedIncrement(useCount_); }
    void AddWeakRef() { XpInterlockedIncrement(weakCount_); }

    // Takes a use reference unless the count has already reached 0: an object that is
    // being destroyed is never revived.
    bool TryAddRef()
    {
        int32_t current = useCount_.load(std::memory_order_relaxed);
        while (current != 0)
        {
            if (useCount_.compare_exchange_weak(current, current + 1, std::memory_order_acq_rel,
                                                std::memory_order_relaxed))
                return true;
        }
        return false;
    }

    int32_t UseCount() const { return useCount_.load(std::memory_order_acquire); }
    int32_t WeakCount() const { return weakCount_.load(std::memory_order_acquire); }

protected:
    std::atomic<int32_t> useCount_;
    std::atomic<int32_t> weakCount_;
};

template <class T> class _XpSharedCounter final : public _XpSharedCounterBase
{
public:
    explicit _XpSharedCounter(T* object, int32_t useCount = 1)
        : _XpSharedCounterBase(useCount), object_(object)
    {
    }

    void Release() override
    {
        if (XpInterlockedDecrement(useCount_) != 0)
            return;
        delete object_;
        object_ = nullptr;
        ReleaseWeak();
    }

    void ReleaseWeak() override
    {
        if (XpInterlockedDecrement(weakCount_) == 0)
            delete this;
    }

private:
    T* object_;
};

} // namespace XpSharedPtrDetail

template <class T> class XpSharedPtr
{
public:
    XpSharedPtr() : object_(nullptr), counter_(new XpSharedPtrDetail::_XpSharedCounter<T>(nullptr))
    {
    }

    explicit XpSharedPtr(T* object) : object_(object), counter_(NewCounter(object)) {}

    XpSharedPtr(const XpSharedPtr& other) : object_(other.object_), counter_(other.counter_)
    {
        counter_->AddRef();
    }

    // A pointer to a derived class converts to a pointer to its base; both share the
    // counter, which destroys the object as the type it was made with.
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    XpSharedPtr(const XpSharedPtr<U>& other) : object_(other.object_), counter_(other.counter_)
    {
        counter_->AddRef();
    }

    // Throws XpSharedPtrDetail::tagBadWeakPtr when the weak pointer's object is gone;
    // XpWeakPtr::Lock is the friendly form.
    explicit XpSharedPtr(const XpWeakPtr<T>& weak);

    ~XpSharedPtr() { counter_->Release(); }

    // The source's reference is taken before the own one is dropped, so assigning a
    // pointer to itself keeps the object alive.
    XpSharedPtr& operator=(const XpSharedPtr& other)
    {
        other.counter_->AddRef();
        counter_->Release();
        object_ = other.object_;
        counter_ = other.counter_;
        return *this;
    }

    // Drops the own reference and becomes empty with a counter of its own.
    void Reset()
    {
        auto* fresh = new XpSharedPtrDetail::_XpSharedCounter<T>(nullptr);
        counter_->Release();
        object_ = nullptr;
        counter_ = fresh;
    }

    // Drops the own reference and takes ownership of object.
    void Reset(T* object) { *this = XpSharedPtr(object); }

    T* Get() const { return object_; }
    T* operator->() const { return object_; }
    T& operator*() const { return *object_; }
    explicit operator bool() const { return object_ != nullptr; }
    bool IsNull() const { return object_ == nullptr; }

    // Number of owners, for diagnostics and tests.
    int32_t UseCount() const { return object_ == nullptr ? 0 : counter_->UseCount(); }

    friend bool operator==(const XpSharedPtr& a, const XpSharedPtr& b)
    {
        return a.object_ == b.object_;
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

    T* object_;
    XpSharedPtrDetail::_XpSharedCounterBase* counter_;
};

template <class T> class XpWeakPtr
{
public:
    XpWeakPtr() : object_(nullptr), counter_(NewEmptyCounter()) {}

    XpWeakPtr(const XpSharedPtr<T>& shared) : object_(shared.object_), counter_(shared.counter_)
    {
        counter_->AddWeakRef();
    }

    XpWeakPtr(const XpWeakPtr& other) : object_(other.object_), counter_(other.counter_)
    {
        counter_->AddWeakRef();
    }

    ~XpWeakPtr() { counter_->ReleaseWeak(); }

    // A source whose object is gone makes this pointer empty rather than a second
    // observer of a dead counter.
    XpWeakPtr& operator=(const XpWeakPtr& other)
    {
        XpSharedPtr<T> locked = other.Lock();
        if (locked)
        {
            other.counter_->AddWeakRef();
            counter_->ReleaseWeak();
            object_ = other.object_;
            counter_ = other.counter_;
        }
        else
        {
            BecomeEmpty();
        }
        return *this;
    }

    XpWeakPtr& operator=(const XpSharedPtr<T>& shared)
    {
        shared.counter_->AddWeakRef();
        counter_->ReleaseWeak();
        object_ = shared.object_;
        counter_ = shared.counter_;
        return *this;
    }

    // An owning pointer to the object, or an empty one when the object is gone.
    XpSharedPtr<T> Lock() const
    {
        if (counter_->UseCount() == 0)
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

    bool Expired() const { return object_ == nullptr || counter_->UseCount() == 0; }

private:
    template <class U> friend class XpSharedPtr;

    static XpSharedPtrDetail::_XpSharedCounterBase* NewEmptyCounter()
    {
        return new XpSharedPtrDetail::_XpSharedCounter<T>(nullptr, 0);
    }

    void BecomeEmpty()
    {
        auto* fresh = NewEmptyCounter();
        counter_->ReleaseWeak();
        object_ = nullptr;
        counter_ = fresh;
    }

    T* object_;
    XpSharedPtrDetail::_XpSharedCounterBase* counter_;
};

template <class T>
XpSharedPtr<T>::XpSharedPtr(const XpWeakPtr<T>& weak)
    : object_(weak.object_), counter_(weak.counter_)
{
    if (object_ == nullptr)
    {
        counter_ = new XpSharedPtrDetail::_XpSharedCounter<T>(nullptr);
        return;
    }
    if (!counter_->TryAddRef())
        throw XpSharedPtrDetail::tagBadWeakPtr();
}
