#pragma once
// Ray geometry of diffraction at a straight edge of the finite ground slab
// (the rectangle Config.SlabLx by Config.SlabLy centred on the z axis): the
// diffraction point on an edge and the edge-fixed unit vectors and angles of
// the incident and diffracted rays there.
//
// Angles: phi' (phi1) of the radiating point and phi of the observation point
// lie in [0, 2 pi], measured about the edge from the face direction
// t = unit(z x e) (pointing from the edge into the slab) towards +z: 0 along
// the face, pi/2 straight above the edge, pi outward in the slab's plane.
// beta0 in [0, pi] is the angle between the diffracted ray and the edge e.

#include <cmath>

#include "EMMath64/Geometry.h"
#include "EMMath64/PiConstants.h"

// Steps shared by the ray frames of the near-zone, far-zone and plane-wave
// kernels.
namespace slabray {

inline double Clamp1(double c) {
    if (c > 1.0) return 1.0;
    if (c < -1.0) return -1.0;
    return c;
}

// Divides by the length unless it is 0; returns the length.
inline double Normalise(double& x, double& y, double& z) {
    const double l = std::sqrt(x * x + y * y + z * z);
    if (l != 0.0) {
        x /= l;
        y /= l;
        z /= l;
    }
    return l;
}

// Removes the part c e along the edge and normalises what is left: the ray
// projected on the plane normal to the edge.
inline void ProjectNormalToEdge(double& x, double& y, double& z, double c, double ex, double ey, double ez) {
    x -= c * ex;
    y -= c * ey;
    z -= c * ez;
    Normalise(x, y, z);
}

// Edge angle in [0, 2 pi] of a unit direction d normal to the edge, measured
// from the face direction (u, v, w) = unit(z x e) towards +z.
inline double EdgeAngle(double dx, double dy, double dz, double u, double v, double w) {
    return PI - (PI - std::acos(Clamp1(dx * u + dy * v + dz * w))) * Sign(dz);
}

}  // namespace slabray

// x of the point on the edge line y = Ye, z = -Config.SlabThickness where the
// ray from (X0, Y0, Z0) to (X, Y, Z) makes equal angles with the edge (Keller's
// cone). bfound: such a point exists and lies on the slab, |x| <= SlabLx/2.
// Returns 0 when there is no point.
double FindDiffPointXe(const double& X0, const double& Y0, const double& Z0, const double& X, const double& Y,
                       const double& Z, const double& Ye, bool& bfound);
// The same for the edge line x = Xe: returns y, tested against SlabLy/2.
double FindDiffPointYe(const double& X0, const double& Y0, const double& Z0, const double& X, const double& Y,
                       const double& Z, const double& Xe, bool& bfound);

// At the edge point (Xe, Ye, Ze) on an edge along the unit vector e: the edge
// angles, the ray lengths s1 = |Qe - P0| and s = |P - Qe|, and the unit vectors
// beta0', phi' = unit(s' x e) of the incident ray and beta0, phi = unit(e x s)
// of the diffracted ray (zero vectors for a ray of zero length).
void UTDBases(const double& X0, const double& Y0, const double& Z0, const double& Xe, const double& Ye,
              const double& Ze, const double& X, const double& Y, const double& Z, const double& ex,
              const double& ey, const double& ez, double& beta0, double& phi1, double& phi, double& s1,
              double& s, double& beta01x, double& beta01y, double& beta01z, double& phi1x, double& phi1y,
              double& phi1z, double& beta0x, double& beta0y, double& beta0z, double& phix, double& phiy,
              double& phiz);
