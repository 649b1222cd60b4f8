#pragma once
// The transmission-line network of a run: every line with both ends connected
// is a two-port between the wire nodes that carry the PORT loads at its ends;
// their admittances form one admittance matrix NT of all ports, which is
// combined with the solution of the wire model.
//
// At a source port (a node with a voltage source in a run excited by sources)
// the port voltage is the source voltage, and the source delivers the current
// into the wire and into the lines: that current is reported after the
// ordinary currents of the record. At a passive port the voltage v follows
// from the balance of currents, the wire current through the node plus the
// current into the lines being 0:
//   (G + NT_kk) v = -(NT_ks us + I0_k),
// G being the block of Z^-1 at the passive-port nodes, us the source
// voltages at the source ports and I0 the currents with the passive ports
// short-circuited. The final currents are I = I0 + Z^-1 v (v placed at the
// passive nodes). The lines see the source voltages and the passive-port
// voltages only: the excitation of a passive port's node (an incident wave's
// field along its basis function) drives the wire, not the line, which keeps
// the network reciprocal.
//
// A line whose electrical length is near a multiple of half a wavelength, or
// zero, has admittances far above the wire's (of order 1e16 Y0 for a zero
// length): the port voltages then differ by tiny amounts that carry the
// currents. The port equations are therefore formed and solved in quadruple
// precision, so that the wire's admittances are not lost beside the line's
// and no digit of the currents is lost to cancellation.
#include <cstddef>
#include <vector>

#include "EMMath64/Point3D.h"
#include "platform/Complex.h"
#include "platform/Types.h"

class Wire;
struct Load;
class WireList;
class TransLine;
class TransLineList;

// Quadruple-precision complex value of the port equations (long double where
// it is the IEEE quadruple format and no separate type exists).
#if defined(__SIZEOF_FLOAT128__)
using PortQuad = __float128;
#else
using PortQuad = long double;
#endif
struct PortComplex {
    PortQuad Re = 0;
    PortQuad Im = 0;
};

// Port classes kept in Lx of a PORT load during and after a run.
constexpr double kNoPort = 0.0;
constexpr double kPassivePort = 1.0;
constexpr double kSourcePort = 2.0;

class PortNetwork {
public:
    // Classifies the PORT loads once per run (after the auxiliary port wires
    // are added) and sizes the working arrays for n unknowns. When
    // ConnectedTLs is 0 nothing is written but SourcePorts = 0. Otherwise
    // every PORT load gets its class in Lx: a load at an end of a line with
    // both ends connected is a port, a source port when its node carries a
    // VOLTAGE source and the run is not excited by an incident wave, else
    // passive; any other PORT load (also one whose Pos is not a node of its
    // wire, or whose node lies at or beyond n) gets kNoPort.
    // translinelist->SourcePorts receives the number of source ports.
    void Classify(WireList* wirelist, TransLineList* translinelist, bool incidentWave, std::size_t n);

    std::size_t Ports() const { return ports_.size(); }
    std::size_t PassivePorts() const { return passive_.size(); }
    std::size_t SourcePorts() const { return sources_.size(); }

    // Before the solve, at every frequency (U holds the excitation): the line
    // admittances (AdmittanceCoeff), the port matrix NT, the source-port
    // currents into the lines and the right side of the passive-port system.
    void BeforeSolve(const dComplex* U);

    // After the solve: U holds the currents with the passive ports
    // short-circuited, LU and Ind the factors and pivots of the n x n matrix
    // (used only when there are passive ports). Solves for the passive-port
    // voltages, adds the wire currents they cause to U, completes the
    // source-port currents and numbers the source ports in R of their loads.
    // Returns 0, or 1 when the passive-port system is singular (U and the
    // port currents are then left incomplete).
    int AfterSolve(const dComplex* LU, const UINT64* Ind, dComplex* U, std::size_t n);

    // Source-port currents of the last frequency, in source-port order.
    dComplex* PortCurrents() { return Ig_.data(); }
    void ClearPortCurrents();

    // Passive-port voltages of the last frequency, in passive-port order.
    std::vector<dComplex> PassiveVoltages() const;

private:
    struct Port {
        Load* load;
        std::size_t node;  // the port's wire-node unknown
        Point3Dd point;
        double radius;
    };
    // Which ports lie at the ends of one connected line.
    struct LineEnds {
        TransLine* line;
        std::vector<std::size_t> at1;  // ports whose point lies at P1
        std::vector<std::size_t> at2;
    };

    std::size_t M() const { return ports_.size(); }
    PortComplex& NT(std::size_t p, std::size_t q) { return NT_[p * M() + q]; }
    // Sum over the source ports q of NT[p][q] x[node(q)].
    PortComplex SourceRowTimes(std::size_t p, const dComplex* x) const;
    // Solves T V = V (M1 x M1) by elimination with partial pivoting; false when T is singular.
    bool SolvePassive();

    std::vector<Port> ports_;           // port order: wires in list order, loads in list order
    std::vector<std::size_t> passive_;  // port indices of the passive ports
    std::vector<std::size_t> sources_;  // port indices of the source ports
    std::vector<LineEnds> lines_;
    std::vector<PortComplex> NT_, T_, V_;
    std::vector<PortComplex> IgLines_;  // source-port currents into the lines
    std::vector<dComplex> Y_, Ig_;
};
