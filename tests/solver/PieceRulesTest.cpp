// Piece integrals by the converged rules (closed form near a straight piece,
// graded panels near a curved one or a lossy image, the Gauss rule sized to a
// far piece) against the adaptive rule taken to 1e-12.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "FillModels.h"
#include "model/CurvedWires.h"
#include "solver/PieceIntegral.h"
#include "support/TestSupport.h"

namespace {

using filltest::Model;

enum class Seen { DIRECT, IMAGE, LOSSY_IMAGE };

struct PieceCase {
    const char* name;
    double frequency;  // Hz
    // Builds the model: the test wire first, the source wire second (or the
    // same wire when the model has one).
    std::function<void(Model&)> build;
    piece::Point point;
    WORD testPiece;
    WORD sourcePiece;
    bool sourceEnd;  // the half whose node is the piece's end, else its start
    Seen seen;
    // Relative agreement: the near rules aim at the rounding level, the far
    // Gauss rule at 1e-9 of the integral.
    double tolerance = 1e-10;
};

std::ostream& operator<<(std::ostream& os, const PieceCase& c) { return os << c.name; }

void Line(Model& m, Point3Dd a, Point3Dd b, WORD segments, double radius) {
    ASSERT_NE(m.AddLine(a, b, segments, radius), nullptr);
}

void Arc(Model& m, WORD segments) {
    auto* a = new ArcCurve();
    a->Put(segments, CIRCULAR, 0.001, 0.001, 0.0, 1.0, 1.0, 0.0);
    ASSERT_TRUE(a->Put_0(0.3, 0.0, 0.1, 0.0, 0.3, 0.1, -0.3, 0.0, 0.1, true));
    ASSERT_TRUE(m.wires.AddWire(a));
}

void HelixWire(Model& m, WORD segments) {
    auto* h = new Helix();
    h->Put(segments, CIRCULAR, 0.001, 0.001, 0.0, 1.0, 1.0, 0.0);
    ASSERT_TRUE(h->Put_0(0.0, 0.0, 0.2, 0.08, 0.12, 2.5, 0.3, 0.2, 0.0, true));
    ASSERT_TRUE(m.wires.AddWire(h));
}

class PieceRules : public ::testing::TestWithParam<PieceCase> {
protected:
    void SetUp() override { filltest::ResetConfig(); }

