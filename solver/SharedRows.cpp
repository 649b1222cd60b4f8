// Row-wise evaluation of impedance-matrix entries: one test unknown against
// every node of a source wire. Neighbouring source nodes share a piece (the
// second half of node p and the first half of node p + 1), and a wire-node
// test unknown sees the same node point from both of its halves, so most
// piece integrals of a row serve two entries. Each is computed once, by the
// same rule and with the same statics as the entry-by-entry routines, and the
// entries are summed in their order: the row equals Zcnt_cnt (Zcnt_cnti)
// entry by entry, bit for bit.
#include "solver/Calculation.h"
#include "solver/PieceIntegral.h"

void piece::RowAgainstWire(const TestUnknown& t, Wire* wn, bool image, dComplex* row, dComplex* scratch) {
    const Rule rule = CurrentRule();
    const Integrand integrand;
    const ComplexIntegrand Func = image ? ImageKernel() : Integrand::FuncMutual;
    const SharedKernel shared = SharingOf(Func);
    const WORD N = wn->Segments;

    // The node point of a wire-node test unknown is one point with one test
    // vector for both halves; its integrals differ only where the same-piece
    // rule tells the two test pieces apart, which never happens for images or
    // for a source on another wire.
    const bool wireNode = t.w1 == t.w2 && t.e1 == END && t.e2 == START && t.m2 == t.m1 + 1;
    const bool shareNode = wireNode && (image || t.w1 != wn);
    const int points = shareNode ? 3 : 4;
    const Point kinds[4] = {Point::CENTRE_FIRST, Point::CENTRE_SECOND, Point::NODE_FIRST, Point::NODE_SECOND};
    Wire* const wires[4] = {t.w1, t.w2, t.w1, t.w2};
    const TConnection ends[4] = {t.e1, t.e2, t.e1, t.e2};
    const WORD pieces[4] = {t.m1, t.m2, t.m1, t.m2};

    // E[o][q]: integral of the half on piece q with its node at the piece end
    // (first half of node q); S[o][q]: the half with its node at the piece
    // start (second half of node q - 1); both with their signs applied.
    dComplex* E[4];
    dComplex* S[4];
    for (int o = 0; o < 4; o++) {
        E[o] = scratch + (2 * o) * (std::size_t{N} + 1);
        S[o] = scratch + (2 * o + 1) * (std::size_t{N} + 1);
    }
    for (int o = 0; o < points; o++) {
        const Observation obs = Observe(kinds[o], wires[o], ends[o], pieces[o]);
        if (image) {
            E[o][0] = Image(rule, obs, FirstHalf(wn, END, 0), Func);
            for (WORD q = 1; q < N; q++) ImagePair(rule, obs, wn, q, shared, E[o][q], S[o][q]);
            S[o][N] = Image(rule, obs, SecondHalf(wn, START, N), Func);
        } else {
            E[o][0] = Direct(rule, obs, FirstHalf(wn, END, 0));
            for (WORD q = 1; q < N; q++) DirectPair(rule, obs, wn, q, E[o][q], S[o][q]);
            S[o][N] = Direct(rule, obs, SecondHalf(wn, START, N));
        }
    }
    const int node2 = shareNode ? 2 : 3;
    for (WORD p = 0; p < N; p++) {
        const dComplex Im1n1 = E[0][p];
        const dComplex Im1n2 = S[0][p + 1];
        const dComplex Im2n1 = E[1][p];
        const dComplex Im2n2 = S[1][p + 1];
        const dComplex Im10n1 = E[2][p];
        const dComplex Im10n2 = S[2][p + 1];
        const dComplex Im20n1 = E[node2][p];
        const dComplex Im20n2 = S[node2][p + 1];
        dComplex Zc = Im1n1 + Im1n2;
        Zc += (Im2n1 + Im2n2);
        Zc += (Im10n1 + Im10n2);
        Zc += (Im20n1 + Im20n2);
        if (image)
            row[p] += Zc * integrand.ConstantZ;
        else
            row[p] = Zc * integrand.ConstantZ;
    }
}
