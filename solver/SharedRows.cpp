// Row-wise evaluation of impedance-matrix entries: one test unknown against
// every node of a source wire. Neighbouring source nodes share a piece (the
// second half of node p and the first half of node p + 1), and a wire-node
// test unknown sees the same node point from both of its halves, so most
// piece integrals of a row serve two entries. Each is computed once, by the
// same rule and with the same statics as the entry-by-entry routines, and the
// entries are summed in their order: the row equals Zcnt_cnt (Zcnt_cnti)
// entry by entry, bit for bit.
#include <cstddef>
#include <utility>
#include <vector>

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

void piece::ColumnOfWire(Wire* wm, const SourceUnknown& src, bool image, dComplex** Z, std::size_t r0,
                         std::size_t c) {
    // Indices in full width: with 65535 pieces the piece count itself is
    // 65536, beyond a 16-bit counter.
    const std::size_t N = wm->Segments;
    if (N == 0) return;
    const Rule rule = CurrentRule();
    const Integrand integrand;
    const ComplexIntegrand Func = image ? ImageKernel() : Integrand::FuncMutual;
    const SharedKernel shared = SharingOf(Func);
    const SourceHalf h[2] = {FirstHalf(src.w1, src.e1, src.n1), SecondHalf(src.w2, src.e2, src.n2)};

    // Centre integrals of test piece q: P as the first centre of node q, M as
    // the second centre of node q - 1, for each source half.
    std::vector<dComplex> centres(4 * (N + 1));
    dComplex* P = centres.data();
    dComplex* M = P + 2 * (N + 1);
    for (std::size_t q = 0; q <= N; q++) {
        const bool first = q < N;   // piece q is the first piece of node q
        const bool second = q > 0;  // and the second piece of node q - 1
        const Observation plus = Observe(Point::CENTRE_FIRST, wm, END, static_cast<WORD>(q));
        const Observation minus = Observe(Point::CENTRE_SECOND, wm, START, static_cast<WORD>(q));
        for (int e = 0; e < 2; e++) {
            dComplex& Ip = P[2 * q + e];
            dComplex& Im = M[2 * q + e];
            if (first && second) {
                ChargePair(rule, plus, minus, h[e], image, shared, Ip, Im);
            } else {
                const Observation& o = first ? plus : minus;
                dComplex& I = first ? Ip : Im;
                I = image ? Image(rule, o, h[e], Func) : Direct(rule, o, h[e]);
            }
        }
    }
    // The node point of a row serves both of its halves unless a source half
    // lies on one of the row's two pieces (the same-piece rule tells them apart).
    const bool onTestWire = !image && (h[0].wire == wm || h[1].wire == wm);
    for (std::size_t k = 0; k < N; k++) {
        const std::size_t k1 = k + 1;
        dComplex node1[2], node2[2];
        Observation o = Observe(Point::NODE_FIRST, wm, END, static_cast<WORD>(k));
        for (int e = 0; e < 2; e++) node1[e] = image ? Image(rule, o, h[e], Func) : Direct(rule, o, h[e]);
        if (onTestWire) {
            o = Observe(Point::NODE_SECOND, wm, START, static_cast<WORD>(k1));
            for (int e = 0; e < 2; e++) node2[e] = Direct(rule, o, h[e]);
        } else {
            node2[0] = node1[0];
            node2[1] = node1[1];
        }
        const dComplex Im1n1 = P[2 * k];
        const dComplex Im1n2 = P[2 * k + 1];
        const dComplex Im2n1 = M[2 * k1];
        const dComplex Im2n2 = M[2 * k1 + 1];
        dComplex Zc = Im1n1 + Im1n2;
        Zc += (Im2n1 + Im2n2);
        Zc += (node1[0] + node1[1]);
        Zc += (node2[0] + node2[1]);
        if (image)
            Z[r0 + k][c] += Zc * integrand.ConstantZ;
        else
            Z[r0 + k][c] = Zc * integrand.ConstantZ;
    }
}

