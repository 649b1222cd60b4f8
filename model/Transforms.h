#pragma once
// Rotating, moving, copying and scaling the wire that WireList::SelectedWire
// points at. Each transform maps the defining data of the wire's construction
// mode (its points, directions, lengths and the construction parameters kept
// in WParameters) and rebuilds the wire with the construction operation of
// the same mode and NewWire true, so Smin, Smax, p1, p2, the frame and Ds are
// all rebuilt. Segment count, loads, sources and colour stay. The junction
// lists are not updated (the caller rebuilds them); a copy gets its junctions
// when it is appended.
//
// Every transform returns true when it changed the wire (or appended a
// copy). It returns false and changes nothing when there is no selection,
// when the wire's kind or the scale type is one that it leaves alone, when
// the wire lacks the construction parameters its mode needs, or when the
// transformed data would define no curve (a zero scale factor, points made
// collinear by a per-axis scale).
#include "model/WireList.h"
#include "platform/Types.h"

// Turns the selected wire by rotangle (radians, right-handed) about the axis
// through (X0, Y0, Z0) whose direction has the polar angle theta and the
// azimuth phi. Every kind and mode turns as a rigid body: modes given by
// direction angles or a normal vector get the turned direction and the start
// rotation that carries the curve's start along with it.
bool RotateSelectedWire(const double& rotangle, const double& theta, const double& phi, const double& X0,
                        const double& Y0, const double& Z0);

// Shifts the selected wire by (DX, DY, DZ).
bool MoveSelectedWire(const double& DX, const double& DY, const double& DZ);

// Appends to wirelist a copy of the selected wire shifted by (DX, DY, DZ),
// with the same segment count, cross-section and materials but the default
// colour and no loads or sources. A straight wire is also turned after the
// shift about the x, then y, then z axis through the origin by RotX, RotY,
// RotZ (radians); other kinds are only shifted. The selection is unchanged.
// False (nothing appended) when the list refuses the copy.
bool CopySelectedWire(WireList* wirelist, const double& DX, const double& DY, const double& DZ,
                      const double& RotX, const double& RotY, const double& RotZ);

// ScaleType 0: every point and length times ScaleFactor about the origin.
//   With bWireRadius the cross-section dimensions (and with bWireCoating also
//   the coating thickness) are scaled too. A negative factor mirrors the wire
//   through the origin: points and axial lengths follow the signed factor,
//   while radii, spiral growth and cross-section dimensions are scaled by its
//   magnitude (the start rotation turns by pi, and a start-to-end helix winds
//   the other way) so that no radius becomes negative. A zero factor is refused.
// ScaleType 1: length change of a straight wire by ScaleFactor (a negative
//   factor keeps the end and runs the wire backwards from it); other kinds
//   and a zero factor change nothing.
// ScaleType 2: each point's x, y, z times Xscale, Yscale, Zscale; radii,
//   pitches, turns, angles and normals stay. A straight wire given by start,
//   direction and length becomes one given by its two end points.
// Any other ScaleType changes nothing.
bool ScaleSelectedWire(const BYTE& ScaleType, const double& ScaleFactor, const bool& bWireRadius,
                       const bool& bWireCoating, const double& Xscale, const double& Yscale,
                       const double& Zscale);
