#pragma once
// Replaces a hook (a global std::function or any assignable global) for the life of
// the object and puts the previous value back however the test ends.
#include <utility>

template <class T>
class ScopedHook {
public:
    ScopedHook(T &hook, T replacement) : m_hook(hook), m_previous(std::move(hook)) { m_hook = std::move(replacement); }
    ~ScopedHook() { m_hook = std::move(m_previous); }
    ScopedHook(const ScopedHook &) = delete;
    ScopedHook &operator=(const ScopedHook &) = delete;

private:
    T &m_hook;
    T m_previous;
};
