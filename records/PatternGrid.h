#pragma once
// Positions on the far-field pattern grid and on the axes of the near-field
// grid. The far-field computation sizes its pattern records with GridCount
// and the CSV summary finds the cut through the maximum with GridIndex, so
// both must agree on every angle; the NF card counts the points of each axis
// with GridSteps.
//
// Angles reach here as start + k step computed in floating point (and stops
// as start + (N - 1) step), and a deck's decimal stop over its decimal step
// need not divide exactly in binary (0.3 / 0.1 is 2.9999999999999996), so a
// grid value may lie a rounding below its exact place. A tolerance of 1e-9 of
// a step keeps such a value at its own index instead of the one below it, and
// keeps the last point of the grid.
#include <cmath>

#include "platform/Types.h"
#include "records/Configuration.h"

constexpr double GRID_TOLERANCE = 1e-9;

// Whole steps from start to `to` on the grid start + k step, to within
// GRID_TOLERANCE of a step: floor((to - start) / step), negative when `to`
// lies behind the start, not a number for a zero step with to == start.
inline double GridSteps(double start, double to, double step) {
    return std::floor((to - start) / step + GRID_TOLERANCE);
}

// Index of the last grid point reached on the way from the start to `angle`
// on the grid start + k step. The step may be negative (the grid then runs
// towards smaller angles) and counts like a positive one. Angles before the
// start, a zero step and a non-finite step give 0; an index beyond the 16-bit
// range gives 65535.
inline WORD GridIndex(double angle, double start, double step) {
    if (!(std::fabs(step) > 0) || !std::isfinite(step)) return 0;
    const double k = GridSteps(start, angle, step);
    if (!(k > 0)) return 0;
    if (k >= 65535.0) return 65535;
    return static_cast<WORD>(k);
}

// Number of grid points from start to stop with the given step, either sign:
// at least 1 (one point for a zero step).
inline WORD GridCount(double start, double stop, double step) {
    const WORD last = GridIndex(stop, start, step);
    return last == 65535 ? WORD{65535} : static_cast<WORD>(last + 1);
}

// Azimuths and polar angles of the configuration's pattern grid.
inline WORD PatternPhiCount(const Configuration& c) { return GridCount(c.PhiStart, c.PhiStop, c.PhiStep); }
inline WORD PatternThetaCount(const Configuration& c) {
    return GridCount(c.ThetaStart, c.ThetaStop, c.ThetaStep);
}
