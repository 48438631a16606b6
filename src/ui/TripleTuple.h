#pragma once
// Three values of one type, used as a dictionary key: equal when a, b and c are, hashed over all three.
#include <cstddef>
#include <functional>

template <class T>
struct TripleTuple {
    T a;
    T b;
    T c;

    friend bool operator==(const TripleTuple&, const TripleTuple&) = default;
};

template <class T>
struct std::hash<TripleTuple<T>> {
    std::size_t operator()(const TripleTuple<T>& triple) const noexcept
    {
        std::size_t seed = 0;
        for (const T* part : {&triple.a, &triple.b, &triple.c})
            seed ^= std::hash<T> {}(*part) + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
        return seed;
    }
};
