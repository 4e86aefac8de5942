/*
 * Plain value types for points, sizes, rectangles and edge insets, zero by default and compared
 * exactly, with rectangle edges computed from origin and size on each call.
 */
#pragma once

namespace platform {

// Lengths are points, as 64-bit floats.
using CGFloat = double;

struct CGPoint {
    CGFloat x = 0, y = 0;
    bool operator==(const CGPoint&) const = default;
};

struct CGSize {
    CGFloat width = 0, height = 0;
    bool operator==(const CGSize&) const = default;
};

struct CGRect {
    CGPoint origin;
    CGSize size;

    CGRect() = default;
    CGRect(CGFloat x, CGFloat y, CGFloat width, CGFloat height)
        : origin{x, y}, size{width, height} {}
    CGRect(CGPoint o, CGSize s) : origin(o), size(s) {}

    CGFloat minX() const { return origin.x; }
    CGFloat minY() const { return origin.y; }
    CGFloat maxX() const { return origin.x + size.width; }
    CGFloat maxY() const { return origin.y + size.height; }
    CGFloat width() const { return size.width; }
    CGFloat height() const { return size.height; }
    // The left and top edges are inside, the right and bottom ones are not: with x 0 and width 10,
    // 0 is in and 10 is out, so a point on the border of two adjoining rectangles belongs to one
    // of them.
    bool contains(CGPoint p) const {
        return p.x >= minX() && p.x < maxX() && p.y >= minY() && p.y < maxY();
    }
    // Strict comparisons mean that rectangles which merely share an edge do not intersect.
    bool intersects(const CGRect& other) const {
        return minX() < other.maxX() && other.minX() < maxX() && minY() < other.maxY() &&
               other.minY() < maxY();
    }
    bool operator==(const CGRect&) const = default;
};

struct UIEdgeInsets {
    CGFloat top = 0, left = 0, bottom = 0, right = 0;
    bool operator==(const UIEdgeInsets&) const = default;
};

}  // namespace platform
