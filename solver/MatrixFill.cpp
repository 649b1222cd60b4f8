// Block-by-block fill of the impedance matrix. Each routine fills the block of
// one ordered pair of objects carrying unknowns (wire, junction, ground
// junction): it picks the halves of the unknowns involved and takes each entry
// from the interaction routine of that pair. Indices are formed in size_t so
// that a block offset plus an index never wraps.
#include <cstddef>
#include <vector>

#include "records/Configuration.h"
#include "solver/Calculation.h"
#include "solver/PieceIntegral.h"

namespace {

bool HasGround() { return EMSetup::Config.tground != NONEGND; }

// Piece index of the half at a wire end: the first piece at the start, the
// last one (index Segments) at the end.
WORD EndPiece(const Wire* w, TConnection end) { return end == START ? WORD{0} : w->Segments; }

}  // namespace

void MSelf(Wire* wire1, dComplex** Z, const WORD& /*n*/, const WORD& i, const WORD& j) {
    const std::size_t N = wire1->Segments;
    if (N == 0) return;
    const std::size_t r0 = i;
    const std::size_t c0 = j;
    std::vector<dComplex> scratch(piece::RowScratchSize(wire1));
    if (piece::UniformKind(wire1->twire)) {
        // Symmetric Toeplitz block: Z[k][p] = f(|p - k|), f(d) the interaction
        // of node 0 with node d. The first row is computed, the first column
        // and the rest copied along the diagonals.
        piece::RowAgainstWire(piece::NodeUnknown(wire1, 0), wire1, false, Z[r0] + c0, scratch.data());
        for (std::size_t p = 1; p < N; p++) Z[r0 + p][c0] = Z[r0][c0 + p];
        for (std::size_t k = 1; k < N; k++) {
            for (std::size_t p = k; p < N; p++) {
                const dComplex Zc = Z[r0][c0 + p - k];
                Z[r0 + k][c0 + p] = Zc;
                Z[r0 + p][c0 + k] = Zc;
            }
        }
    } else {
        for (std::size_t k = 0; k < N; k++)
            piece::RowAgainstWire(piece::NodeUnknown(wire1, static_cast<WORD>(k)), wire1, false,
                                  Z[r0 + k] + c0, scratch.data());
    }
    // Over a ground the image breaks the translation symmetry of every kind:
    // every image term is computed for its own entry.
    if (HasGround()) {
        for (std::size_t k = 0; k < N; k++)
            piece::RowAgainstWire(piece::NodeUnknown(wire1, static_cast<WORD>(k)), wire1, true,
                                  Z[r0 + k] + c0, scratch.data());
    }
}

void MMutual(Wire* wire1, Wire* wire2, dComplex** Z, const WORD& /*n*/, const WORD& i, const WORD& j) {
    const std::size_t Nm = wire1->Segments;
    if (Nm == 0 || wire2->Segments == 0) return;
    // Row by row, the entries of each row sharing their common piece
    // integrals; every entry is the value Zcnt_cnt (plus Zcnt_cnti) gives.
    std::vector<dComplex> scratch(piece::RowScratchSize(wire2));
    for (std::size_t k = 0; k < Nm; k++)
        piece::RowAgainstWire(piece::NodeUnknown(wire1, static_cast<WORD>(k)), wire2, false, Z[i + k] + j,
                              scratch.data());
    if (HasGround()) {
        for (std::size_t k = 0; k < Nm; k++)
            piece::RowAgainstWire(piece::NodeUnknown(wire1, static_cast<WORD>(k)), wire2, true, Z[i + k] + j,
                                  scratch.data());
    }
}

void MMutual(Connection* connect1, Connection* connect2, dComplex** Z, const WORD& /*n*/, const WORD& i,
             const WORD& j) {
    Wire* wm1 = connect1->wire1;
    Wire* wm2 = connect1->wire2;
    Wire* wn1 = connect2->wire1;
    Wire* wn2 = connect2->wire2;
    const TConnection em1 = connect1->WirePoint1;
    const TConnection em2 = connect1->WirePoint2;
    const TConnection en1 = connect2->WirePoint1;
    const TConnection en2 = connect2->WirePoint2;
    const WORD m1 = EndPiece(wm1, em1);
    const WORD m2 = EndPiece(wm2, em2);
    const WORD n1 = EndPiece(wn1, en1);
    const WORD n2 = EndPiece(wn2, en2);
    Z[i][j] = Zcnt_cnt(wm1, em1, m1, wm2, em2, m2, wn1, en1, n1, wn2, en2, n2);
    if (HasGround()) Z[i][j] += Zcnt_cnti(wm1, em1, m1, wm2, em2, m2, wn1, en1, n1, wn2, en2, n2);
}

