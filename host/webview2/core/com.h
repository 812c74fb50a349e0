#pragma once

#include <utility>

#include "host/webview2/core/webview2_interfaces.h"
#include "host/webview2/webview2_iids.h"

// The little of COM the backend needs, without WRL (which mingw lacks in full): a
// counted reference, and handler objects made from lambdas.
namespace praxora::webview2 {

template <typename Interface>
class ComPtr {
public:
    ComPtr() = default;
    // Takes a reference of its own.
    explicit ComPtr(Interface* object) : m_object(object) {
        if (m_object != nullptr) {
            m_object->AddRef();
        }
    }
    ComPtr(const ComPtr& other) : ComPtr(other.m_object) {}
    ComPtr(ComPtr&& other) noexcept : m_object(std::exchange(other.m_object, nullptr)) {}
    ComPtr& operator=(ComPtr other) noexcept {
        std::swap(m_object, other.m_object);
        return *this;
    }
    ~ComPtr() { Reset(); }

    void Reset() {
        if (Interface* object = std::exchange(m_object, nullptr)) {
            object->Release();
        }
    }
    Interface* Get() const { return m_object; }
    Interface* operator->() const { return m_object; }
    explicit operator bool() const { return m_object != nullptr; }
    // For a call that hands back a reference the caller owns.
    Interface** Put() {
        Reset();
        return &m_object;
    }

    // The same object as another interface; empty when it offers none.
    template <typename Other>
    ComPtr<Other> As() const {
        ComPtr<Other> other;
        if (m_object != nullptr) {
            if (FAILED(m_object->QueryInterface(IidOf<Other>(),
                                                reinterpret_cast<void**>(other.Put())))) {
                other.Reset();
            }
        }
        return other;
    }

private:
    Interface* m_object = nullptr;
};

namespace detail {

template <typename Interface, typename Method, typename Function>
class Handler;

// Every WebView2 handler interface has one method, Invoke; its parameters come from it.
template <typename Interface, typename... Args, typename Function>
class Handler<Interface, HRESULT (Interface::*)(Args...), Function> final : public Interface {
public:
    explicit Handler(Function function) : m_function(std::move(function)) {}
    Handler(const Handler&) = delete;
    Handler& operator=(const Handler&) = delete;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
        if (object == nullptr) {
            return E_POINTER;
        }
        if (iid == IID_IUnknown || iid == IidOf<Interface>()) {
            *object = static_cast<Interface*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++m_references; }
    ULONG STDMETHODCALLTYPE Release() override {
        const ULONG left = --m_references;
        if (left == 0) {
            delete this;
        }
        return left;
    }
    HRESULT STDMETHODCALLTYPE Invoke(Args... args) override {
        m_function(args...);
        // The engine ignores what a handler answers; a handler reports nothing through it.
        return S_OK;
    }

private:
    ~Handler() = default;

    ULONG m_references = 1;
    Function m_function;
};

}  // namespace detail

// A handler object of the given interface that calls function with Invoke's arguments.
template <typename Interface, typename Function>
ComPtr<Interface> MakeHandler(Function function) {
    auto* handler =
        new detail::Handler<Interface, decltype(&Interface::Invoke), Function>(std::move(function));
    ComPtr<Interface> result(handler);
    handler->Release();  // the ComPtr holds the one reference
    return result;
}

// A string the engine handed over (CoTaskMemAlloc'd), freed when this goes.
class CoTaskString {
public:
    CoTaskString() = default;
    ~CoTaskString() { CoTaskMemFree(m_text); }
    CoTaskString(const CoTaskString&) = delete;
    CoTaskString& operator=(const CoTaskString&) = delete;

    LPWSTR* Put() {
        CoTaskMemFree(m_text);
        m_text = nullptr;
        return &m_text;
    }
    const wchar_t* Get() const { return m_text; }

private:
    LPWSTR m_text = nullptr;
};

}  // namespace praxora::webview2
