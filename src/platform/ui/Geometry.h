/*
 * Defines small value types for positions, sizes, transforms and list positions, with no shared
 * state. Rect builds on Point and Size and derives its edges from them, and its tests treat shared
 * edges differently from one another. Equality compares every field exactly, with no tolerance for
 * rounding.
 */
#pragma once
// Plain geometry values of the kit: points, sizes, rectangles, insets, transforms, index paths.
#include <chrono>
#include <compare>

namespace ui {

using Date = std::chrono::system_clock::time_point;

struct Point {
    double x = 0;
    double y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

struct Size {
    double width = 0;
    double height = 0;
    friend bool operator==(const Size&, const Size&) = default;
};

struct Rect {
    Point origin;
    Size size;

    // Needed because declaring the other constructors removes the implicit default one.
    Rect() = default;
    Rect(double x, double y, double width, double height) : origin{x, y}, size{width, height} {}
    Rect(Point o, Size s) : origin(o), size(s) {}

    double minX() const { return origin.x; }
    double minY() const { return origin.y; }
    double maxX() const { return origin.x + size.width; }
    double maxY() const { return origin.y + size.height; }
    // The near edges belong to the rectangle and the far ones do not, so adjacent rectangles do
    // not both claim a point. From 0 to 10, 0 is inside and 10 is outside; a rectangle of zero
    // size contains no point.
    bool contains(Point p) const { return p.x >= minX() && p.x < maxX() && p.y >= minY() && p.y < maxY(); }
    // Here shared edges count as inside, so a rectangle contains itself.
    bool contains(const Rect& r) const
    {
        return r.minX() >= minX() && r.maxX() <= maxX() && r.minY() >= minY() && r.maxY() <= maxY();
    }
    // Touching is not enough: spans 0 to 10 and 10 to 20 do not intersect.
    bool intersects(const Rect& r) const
    {
        return r.minX() < maxX() && minX() < r.maxX() && r.minY() < maxY() && minY() < r.maxY();
    }
    friend bool operator==(const Rect&, const Rect&) = default;
};

// Brace initialisation follows the order top, left, bottom, right.
struct EdgeInsets {
    double top = 0;
    double left = 0;
    double bottom = 0;
    double right = 0;
    friend bool operator==(const EdgeInsets&, const EdgeInsets&) = default;
};

// The affine and 3-D transforms the screens use: a scale per axis, a rotation and a translation.
struct Transform {
    double scaleX = 1;
    double scaleY = 1;
    double scaleZ = 1;
    double rotation = 0;  // radians
    double translationX = 0;
    double translationY = 0;

    static Transform identity() { return {}; }
    // The values are given by position, so reordering the fields would silently change what these
    // factories build.
    static Transform scale(double x, double y, double z = 1) { return {x, y, z, 0, 0, 0}; }
    static Transform rotated(double radians) { return {1, 1, 1, radians, 0, 0}; }
    static Transform translation(double x, double y) { return {1, 1, 1, 0, x, y}; }
    // Exact comparison: a rotation by a full turn does not count as identity.
    bool isIdentity() const { return *this == Transform{}; }
    friend bool operator==(const Transform&, const Transform&) = default;
};

// A row of a table (section, row) or an item of a collection (section, item).
struct IndexPath {
    int section = 0;
    int row = 0;

    int item() const { return row; }
    // The item comes first in the arguments but the section comes first in the fields.
    static IndexPath forItem(int item, int section) { return {section, item}; }
    // Orders by section, then row, as the fields are declared: section 0, row 9 comes before
    // section 1, row 0.
    friend auto operator<=>(const IndexPath&, const IndexPath&) = default;
};

// Interface orientations as the mask bits the application delegate holds.
enum class InterfaceOrientation { unknown = 0, portrait = 1, portraitUpsideDown = 2, landscapeRight = 3, landscapeLeft = 4 };

namespace orientationMask {
// Each single mask is 1 shifted by the matching InterfaceOrientation value, so landscapeLeft (4)
// gives 16. The combined masks come to 24 for landscape, 30 for all and 26 for allButUpsideDown.
inline constexpr unsigned portrait = 1u << 1;
inline constexpr unsigned portraitUpsideDown = 1u << 2;
inline constexpr unsigned landscapeRight = 1u << 3;
inline constexpr unsigned landscapeLeft = 1u << 4;
inline constexpr unsigned landscape = landscapeLeft | landscapeRight;
inline constexpr unsigned all = portrait | portraitUpsideDown | landscape;
inline constexpr unsigned allButUpsideDown = portrait | landscape;
}

}