void MMutual(Wire* wire, Connection* connect, dComplex** Z, const WORD& /*n*/, const WORD& i, const WORD& j) {
    const piece::SourceUnknown src{
        connect->wire1, connect->WirePoint1, EndPiece(connect->wire1, connect->WirePoint1),
        connect->wire2, connect->WirePoint2, EndPiece(connect->wire2, connect->WirePoint2)};
    piece::ColumnOfWire(wire, src, false, Z, i, j);
    if (HasGround()) piece::ColumnOfWire(wire, src, true, Z, i, j);
}

void MMutual(Connection* connect, Wire* wire, dComplex** Z, const WORD& /*n*/, const WORD& i, const WORD& j) {
    if (wire->Segments == 0) return;
    const piece::TestUnknown t{
        connect->wire1, connect->WirePoint1, EndPiece(connect->wire1, connect->WirePoint1),
        connect->wire2, connect->WirePoint2, EndPiece(connect->wire2, connect->WirePoint2)};
    std::vector<dComplex> scratch(piece::RowScratchSize(wire));
    piece::RowAgainstWire(t, wire, false, Z[i] + j, scratch.data());
    if (HasGround()) piece::RowAgainstWire(t, wire, true, Z[i] + j, scratch.data());
}

void MMutual(GNDConnection* gndconnect1, GNDConnection* gndconnect2, dComplex** Z, const WORD& /*n*/,
             const WORD& i, const WORD& j) {
    Wire* wm = gndconnect1->wire;
    Wire* wn = gndconnect2->wire;
    const TConnection em = gndconnect1->WirePoint;
    const TConnection en = gndconnect2->WirePoint;
    Z[i][j] = Zgnd_gnd(wm, em, EndPiece(wm, em), wn, en, EndPiece(wn, en));
}

void MMutual(Wire* wire, GNDConnection* gndconnect, dComplex** Z, const WORD& /*n*/, const WORD& i,
             const WORD& j) {
    Wire* wn = gndconnect->wire;
    const TConnection en = gndconnect->WirePoint;
    const WORD n1 = EndPiece(wn, en);
    const std::size_t N = wire->Segments;
    for (std::size_t k = 0; k < N; k++) {
        const WORD m1 = static_cast<WORD>(k);
        const WORD m2 = static_cast<WORD>(k + 1);
        Z[i + k][j] = Zcnt_gnd(wire, END, m1, wire, START, m2, wn, en, n1);
    }
}

void MMutual(Connection* connect, GNDConnection* gndconnect, dComplex** Z, const WORD& /*n*/, const WORD& i,
             const WORD& j) {
    Wire* wm1 = connect->wire1;
    Wire* wm2 = connect->wire2;
    const TConnection em1 = connect->WirePoint1;
    const TConnection em2 = connect->WirePoint2;
    Wire* wn = gndconnect->wire;
    const TConnection en = gndconnect->WirePoint;
    Z[i][j] = Zcnt_gnd(wm1, em1, EndPiece(wm1, em1), wm2, em2, EndPiece(wm2, em2), wn, en, EndPiece(wn, en));
}

void MMutual(GNDConnection* gndconnect, Wire* wire, dComplex** Z, const WORD& /*n*/, const WORD& i,
             const WORD& j) {
    Wire* wm = gndconnect->wire;
    const TConnection em = gndconnect->WirePoint;
    const WORD m1 = EndPiece(wm, em);
    const std::size_t N = wire->Segments;
    for (std::size_t p = 0; p < N; p++) {
        const WORD n1 = static_cast<WORD>(p);
        const WORD n2 = static_cast<WORD>(p + 1);
        Z[i][j + p] = Zgnd_cnt(wm, em, m1, wire, END, n1, wire, START, n2);
    }
}

void MMutual(GNDConnection* gndconnect, Connection* connect, dComplex** Z, const WORD& /*n*/, const WORD& i,
             const WORD& j) {
    Wire* wm = gndconnect->wire;
    const TConnection em = gndconnect->WirePoint;
    Wire* wn1 = connect->wire1;
    Wire* wn2 = connect->wire2;
    const TConnection en1 = connect->WirePoint1;
    const TConnection en2 = connect->WirePoint2;
    Z[i][j] = Zgnd_cnt(wm, em, EndPiece(wm, em), wn1, en1, EndPiece(wn1, en1), wn2, en2, EndPiece(wn2, en2));
}