    // The integral of the case's source half at its observation point, by
    // the converged rules or by the adaptive rule at 1e-12.
    static dComplex Integral(const PieceCase& c, Model& m, bool adaptive) {
        Configuration& config = EMSetup::Config;
        config.bAdaptiveQuad = adaptive;
        config.QuadTol = 1e-12;
        const piece::Rule rule = piece::CurrentRule();
        Wire* test = m.wires.location;
        Wire* source = test->Next != nullptr ? test->Next : test;
        const piece::Observation o = piece::Observe(c.point, test, END, c.testPiece);
        const piece::SourceHalf h = c.sourceEnd ? piece::FirstHalf(source, END, c.sourcePiece)
                                                : piece::SecondHalf(source, START, c.sourcePiece);
        dComplex I;
        ComplexIntegrand func;
        switch (c.seen) {
            case Seen::IMAGE:
                func = Integrand::FuncGNDMutual;
                I = piece::Image(rule, o, h, func);
                break;
            case Seen::LOSSY_IMAGE:
                func = Integrand::FuncRealGNDMutual;
                I = piece::Image(rule, o, h, func);
                break;
            case Seen::DIRECT:
            default:
                func = source == test && c.testPiece == c.sourcePiece ? Integrand::FuncMutualSing
                                                                      : Integrand::FuncMutual;
                I = piece::Direct(rule, o, h);
                break;
        }
        if (!adaptive) return I;
        // The adaptive rule over the whole piece stops bisecting about a
        // thousandth of the piece from its ends: on a piece of wavelengths
        // that is coarse against the wire's radius. The integrand is still
        // loaded: its integral over the whole piece is replaced by the sum
        // of the rule over sub-pieces graded towards the piece's ends and
        // middle, where the observation points lie.
        const double s0 = source->Smin + c.sourcePiece * source->Ds;
        const double s1 = s0 + source->Ds;
        std::vector<double> cuts;
        for (int k = 0; k <= 64; k++) cuts.push_back(s0 + (s1 - s0) * k / 64.0);
        for (int k = 7; k <= 40; k++) {
            const double d = (s1 - s0) * std::ldexp(1.0, -k);
            for (double x : {s0 + d, s1 - d, 0.5 * (s0 + s1) - d, 0.5 * (s0 + s1) + d}) cuts.push_back(x);
        }
        std::sort(cuts.begin(), cuts.end());
        dComplex graded{0.0, 0.0};
        for (std::size_t k = 0; k + 1 < cuts.size(); k++)
            if (cuts[k + 1] > cuts[k]) graded += EMQuad(func, cuts[k], cuts[k + 1], 1e-13);
        const dComplex correction = graded - EMQuad(func, s0, s1, config.QuadTol);
        return h.sign < 0.0 ? I - correction : I + correction;
    }
};

TEST_P(PieceRules, AgreeWithTheAdaptiveRuleToItsTolerance) {
    const PieceCase& c = GetParam();
    Model m;
    c.build(m);
    ASSERT_FALSE(HasFatalFailure());
    filltest::SetFrequency(c.frequency);
    Configuration& config = EMSetup::Config;
    if (c.seen != Seen::DIRECT) {
        config.tground = c.seen == Seen::IMAGE ? PECGND : REALGND;
        config.trealground = REF_COEFF;
        config.Z_R = dComplex{0.21, 0.05};  // about the surface impedance of average ground at HF
    }
    dComplex converged, reference;
    {
        // A rule that never ends fails here rather than holding the suite.
        const zt::Deadline limit(60.0, c.name);
        converged = Integral(c, m, false);
        reference = Integral(c, m, true);
    }
    const double error = cabs(converged - reference) / cabs(reference);
    EXPECT_LT(error, c.tolerance) << "converged " << converged.Re << " " << converged.Im << ", reference "
                                  << reference.Re << " " << reference.Im;
}

using piece::Point;

// A wire of radius 1 mm along x, 0.5 m long in 21 pieces, at 300 MHz.
void Dipole(Model& m) { Line(m, {-0.25, 0, 0}, {0.25, 0, 0}, 20, 0.001); }

// A wire of radius 1 mm along x, 0.1 m above the ground, 6 m long in three
// pieces of 2 m (two wavelengths at 300 MHz).
void LongPieces(Model& m) { Line(m, {-3, 0, 0.1}, {3, 0, 0.1}, 2, 0.001); }

const PieceCase kCases[] = {
    {"SamePieceCentre", 3e8, Dipole, Point::CENTRE_FIRST, 10, 10, true, Seen::DIRECT},
    {"SamePieceNode", 3e8, Dipole, Point::NODE_FIRST, 10, 10, false, Seen::DIRECT},
    {"AdjacentPiece", 3e8, Dipole, Point::NODE_FIRST, 10, 11, true, Seen::DIRECT},
    {"NextButOnePiece", 3e8, Dipole, Point::CENTRE_FIRST, 10, 12, false, Seen::DIRECT},
    // A crossing wire 3 mm below a piece, between the adaptive rule's samples.
    {"PeakBetweenSamples", 3e8,
     [](Model& m) {
         Line(m, {0.0131, -0.2, -0.003}, {0.0131, 0.2, -0.003}, 20, 0.001);
         Line(m, {-0.25, 0, 0}, {0.25, 0, 0}, 20, 0.001);
     },
     Point::CENTRE_FIRST, 10, 10, true, Seen::DIRECT},
    // A 2 m wire in two pieces at 30 MHz (a tenth of a wavelength is 1 m)
    // seen from a short wire beside its end: its far piece 1.5 m away and
    // its near piece.
    {"LongFarPieceBesideShort", 3e7,
     [](Model& m) {
         Line(m, {0.01, 0.05, 0}, {0.093, 0.05, 0}, 1, 0.01);
         Line(m, {-2, 0, 0}, {0, 0, 0}, 1, 0.01);
     },
     Point::CENTRE_FIRST, 0, 0, true, Seen::DIRECT, 1e-8},
    {"LongNearPieceBesideShort", 3e7,
     [](Model& m) {
         Line(m, {0.01, 0.05, 0}, {0.093, 0.05, 0}, 1, 0.01);
         Line(m, {-2, 0, 0}, {0, 0, 0}, 1, 0.01);
     },
     Point::CENTRE_FIRST, 0, 1, false, Seen::DIRECT},
    {"LongPieceFromItsSide", 3e7,
     [](Model& m) {
         Line(m, {-1, 1.2, 0}, {-1, 1.283, 0}, 1, 0.01);
         Line(m, {-2, 0, 0}, {0, 0, 0}, 1, 0.01);
     },
     Point::CENTRE_FIRST, 0, 0, true, Seen::DIRECT, 1e-8},
    {"FarPieceSizedRule", 3e8,
     [](Model& m) {
         Line(m, {0, 0.15, 0}, {0, 0.4, 0}, 10, 0.001);
         Line(m, {-0.25, 0, 0}, {0.25, 0, 0}, 20, 0.001);
     },
     Point::CENTRE_FIRST, 0, 10, false, Seen::DIRECT, 1e-8},
    {"ArcSamePiece", 3e8, [](Model& m) { Arc(m, 12); }, Point::CENTRE_FIRST, 6, 6, true, Seen::DIRECT},
    {"ArcAdjacentPiece", 3e8, [](Model& m) { Arc(m, 12); }, Point::NODE_FIRST, 6, 7, true, Seen::DIRECT},
    {"HelixNeighbourTurn", 3e8, [](Model& m) { HelixWire(m, 60); }, Point::CENTRE_FIRST, 10, 30, true,
     Seen::DIRECT},
    {"HelixSamePiece", 3e8, [](Model& m) { HelixWire(m, 60); }, Point::NODE_FIRST, 20, 20, false,
     Seen::DIRECT},
    // A horizontal wire 5 mm over the ground: its image 1 cm below.
    {"PerfectImageClose", 3e8,
     [](Model& m) {
         Line(m, {-0.25, 0, 0.005}, {0.25, 0, 0.005}, 20, 0.001);
     },
     Point::CENTRE_FIRST, 10, 10, true, Seen::IMAGE},
    {"LossyImageClose", 3e8,
     [](Model& m) {
         Line(m, {-0.25, 0, 0.005}, {0.25, 0, 0.005}, 20, 0.001);
     },
     Point::CENTRE_FIRST, 10, 11, true, Seen::LOSSY_IMAGE},
    // Pieces of two wavelengths, which reach farther from the point than
    // the closed form's series serves: seen from their own end and centre,
    // from the next piece's far end, from a wire crossing them, and as an
    // image 0.2 m below the wire.
    {"TwoWavelengthPieceFromItsEnd", 3e8, LongPieces, Point::NODE_FIRST, 1, 1, false, Seen::DIRECT},
    {"TwoWavelengthPieceFromItsCentre", 3e8, LongPieces, Point::CENTRE_FIRST, 1, 1, true, Seen::DIRECT},
    {"TwoWavelengthPieceFromTheNextNode", 3e8, LongPieces, Point::NODE_FIRST, 1, 2, true, Seen::DIRECT},
    {"TwoWavelengthPieceTwoPiecesOn", 3e8, LongPieces, Point::CENTRE_FIRST, 0, 2, false, Seen::DIRECT},
    {"TwoWavelengthPieceFromACrossingWire", 3e8,
     [](Model& m) {
         Line(m, {0.7, -0.3, 0.1}, {0.7, 0.3, 0.1}, 5, 0.001);
         LongPieces(m);
     },
     Point::CENTRE_FIRST, 2, 1, true, Seen::DIRECT},
    {"TwoWavelengthPieceImage", 3e8, LongPieces, Point::NODE_FIRST, 1, 1, false, Seen::IMAGE},
    {"TwoWavelengthPieceLossyImage", 3e8, LongPieces, Point::CENTRE_FIRST, 1, 2, true, Seen::LOSSY_IMAGE},
    // Arc pieces of about 2.4 wavelengths.
    {"ArcLongPieces", 3e9, [](Model& m) { Arc(m, 3); }, Point::NODE_FIRST, 1, 2, true, Seen::DIRECT},
    {"LossyImageSlanted", 3e8,
     [](Model& m) {
         Line(m, {0, 0, 0.02}, {0, 0, 0.5}, 20, 0.001);
         Line(m, {0, 0.01, 0.01}, {0.3, 0.01, 0.2}, 12, 0.001);
     },
     Point::NODE_FIRST, 2, 0, true, Seen::LOSSY_IMAGE, 1e-8},
};

INSTANTIATE_TEST_SUITE_P(Pieces, PieceRules, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<PieceCase>& info) { return info.param.name; });

}  // namespace

