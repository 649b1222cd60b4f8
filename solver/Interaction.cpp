// Interaction of two basis functions in the unbounded medium of the wires: one
// impedance-matrix entry from eight piece integrals (four observation points
// of the test unknown times the two source halves).
#include "solver/Calculation.h"
#include "solver/PieceIntegral.h"

dComplex Zcnt_cnt(Wire* WIREm1, const TConnection& TWIREm1, const WORD& m1, Wire* WIREm2,
                  const TConnection& TWIREm2, const WORD& m2, Wire* WIREn1, const TConnection& TWIREn1,
                  const WORD& n1, Wire* WIREn2, const TConnection& TWIREn2, const WORD& n2) {
    using namespace piece;
    const Rule rule = CurrentRule();
    const SourceHalf h1 = FirstHalf(WIREn1, TWIREn1, n1);
    const SourceHalf h2 = SecondHalf(WIREn2, TWIREn2, n2);

    Observation o = Observe(Point::CENTRE_FIRST, WIREm1, TWIREm1, m1);
    const dComplex Im1n1 = Direct(rule, o, h1);
    const dComplex Im1n2 = Direct(rule, o, h2);
    o = Observe(Point::CENTRE_SECOND, WIREm2, TWIREm2, m2);
    const dComplex Im2n1 = Direct(rule, o, h1);
    const dComplex Im2n2 = Direct(rule, o, h2);
    o = Observe(Point::NODE_FIRST, WIREm1, TWIREm1, m1);
    const dComplex Im10n1 = Direct(rule, o, h1);
    const dComplex Im10n2 = Direct(rule, o, h2);
    o = Observe(Point::NODE_SECOND, WIREm2, TWIREm2, m2);
    const dComplex Im20n1 = Direct(rule, o, h1);
    const dComplex Im20n2 = Direct(rule, o, h2);

    dComplex Zc = Im1n1 + Im1n2;
    Zc += (Im2n1 + Im2n2);
    Zc += (Im10n1 + Im10n2);
    Zc += (Im20n1 + Im20n2);
    return Zc * rule.ConstantZ;
}