void piece::RowsAgainstWire(Wire* wm, std::size_t k0, std::size_t k1, Wire* wn, bool image, dComplex** Z,
                            std::size_t r0, std::size_t c0, dComplex* scratch) {
    const Rule rule = CurrentRule();
    const Integrand integrand;
    const ComplexIntegrand Func = image ? ImageKernel() : Integrand::FuncMutual;
    const SharedKernel shared = SharingOf(Func);
    const std::size_t N = wn->Segments;
    const WORD last = wn->Segments;
    const Linear* line = dynamic_cast<const Linear*>(wn);

    // As in RowAgainstWire: a wire node's node point serves both of its halves
    // unless the same-piece rule can tell them apart.
    const bool shareNode = image || wm != wn;
    const int points = shareNode ? 3 : 4;
    const Point kinds[4] = {Point::CENTRE_FIRST, Point::CENTRE_SECOND, Point::NODE_FIRST, Point::NODE_SECOND};
    const TConnection ends[4] = {END, START, END, START};

    const std::size_t stride = N + 1;
    dComplex* E[4];
    dComplex* S[4];
    for (int o = 0; o < 4; o++) {
        E[o] = scratch + (2 * o) * stride;
        S[o] = scratch + (2 * o + 1) * stride;
    }
    // The first-centre integrals of the next row, found with this row's second centre.
    dComplex* En = scratch + 8 * stride;
    dComplex* Sn = scratch + 9 * stride;
    bool carried = false;
    for (std::size_t k = k0; k < k1; k++) {
        const WORD pieces[4] = {static_cast<WORD>(k), static_cast<WORD>(k + 1), static_cast<WORD>(k),
                                static_cast<WORD>(k + 1)};
        const bool pass = k + 1 < k1;
        for (int o = 0; o < points; o++) {
            if (o == 0 && carried) {
                std::swap(E[0], En);
                std::swap(S[0], Sn);
                continue;
            }
            const Observation obs = Observe(kinds[o], wm, ends[o], pieces[o]);
            if (o == 1 && pass) {
                const Observation next = Observe(Point::CENTRE_FIRST, wm, END, pieces[1]);
                if (image) {
                    E[1][0] = Image(rule, obs, FirstHalf(wn, END, 0), Func);
                    En[0] = Image(rule, next, FirstHalf(wn, END, 0), Func);
                    for (std::size_t q = 1; q < N; q++)
                        ImagePairTwice(rule, obs, next, wn, static_cast<WORD>(q), shared, E[1][q], S[1][q],
                                       En[q], Sn[q]);
                    S[1][N] = Image(rule, obs, SecondHalf(wn, START, last), Func);
                    Sn[N] = Image(rule, next, SecondHalf(wn, START, last), Func);
                } else {
                    E[1][0] = Direct(rule, obs, FirstHalf(wn, END, 0));
                    En[0] = Direct(rule, next, FirstHalf(wn, END, 0));
                    for (std::size_t q = 1; q < N; q++)
                        DirectPairTwice(rule, obs, next, wn, static_cast<WORD>(q), E[1][q], S[1][q], En[q],
                                        Sn[q], line);
                    S[1][N] = Direct(rule, obs, SecondHalf(wn, START, last));
                    Sn[N] = Direct(rule, next, SecondHalf(wn, START, last));
                }
                continue;
            }
            if (image) {
                E[o][0] = Image(rule, obs, FirstHalf(wn, END, 0), Func);
                for (std::size_t q = 1; q < N; q++)
                    ImagePair(rule, obs, wn, static_cast<WORD>(q), shared, E[o][q], S[o][q]);
                S[o][N] = Image(rule, obs, SecondHalf(wn, START, last), Func);
            } else {
                E[o][0] = Direct(rule, obs, FirstHalf(wn, END, 0));
                for (std::size_t q = 1; q < N; q++)
                    DirectPair(rule, obs, wn, static_cast<WORD>(q), E[o][q], S[o][q], line);
                S[o][N] = Direct(rule, obs, SecondHalf(wn, START, last));
            }
        }
        carried = pass;
        const int node2 = shareNode ? 2 : 3;
        dComplex* row = Z[r0 + k] + c0;
        for (std::size_t p = 0; p < N; p++) {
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
}
