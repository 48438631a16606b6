#pragma once
// The corners a layer rounds, as the platform's mask bits.
namespace maskedCorners {
inline constexpr unsigned topLeft = 1;
inline constexpr unsigned topRight = 2;
inline constexpr unsigned bottomLeft = 4;
inline constexpr unsigned bottomRight = 8;
inline constexpr unsigned all = topLeft | topRight | bottomLeft | bottomRight;
}
