#pragma once
// The numerical library: points, complex helpers, geometry helpers, arrays,
// quadrature rules, special functions, microstrip and matching-network formulas.
#include "EMMath64/Arrays.h"
#include "EMMath64/Geometry.h"
#include "EMMath64/MatchingNetworks.h"
#include "EMMath64/Microstrip.h"
#include "EMMath64/Point3D.h"
#include "EMMath64/Quadrature.h"
#include "EMMath64/SpecialFunctions.h"
#include "platform/Complex.h"