namespace {

// Whole matrices, as the run fills them, by the converged rules against the
// adaptive reference: every entry within 1e-10 of the largest.
struct MatrixCase {
    const char* name;
    double frequency;
    TGround ground;
    std::function<void(Model&)> build;
};

std::ostream& operator<<(std::ostream& os, const MatrixCase& c) { return os << c.name; }

class PieceRulesMatrix : public ::testing::TestWithParam<MatrixCase> {
protected:
    void SetUp() override { filltest::ResetConfig(); }

    static filltest::Matrix FillAll(Model& m, bool adaptive) {
        EMSetup::Config.bAdaptiveQuad = adaptive;
        EMSetup::Config.QuadTol = 1e-12;
        filltest::Matrix M(m.Unknowns());
        FillImpedanceMatrix(&m.wires, &m.connects, &m.grounds, M.Z(), static_cast<WORD>(M.n),
                            [](int, bool) {});
        return M;
    }
};

TEST_P(PieceRulesMatrix, EntriesAgreeWithTheAdaptiveReference) {
    const MatrixCase& c = GetParam();
    Model m;
    c.build(m);
    ASSERT_FALSE(HasFatalFailure());
    filltest::SetFrequency(c.frequency);
    Configuration& config = EMSetup::Config;
    config.tground = c.ground;
    config.trealground = REF_COEFF;
    if (c.ground == REALGND) config.Z_R = dComplex{0.21, 0.05};
    filltest::Matrix converged = FillAll(m, false);
    filltest::Matrix reference = FillAll(m, true);
    const double scale = filltest::MaxAbs(reference);
    double worst = 0.0;
    for (std::size_t k = 0; k < converged.block.size(); k++)
        worst = std::fmax(worst, cabs(converged.block[k] - reference.block[k]) / scale);
    EXPECT_LT(worst, 1e-10);
}

const MatrixCase kMatrixCases[] = {
    {"Dipole", 4e8, NONEGND,
     [](Model& m) {
         Line(m, {0, 0, -0.25}, {0, 0, 0.25}, 20, 0.001);
     }},
    {"BentWireOverPerfectGround", 6e7, PECGND,
     [](Model& m) {
         Line(m, {0, 0, 0.1}, {0, 0, 1.0}, 7, 0.003);
         Line(m, {0, 0, 1.0}, {1.6, 0, 1.0}, 13, 0.003);
     }},
    {"GridOfOnePieceWires", 2.5e8, NONEGND,
     [](Model& m) {
         for (int i = 0; i < 3; i++)
             for (int j = 0; j < 3; j++) {
                 const double x = -0.15 + 0.1 * j, y = -0.15 + 0.1 * i;
                 Line(m, {x, y, 0}, {x + 0.1, y, 0}, 1, 0.002);
                 Line(m, {y, x, 0}, {y, x + 0.1, 0}, 1, 0.002);
             }
         Line(m, {0.05, 0.05, 0}, {0.05, 0.05, 0.25}, 5, 0.002);
     }},
    {"ArcWithFeedWire", 3e8, NONEGND,
     [](Model& m) {
         Arc(m, 12);
         Line(m, {-0.3, 0.0, 0.1}, {0.3, 0.0, 0.1}, 9, 0.001);
     }},
    {"HelixOverLossyGround", 2e8, REALGND, [](Model& m) { HelixWire(m, 30); }},
    {"DipoleOverLossyGround", 2.8e7, REALGND,
     [](Model& m) {
         Line(m, {-2.5, 0, 1.4}, {2.5, 0, 1.4}, 14, 0.005);
     }},
};

INSTANTIATE_TEST_SUITE_P(Models, PieceRulesMatrix, ::testing::ValuesIn(kMatrixCases),
                         [](const ::testing::TestParamInfo<MatrixCase>& info) { return info.param.name; });

}  // namespace
