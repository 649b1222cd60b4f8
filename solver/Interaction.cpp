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
    const Integrand integrand;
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
    return Zc * integrand.ConstantZ;
}

void piece::NodeRowAgainstWire(Wire* wm, WORD k, Wire* wn, dComplex* row, dComplex* scratch) {
    const Rule rule = CurrentRule();
    const Integrand integrand;
    const WORD N = wn->Segments;
    const WORD k1 = static_cast<WORD>(k + 1);
    // Piece integrals of every source half at the three distinct observation
    // points of the test node: the centres of its two pieces and the node. The
    // node point of the second test half is the node point of the first (same
    // point, same test vector, no charge) and, the wires differing, never on
    // the source's piece, so its integrals are the same values.
    dComplex* E[3];
    dComplex* S[3];
    for (int t = 0; t < 3; t++) {
        E[t] = scratch + (2 * t) * (N + 1);
        S[t] = scratch + (2 * t + 1) * (N + 1);
    }
    const Point kinds[3] = {Point::CENTRE_FIRST, Point::CENTRE_SECOND, Point::NODE_FIRST};
    const TConnection ends[3] = {END, START, END};
    const WORD pieces[3] = {k, k1, k};
    for (int t = 0; t < 3; t++) {
        const Observation o = Observe(kinds[t], wm, ends[t], pieces[t]);
        E[t][0] = Direct(rule, o, FirstHalf(wn, END, 0));
        for (WORD q = 1; q < N; q++) DirectPair(rule, o, wn, q, E[t][q], S[t][q]);
        S[t][N] = Direct(rule, o, SecondHalf(wn, START, N));
    }
    for (WORD p = 0; p < N; p++) {
        const dComplex Im1n1 = E[0][p];
        const dComplex Im1n2 = S[0][p + 1];
        const dComplex Im2n1 = E[1][p];
        const dComplex Im2n2 = S[1][p + 1];
        const dComplex Im10n1 = E[2][p];
        const dComplex Im10n2 = S[2][p + 1];
        dComplex Zc = Im1n1 + Im1n2;
        Zc += (Im2n1 + Im2n2);
        Zc += (Im10n1 + Im10n2);
        Zc += (Im10n1 + Im10n2);
        row[p] = Zc * integrand.ConstantZ;
    }
}
