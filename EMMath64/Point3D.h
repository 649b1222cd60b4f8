/*
 * A plain aggregate of three doubles with value arithmetic: sums, differences, scaling, exact
 * equality, dot and cross products, and Euclidean length. Every operator returns a new value and
 * none changes its operands.
 */
#pragma once
// A point or vector of three doubles (metres where it is a position).
#include <cmath>

struct Point3Dd {
    double x;
    double y;
    double z;
};

constexpr Point3Dd operator+(const Point3Dd& a, const Point3Dd& b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
constexpr Point3Dd operator-(const Point3Dd& a, const Point3Dd& b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
constexpr Point3Dd operator-(const Point3Dd& a) { return {-a.x, -a.y, -a.z}; }
constexpr Point3Dd operator*(const Point3Dd& a, double s) { return {a.x * s, a.y * s, a.z * s}; }
constexpr Point3Dd operator*(double s, const Point3Dd& a) { return {a.x * s, a.y * s, a.z * s}; }
// There is no check for s equal to zero, so each component becomes an infinity or NaN.
constexpr Point3Dd operator/(const Point3Dd& a, double s) { return {a.x / s, a.y / s, a.z / s}; }
// Components are compared exactly, so points that differ only by rounding are unequal.
constexpr bool operator==(const Point3Dd& a, const Point3Dd& b) {
    return a.x == b.x && a.y == b.y && a.z == b.z;
}
constexpr double Dot(const Point3Dd& a, const Point3Dd& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
// Right-handed: Cross({1,0,0}, {0,1,0}) gives {0,0,1}.
constexpr Point3Dd Cross(const Point3Dd& a, const Point3Dd& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline double Norm(const Point3Dd& a) { return std::sqrt(Dot(a, a)); }
inline double PointDistance(const Point3Dd& a, const Point3Dd& b) { return Norm(a - b); }
