// Impedance-matrix assembly: the Toeplitz shortcut, reciprocity, invariance
// under rigid motions, junction signs, and the half-wave dipole that the
// matrix yields.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "FillModels.h"
#include "model/CurvedWires.h"
#include "platform/NumPack.h"
#include "solver/PieceIntegral.h"
#include "support/CaseNames.h"

namespace {

using filltest::Matrix;
using filltest::Model;

class MatrixFillTest : public ::testing::Test {
protected:
    void SetUp() override {
        filltest::ResetConfig();
        filltest::SetFrequency(300e6);  // wavelength about 1 m
    }
};

double MaxDiff(Matrix& A, Matrix& B) {
    double d = 0.0;
    for (std::size_t k = 0; k < A.block.size(); k++) d = std::fmax(d, cabs(A.block[k] - B.block[k]));
    return d;
}

// Entry of node k against node p of the same wire, computed on its own.
dComplex NodeEntry(Wire* w, WORD k, Wire* v, WORD p) {
    return Zcnt_cnt(w, END, k, w, START, static_cast<WORD>(k + 1), v, END, p, v, START,
                    static_cast<WORD>(p + 1));
}

TEST_F(MatrixFillTest, ToeplitzShortcutEqualsEntryByEntryFillOnStraightWire) {
    Model m;
    Linear* w = m.AddLine({0.1, -0.2, 0.3}, {0.5, 0.4, 0.9}, 17, 0.002);
    ASSERT_NE(w, nullptr);
    Matrix fast = filltest::Fill(m);
    Matrix slow(fast.n);
    for (WORD k = 0; k < w->Segments; k++)
        for (WORD p = 0; p < w->Segments; p++) slow.at(k, p) = NodeEntry(w, k, w, p);
    EXPECT_LT(MaxDiff(fast, slow), 1e-9 * filltest::MaxAbs(slow));
}

// The shortcut holds for every kind whose equal parameter steps are congruent
// pieces: a circular arc, a closed circle and a uniform helix.
enum class CurvedKind { ARC_KIND, CIRCLE_KIND, HELIX_KIND };

Wire* AddCurved(Model& m, CurvedKind kind, WORD segments) {
    Wire* w = nullptr;
    bool ok = false;
    switch (kind) {
        case CurvedKind::ARC_KIND: {
            auto* a = new ArcCurve();
            a->Put(segments, CIRCULAR, 0.001, 0.001, 0.0, 1.0, 1.0, 0.0);
            ok = a->Put_0(0.3, 0.0, 0.1, 0.0, 0.3, 0.1, -0.3, 0.0, 0.1, true);
            w = a;
            break;
        }
        case CurvedKind::CIRCLE_KIND: {
            auto* c = new Circle();
            c->Put(segments, CIRCULAR, 0.001, 0.001, 0.0, 1.0, 1.0, 0.0);
            ok = c->Put_0(0.1, -0.2, 0.05, 0.16, 0.4, 0.9, 0.3, true);
            w = c;
            break;
        }
        case CurvedKind::HELIX_KIND: {
            auto* h = new Helix();
            h->Put(segments, CIRCULAR, 0.001, 0.001, 0.0, 1.0, 1.0, 0.0);
            ok = h->Put_0(0.0, 0.0, 0.0, 0.08, 0.12, 2.5, 0.3, 0.2, 0.0, true);
            w = h;
            break;
        }
    }
    if (!ok || !m.wires.AddWire(w)) {
        w->Delete();
        return nullptr;
    }
    return w;
}

class CurvedToeplitzTest : public MatrixFillTest, public ::testing::WithParamInterface<CurvedKind> {};

TEST_P(CurvedToeplitzTest, ShortcutEqualsEntryByEntryFill) {
    Model m;
    Wire* w = AddCurved(m, GetParam(), 16);
    ASSERT_NE(w, nullptr);
    Matrix fast = filltest::Fill(m);
    Matrix slow(fast.n);
    for (WORD k = 0; k < w->Segments; k++)
        for (WORD p = 0; p < w->Segments; p++) slow.at(k, p) = NodeEntry(w, k, w, p);
    EXPECT_LT(MaxDiff(fast, slow), 1e-9 * filltest::MaxAbs(slow));
}

const char* const curvedKindNames[] = {"Arc", "Circle", "Helix"};  // the names of the CurvedKind values

INSTANTIATE_TEST_SUITE_P(UniformKinds, CurvedToeplitzTest,
                         ::testing::Values(CurvedKind::ARC_KIND, CurvedKind::CIRCLE_KIND,
                                           CurvedKind::HELIX_KIND),
                         [](const ::testing::TestParamInfo<CurvedKind>& info) {
                             return std::string(curvedKindNames[static_cast<int>(info.param)]);
                         });

// A parabolic wire has no such symmetry: its self block is computed entry by
// entry and is not constant along its diagonals.
TEST_F(MatrixFillTest, ParabolicWireIsFilledEntryByEntry) {
    Model m;
    auto* q = new Quadratic();
    q->Put(9, CIRCULAR, 0.001, 0.001, 0.0, 1.0, 1.0, 0.0);
    ASSERT_TRUE(q->Put_0(0.0, 0.0, 0.0, 0.2, 0.05, 0.0, 0.3, 0.3, 0.0, true));
    ASSERT_TRUE(m.wires.AddWire(q));
    Matrix Z = filltest::Fill(m);
    double spread = 0.0;
    for (WORD k = 0; k < q->Segments; k++) {
        for (WORD p = 0; p < q->Segments; p++) {
            const dComplex e = NodeEntry(q, k, q, p);
            EXPECT_EQ(Z.at(k, p).Re, e.Re);
            EXPECT_EQ(Z.at(k, p).Im, e.Im);
        }
        spread = std::fmax(spread, cabs(Z.at(k, k) - Z.at(0, 0)));
    }
    EXPECT_GT(spread, 1e-3 * cabs(Z.at(0, 0)));
}

// The block of two different wires is filled row by row with the piece
// integrals that neighbouring entries share computed once; every entry must
// still be exactly what the interaction routine gives for it alone, near
// pieces (adaptive rule) and far pieces (two-point rule) alike.
TEST_F(MatrixFillTest, MutualBlockEqualsEntryByEntryInteraction) {
    Model m;
    Wire* a = m.AddLine({0, 0, 0}, {0, 0, 0.5}, 9, 0.001);
    Wire* b = m.AddLine({0.02, 0, 0.1}, {0.05, 0.01, 0.9}, 12, 0.0015);  // close beside a
    Wire* c = AddCurved(m, CurvedKind::HELIX_KIND, 14);
    Wire* d = AddCurved(m, CurvedKind::CIRCLE_KIND, 7);
    Wire* e = m.AddLine({2, 0, 0}, {2, 0, 0.3}, 1, 0.001);
    Wire* wires[5] = {a, b, c, d, e};
    for (Wire* w1 : wires)
        for (Wire* w2 : wires) {
            if (w1 == w2) continue;
            ASSERT_NE(w1, nullptr);
            ASSERT_NE(w2, nullptr);
            Matrix Z(std::max(w1->Segments, w2->Segments));
            MMutual(w1, w2, Z.Z(), static_cast<WORD>(Z.n), 0, 0);
            for (WORD k = 0; k < w1->Segments; k++)
                for (WORD p = 0; p < w2->Segments; p++) {
                    const dComplex z = NodeEntry(w1, k, w2, p);
                    ASSERT_EQ(Z.at(k, p).Re, z.Re) << "node " << k << " against " << p;
                    ASSERT_EQ(Z.at(k, p).Im, z.Im) << "node " << k << " against " << p;
                }
        }
}

// The row of a junction against the nodes of a wire and the column of the
// wire's nodes against the junction, the wire one of those that the junction
// joins (same-piece rule in play) or another, with and without the ground
// image: every entry as the interaction routines give it alone.
TEST_F(MatrixFillTest, JunctionRowAndColumnEqualEntryByEntryInteraction) {
    Model m;
    Wire* a = m.AddLine({0, 0, 0.05}, {0.2, 0, 0.05}, 5, 0.001);
    Wire* b = m.AddLine({0.2, 0.3, 0.1}, {0.2, 0, 0.05}, 4, 0.001);
    Wire* c = m.AddLine({0.05, 0.05, 0.3}, {0.4, 0.1, 0.2}, 7, 0.001);
    ASSERT_EQ(m.connects.AllConnects, 1);
    Connection* j = m.connects.location;
    const WORD m1 = j->WirePoint1 == START ? WORD{0} : j->wire1->Segments;
    const WORD m2 = j->WirePoint2 == START ? WORD{0} : j->wire2->Segments;
    for (TGround g : {NONEGND, PECGND}) {
        EMSetup::Config.tground = g;
        for (Wire* w : {a, b, c}) {
            Matrix Z(8);
            MMutual(j, w, Z.Z(), 8, 0, 0);
            Matrix C(8);
            MMutual(w, j, C.Z(), 8, 0, 0);
            for (WORD p = 0; p < w->Segments; p++) {
                const WORD p1 = static_cast<WORD>(p + 1);
                dComplex e = Zcnt_cnt(j->wire1, j->WirePoint1, m1, j->wire2, j->WirePoint2, m2, w, END, p, w,
                                      START, p1);
                dComplex t = Zcnt_cnt(w, END, p, w, START, p1, j->wire1, j->WirePoint1, m1, j->wire2,
                                      j->WirePoint2, m2);
                if (g != NONEGND) {
                    e += Zcnt_cnti(j->wire1, j->WirePoint1, m1, j->wire2, j->WirePoint2, m2, w, END, p, w,
                                   START, p1);
                    t += Zcnt_cnti(w, END, p, w, START, p1, j->wire1, j->WirePoint1, m1, j->wire2,
                                   j->WirePoint2, m2);
                }
                ASSERT_EQ(Z.at(0, p).Re, e.Re) << "ground " << g << " node " << p;
                ASSERT_EQ(Z.at(0, p).Im, e.Im) << "ground " << g << " node " << p;
                ASSERT_EQ(C.at(p, 0).Re, t.Re) << "ground " << g << " node " << p;
                ASSERT_EQ(C.at(p, 0).Im, t.Im) << "ground " << g << " node " << p;
            }
        }
    }
}

// Reciprocity. On a straight wire and on a smoothly bent one, a circular arc
// (whose mirror symmetry makes them equal), each entry and its transpose are
// computed independently and agree. At a sharp bend the testing scheme (the
// test current sampled at the piece centres and the node, not the triangle
// itself) makes single entries next to the junction differ from their
// transposes by about one per cent; the physical statement of reciprocity,
// the transfer admittance between two feed points, must still hold and
// improve as the pieces shrink.
struct ReciprocalWire {
    const char* name;
    Wire* (*build)(Model& m);
};

class EntryReciprocityTest : public MatrixFillTest, public ::testing::WithParamInterface<ReciprocalWire> {};

TEST_P(EntryReciprocityTest, EachEntryEqualsItsTranspose) {
    Model m;
    Wire* w = GetParam().build(m);
    ASSERT_NE(w, nullptr);
    double worst = 0.0, scale = 0.0;
    for (WORD k = 0; k < w->Segments; k++)
        for (WORD p = 0; p < w->Segments; p++) {
            const dComplex a = NodeEntry(w, k, w, p);
            const dComplex b = NodeEntry(w, p, w, k);
            worst = std::fmax(worst, cabs(a - b));
            scale = std::fmax(scale, cabs(a));
        }
    EXPECT_LT(worst, 1e-9 * scale);
}

INSTANTIATE_TEST_SUITE_P(
    Wires, EntryReciprocityTest,
    ::testing::Values(ReciprocalWire{"StraightWire",
                                     [](Model& m) -> Wire* {
                                         return m.AddLine({0, 0, 0}, {0.3, 0.2, 0.6}, 11, 0.001);
                                     }},
                      ReciprocalWire{"Arc", [](Model& m) { return AddCurved(m, CurvedKind::ARC_KIND, 12); }}),
    [](const ::testing::TestParamInfo<ReciprocalWire>& info) { return std::string(info.param.name); });

// Current at node b for 1 V at node a, from a fresh copy of the matrix.
dComplex TransferAdmittance(Matrix& Z, std::size_t a, std::size_t b) {
    std::vector<dComplex> A(Z.block);
    std::vector<dComplex> U(Z.n, dComplex{0.0, 0.0});
    U[a] = dComplex{1.0, 0.0};
    std::vector<dComplex> buf(MCDb_solve_sizeBuf(Z.n));
    EXPECT_EQ(MCDbsolve(U.data(), A.data(), U.data(), Z.n, buf.data()), 0);
    return U[b];
}

TEST_F(MatrixFillTest, BentWireTransferAdmittanceIsReciprocal) {
    double previous = 0.0;
    for (WORD seg : {WORD{9}, WORD{19}, WORD{39}}) {
        Model m;
        m.AddLine({0, 0, 0}, {0.25, 0, 0}, seg, 0.001);
        m.AddLine({0.25, 0, 0}, {0.25, 0.3, 0.1}, seg, 0.001);
        ASSERT_EQ(m.connects.AllConnects, 1);
        Matrix Z = filltest::Fill(m);
        const std::size_t a = seg / 2, b = seg + seg / 2;  // middle of each arm
        const dComplex yab = TransferAdmittance(Z, a, b);
        const dComplex yba = TransferAdmittance(Z, b, a);
        const double rel = cabs(yab - yba) / cabs(yab);
        EXPECT_LT(rel, 1e-3) << "segments " << seg;
        if (previous > 0.0) {
            EXPECT_LT(rel, 0.5 * previous) << "segments " << seg;
        }
        previous = rel;
    }
}

// A rigid motion of the whole model leaves every entry unchanged.
struct Motion {
    Point3Dd shift;
    Point3Dd axis;  // unit rotation axis
    double angle;
};

Point3Dd Move(const Motion& mo, Point3Dd p) {
    // Rodrigues' rotation, then the shift.
    const Point3Dd k = mo.axis;
    const double c = std::cos(mo.angle), s = std::sin(mo.angle);
    const Point3Dd r = p * c + Cross(k, p) * s + k * (Dot(k, p) * (1 - c));
    return r + mo.shift;
}

void BuildBentDipole(Model& m, const Motion* mo) {
    const Point3Dd pts[4] = {{0, 0, 0}, {0.2, 0.05, 0}, {0.35, 0.3, 0.1}, {0.2, 0.5, 0.3}};
    Point3Dd q[4];
    for (int i = 0; i < 4; i++) q[i] = mo ? Move(*mo, pts[i]) : pts[i];
    m.AddLine(q[0], q[1], 5, 0.002);
    m.AddLine(q[1], q[2], 7, 0.002);
    m.AddLine(q[3], q[2], 6, 0.0015);
}

class RigidMotionTest : public MatrixFillTest, public ::testing::WithParamInterface<Motion> {};

TEST_P(RigidMotionTest, MatrixIsInvariant) {
    Model a, b;
    BuildBentDipole(a, nullptr);
    BuildBentDipole(b, &GetParam());
    ASSERT_EQ(a.Unknowns(), b.Unknowns());
    ASSERT_EQ(a.connects.AllConnects, 2);
    Matrix Za = filltest::Fill(a);
    Matrix Zb = filltest::Fill(b);
    EXPECT_LT(MaxDiff(Za, Zb), 1e-9 * filltest::MaxAbs(Za));
}

INSTANTIATE_TEST_SUITE_P(Motions, RigidMotionTest,
                         ::testing::Values(Motion{{3.0, -1.0, 2.5}, {0, 0, 1}, 0.0},
                                           Motion{{0, 0, 0}, {0, 0, 1}, 0.7},
                                           Motion{{-0.4, 10.0, 0.2}, {0.48, 0.6, 0.64}, 2.1}),
                         [](const ::testing::TestParamInfo<Motion>& info) {
                             const Motion& m = info.param;
                             return "Shift_" + zt::NumberName(m.shift.x) + "_" + zt::NumberName(m.shift.y) +
                                    "_" + zt::NumberName(m.shift.z) + "_Axis_" + zt::NumberName(m.axis.x) +
                                    "_" + zt::NumberName(m.axis.y) + "_" + zt::NumberName(m.axis.z) +
                                    "_Angle" + zt::NumberName(m.angle);
                         });

// Electrical size is all that counts: the geometry and the radii scaled by a
// factor and the frequency divided by it give the same matrix in ohms.
TEST_F(MatrixFillTest, MatrixIsScaleInvariant) {
    const double f = 300e6;
    for (double scale : {0.01, 3.7}) {
        filltest::SetFrequency(f);
        Model a;
        BuildBentDipole(a, nullptr);
        Matrix Za = filltest::Fill(a);

        filltest::SetFrequency(f / scale);
        Model b;
        for (Wire* w = a.wires.location; w != nullptr; w = w->Next)
            b.AddLine(w->p1 * scale, w->p2 * scale, w->Segments, w->radius * scale);
        ASSERT_EQ(b.Unknowns(), a.Unknowns());
        Matrix Zb = filltest::Fill(b);
        EXPECT_LT(MaxDiff(Za, Zb), 1e-9 * filltest::MaxAbs(Za)) << "scale " << scale;
    }
}

// A straight wire split at a node into two collinear wires joined at a
// junction: the junction unknown takes the place of the node, and every wire
// node keeps its entries up to the sign of its reference direction. Covers the
// junction halves in all four end orientations.
struct SplitCase {
    bool firstReversed;
    bool secondReversed;
};

class SplitWireTest : public MatrixFillTest, public ::testing::WithParamInterface<SplitCase> {};

TEST_P(SplitWireTest, JunctionReproducesTheSingleWire) {
    const SplitCase& sc = GetParam();
    const WORD M = 4;
    const Point3Dd A{0, 0, -0.25}, C{0.05, 0.02, 0.0}, B{0.1, 0.04, 0.25};
    Model single;
    single.AddLine(A, B, 2 * M + 1, 0.001);
    Matrix Zs = filltest::Fill(single);

    Model split;
    Linear* w1 = sc.firstReversed ? split.AddLine(C, A, M, 0.001) : split.AddLine(A, C, M, 0.001);
    Linear* w2 = sc.secondReversed ? split.AddLine(B, C, M, 0.001) : split.AddLine(C, B, M, 0.001);
    ASSERT_EQ(split.connects.AllConnects, 1);
    Matrix Zj = filltest::Fill(split);
    ASSERT_EQ(Zj.n, Zs.n);

    // Index of every split unknown in the single wire, with its direction sign.
    std::vector<std::size_t> map;
    std::vector<double> sign;
    for (WORD k = 0; k < M; k++) {
        map.push_back(sc.firstReversed ? M - 1 - k : k);
        sign.push_back(sc.firstReversed ? -1.0 : 1.0);
    }
    for (WORD k = 0; k < M; k++) {
        map.push_back(sc.secondReversed ? 2 * M - k : M + 1 + k);
        sign.push_back(sc.secondReversed ? -1.0 : 1.0);
    }
    // The junction current flows out of the connection's first wire into its
    // second: along A -> B when its first wire is the A side.
    const Connection* c = split.connects.location;
    map.push_back(M);
    sign.push_back(c->wire1 == w1 ? 1.0 : -1.0);
    ASSERT_TRUE(c->wire1 == w1 || c->wire1 == w2);

    const double scale = filltest::MaxAbs(Zs);
    for (std::size_t r = 0; r < Zj.n; r++)
        for (std::size_t col = 0; col < Zj.n; col++) {
            const dComplex expected = Zs.at(map[r], map[col]) * (sign[r] * sign[col]);
            EXPECT_LT(cabs(Zj.at(r, col) - expected), 1e-9 * scale) << "row " << r << " column " << col;
        }
}

INSTANTIATE_TEST_SUITE_P(Orientations, SplitWireTest,
                         ::testing::Values(SplitCase{false, false}, SplitCase{true, false},
                                           SplitCase{false, true}, SplitCase{true, true}),
                         [](const ::testing::TestParamInfo<SplitCase>& info) {
                             return std::string(info.param.firstReversed ? "FirstReversed" : "FirstForward") +
                                    (info.param.secondReversed ? "_SecondReversed" : "_SecondForward");
                         });

// Reversing the reference direction of the source unknown (its two halves
// exchanged together with their node ends) negates the entry exactly.
TEST_F(MatrixFillTest, ReversedSourceUnknownNegatesEntry) {
    Model m;
    Linear* w = m.AddLine({0, 0, 0}, {0, 0.1, 0.5}, 9, 0.001);
    Linear* v = m.AddLine({0.2, 0, 0}, {0.3, 0.4, 0.2}, 6, 0.001);
    for (WORD k : {WORD{0}, WORD{4}})
        for (WORD p : {WORD{0}, WORD{3}, WORD{4}, WORD{5}}) {
            Wire* src = p < 5 ? static_cast<Wire*>(w) : static_cast<Wire*>(v);
            const WORD q = p < 5 ? p : WORD{2};
            const WORD q1 = static_cast<WORD>(q + 1);
            const WORD k1 = static_cast<WORD>(k + 1);
            const dComplex forward = Zcnt_cnt(w, END, k, w, START, k1, src, END, q, src, START, q1);
            const dComplex reversed = Zcnt_cnt(w, END, k, w, START, k1, src, START, q1, src, END, q);
            EXPECT_EQ(reversed.Re, -forward.Re);
            EXPECT_EQ(reversed.Im, -forward.Im);
        }
}

// Two short pieces 0.05 wavelength apart (every point-to-centre distance
// between 0.05 and 0.051), directly and as a wire's image in the ground: the
// entry is the adaptive rule's converged value (where a two-point rule would
// leave about 1e-4), whatever the near-interaction distance. A far piece's
// Gauss rule is sized to its length and distance; over a lossy ground, whose
// reflection coefficients the sizing does not see, the image pieces within
// that distance take the graded panels instead.
TEST_F(MatrixFillTest, NearAndFarRulesAgreeAcrossTheNearDistance) {
    filltest::SetFrequency(299792458.0);  // wavelength 1 m
    struct Case {
        const char* name;
        TGround ground;
        Point3Dd a0, a1, b0, b1;  // test wire and source wire
        bool image;
    };
    const Case cases[] = {
        {"direct", NONEGND, {0, 0, 0}, {0, 0, 0.02}, {0.05, 0, 0}, {0.05, 0, 0.02}, false},
        // A horizontal wire 0.025 above a perfect ground: its image lies 0.05 below it.
        {"image", PECGND, {0, 0, 0.025}, {0.02, 0, 0.025}, {0, 0, 0.025}, {0.02, 0, 0.025}, true},
        {"lossy image", REALGND, {0, 0, 0.025}, {0.02, 0, 0.025}, {0, 0, 0.025}, {0.02, 0, 0.025}, true},
    };
    EMSetup::Config.trealground = REF_COEFF;
    EMSetup::Config.Z_R = dComplex{0.21, 0.05};
    for (const Case& c : cases) {
        EMSetup::Config.tground = c.ground;
        Model m;
        Wire* a = m.AddLine(c.a0, c.a1, 1, 1e-4);
        Wire* b = c.image ? a : m.AddLine(c.b0, c.b1, 1, 1e-4);
        ASSERT_NE(b, nullptr);
        auto entry = [&](double interactDist, bool adaptive) {
            EMSetup::Config.InteractDist = interactDist;
            EMSetup::Config.bAdaptiveQuad = adaptive;
            EMSetup::Config.QuadTol = 1e-12;
            return c.image ? Zcnt_cnti(a, END, 0, a, START, 1, b, END, 0, b, START, 1)
                           : Zcnt_cnt(a, END, 0, a, START, 1, b, END, 0, b, START, 1);
        };
        const dComplex converged = entry(0.1, true);
        const double scale = cabs(converged);
        for (double interactDist : {0.052, 0.049})
            EXPECT_LT(cabs(entry(interactDist, false) - converged), 1e-10 * scale)
                << c.name << " at " << interactDist;
    }
    EMSetup::Config.tground = NONEGND;
    EMSetup::Config.bAdaptiveQuad = false;
}

// Reduced thin-wire kernel: the source current flows on its wire's axis and
// the field is taken on the surface of the test wire. Close beside each other,
// a thin and a thick wire: the block tested on the first wire does not depend
// on the second wire's radius at all, the block tested on the second does.
TEST_F(MatrixFillTest, OnlyTheTestWireRadiusEntersAnEntry) {
    Matrix tested[2] = {Matrix(5), Matrix(5)};
    Matrix source[2] = {Matrix(5), Matrix(5)};
    const double radii[2] = {0.0005, 0.004};
    for (int r = 0; r < 2; r++) {
        Model m;
        Wire* a = m.AddLine({0, 0, 0}, {0, 0, 0.3}, 5, 0.002);
        Wire* b = m.AddLine({0.01, 0, 0.05}, {0.01, 0, 0.35}, 5, radii[r]);
        ASSERT_NE(b, nullptr);
        MMutual(a, b, tested[r].Z(), 5, 0, 0);
        MMutual(b, a, source[r].Z(), 5, 0, 0);
    }
    for (std::size_t k = 0; k < tested[0].block.size(); k++) {
        EXPECT_EQ(tested[0].block[k].Re, tested[1].block[k].Re) << "entry " << k;
        EXPECT_EQ(tested[0].block[k].Im, tested[1].block[k].Im) << "entry " << k;
    }
    EXPECT_GT(MaxDiff(source[0], source[1]), 1e-3 * filltest::MaxAbs(source[0]));
}

TEST_F(MatrixFillTest, WireWithoutUnknownsWritesNothing) {
    Model m;
    Linear* bare = m.AddLine({0, 0, 0}, {0, 0, 0.05}, 0, 0.001);
    Linear* w = m.AddLine({1, 0, 0}, {1, 0, 0.5}, 3, 0.001);
    Matrix Z(3);
    MSelf(bare, Z.Z(), 3, 0, 0);
    MMutual(bare, w, Z.Z(), 3, 0, 0);
    MMutual(w, bare, Z.Z(), 3, 0, 0);
    for (const dComplex& z : Z.block) EXPECT_TRUE(std::isnan(z.Re) && std::isnan(z.Im));
}

// The matrix alone gives the centre-fed half-wave dipole: feed 1 V at the
// centre node, solve, and take V / I there. Textbook values for a thin
// half-wave dipole are about 73 + j42 ohm; a radius of 1/1000 wavelength
// lowers the reactance a little, and resonance comes slightly below half a
// wavelength. The change as the unknowns double must at least halve.
dComplex DipoleImpedance(double lengthInWavelengths, WORD segments) {
    filltest::SetFrequency(299792458.0);  // wavelength 1 m
    Model m;
    const double h = 0.5 * lengthInWavelengths;
    m.AddLine({0, 0, -h}, {0, 0, h}, segments, 0.001);
    Matrix Z = filltest::Fill(m);
    std::vector<dComplex> U(Z.n, dComplex{0.0, 0.0});
    const std::size_t feed = segments / 2;
    U[feed] = dComplex{1.0, 0.0};
    std::vector<dComplex> buf(MCDb_solve_sizeBuf(Z.n));
    EXPECT_EQ(MCDbsolve(U.data(), Z.block.data(), U.data(), Z.n, buf.data()), 0);
    return 1.0 / U[feed];
}

TEST_F(MatrixFillTest, HalfWaveDipoleImpedanceConvergesToTextbookRange) {
    const dComplex z1 = DipoleImpedance(0.5, 23);
    const dComplex z2 = DipoleImpedance(0.5, 47);
    const dComplex z3 = DipoleImpedance(0.5, 95);
    EXPECT_GT(z3.Re, 70.0);
    EXPECT_LT(z3.Re, 90.0);
    EXPECT_GT(z3.Im, 25.0);
    EXPECT_LT(z3.Im, 50.0);
    EXPECT_LT(cabs(z3 - z2), 0.5 * cabs(z2 - z1));
    // Resonance (zero reactance) lies a few per cent below half a wavelength.
    const dComplex shortDipole = DipoleImpedance(0.46, 95);
    EXPECT_LT(shortDipole.Im, 0.0);
    EXPECT_GT(z3.Im, 0.0);
}

// The rows of a wire grid's unknowns (wire nodes and junctions, junctions
// joining ends of both kinds at angles, a helix among them) against all of
// them, from the table of observation points: taken all at once on several
// threads and in groups of a few rows one after another, every entry is the
// one the interaction routine gives alone, bit for bit.
TEST_F(MatrixFillTest, RowsFromThePointTableEqualEntryByEntryInteraction) {
    Model m;
    const double s = 0.05;
    for (int i = 0; i <= 1; i++) {
        m.AddLine({0, s * i, 0}, {s, s * i, 0}, 1, 0.001);
        m.AddLine({s * i, 0, 0}, {s * i, s, 0}, static_cast<WORD>(2 + i), 0.001);
    }
    m.AddLine({s, s, 0.08}, {s, s, 0}, 2, 0.0008);
    AddCurved(m, CurvedKind::HELIX_KIND, 5);
    ASSERT_GE(m.connects.AllConnects, 4);
    std::vector<piece::SourceUnknown> unknowns;
    for (Wire* w = m.wires.location; w != nullptr; w = w->Next)
        for (WORD k = 0; k < w->Segments; k++)
            unknowns.push_back(piece::SourceUnknown{w, END, k, w, START, static_cast<WORD>(k + 1)});
    for (Connection* c = m.connects.location; c != nullptr; c = c->Next)
        unknowns.push_back(piece::SourceUnknown{
            c->wire1, c->WirePoint1, c->WirePoint1 == START ? WORD{0} : c->wire1->Segments, c->wire2,
            c->WirePoint2, c->WirePoint2 == START ? WORD{0} : c->wire2->Segments});
    std::vector<piece::TestUnknown> tests;
    for (const piece::SourceUnknown& u : unknowns)
        tests.push_back(piece::TestUnknown{u.w1, u.e1, u.n1, u.w2, u.e2, u.n2});
    const piece::SourceSet set = piece::SourcesOf(unknowns);
    const std::size_t n = unknowns.size();
    Matrix all(n), grouped(n);
    piece::RowsAgainstSources(tests.data(), n, set, all.Z(), 3);
    for (std::size_t r0 = 0; r0 < n; r0 += 3)
        piece::RowsAgainstSources(tests.data() + r0, std::min<std::size_t>(3, n - r0), set, grouped.Z() + r0,
                                  1);
    for (std::size_t r = 0; r < n; r++)
        for (std::size_t c = 0; c < n; c++) {
            const piece::TestUnknown& t = tests[r];
            const piece::SourceUnknown& u = unknowns[c];
            const dComplex z =
                Zcnt_cnt(t.w1, t.e1, t.m1, t.w2, t.e2, t.m2, u.w1, u.e1, u.n1, u.w2, u.e2, u.n2);
            ASSERT_EQ(all.at(r, c).Re, z.Re) << "row " << r << " column " << c;
            ASSERT_EQ(all.at(r, c).Im, z.Im) << "row " << r << " column " << c;
            ASSERT_EQ(grouped.at(r, c).Re, z.Re) << "row " << r << " column " << c;
            ASSERT_EQ(grouped.at(r, c).Im, z.Im) << "row " << r << " column " << c;
        }
}

}  // namespace
