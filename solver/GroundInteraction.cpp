// Ground-plane parts of the impedance matrix: the image of a two-half source
// unknown, and the complete entries in which a ground-junction unknown (one
// half on the grounded wire end, its image standing for the second half) takes
// part.
#include "solver/Calculation.h"
#include "solver/PieceIntegral.h"

namespace {

// The lossy-ground image weighted by reflection coefficients applies only to
// the reflection-coefficient method; every other ground takes the perfect
// image here and adds its losses on the diagonal separately.
bool ReflectionCoefficientGround() {
    const Configuration& config = EMSetup::Config;
    return config.tground == REALGND && config.trealground == REF_COEFF;
}

ComplexIntegrand ImageKernel() {
    return ReflectionCoefficientGround() ? Integrand::FuncRealGNDMutual : Integrand::FuncGNDMutual;
}

}  // namespace

dComplex Zcnt_cnti(Wire* WIREm1, const TConnection& TWIREm1, const WORD& m1, Wire* WIREm2,
                   const TConnection& TWIREm2, const WORD& m2, Wire* WIREn1, const TConnection& TWIREn1,
                   const WORD& n1, Wire* WIREn2, const TConnection& TWIREn2, const WORD& n2) {
    using namespace piece;
    const Rule rule = CurrentRule();
    const Integrand integrand;
    const ComplexIntegrand Func = ImageKernel();
    const SourceHalf h1 = FirstHalf(WIREn1, TWIREn1, n1);
    const SourceHalf h2 = SecondHalf(WIREn2, TWIREn2, n2);

    Observation o = Observe(Point::CENTRE_FIRST, WIREm1, TWIREm1, m1);
    const dComplex Im1n1 = Image(rule, o, h1, Func);
    const dComplex Im1n2 = Image(rule, o, h2, Func);
    o = Observe(Point::CENTRE_SECOND, WIREm2, TWIREm2, m2);
    const dComplex Im2n1 = Image(rule, o, h1, Func);
    const dComplex Im2n2 = Image(rule, o, h2, Func);
    o = Observe(Point::NODE_FIRST, WIREm1, TWIREm1, m1);
    const dComplex Im10n1 = Image(rule, o, h1, Func);
    const dComplex Im10n2 = Image(rule, o, h2, Func);
    o = Observe(Point::NODE_SECOND, WIREm2, TWIREm2, m2);
    const dComplex Im20n1 = Image(rule, o, h1, Func);
    const dComplex Im20n2 = Image(rule, o, h2, Func);

    dComplex Zc = Im1n1 + Im1n2;
    Zc += (Im2n1 + Im2n2);
    Zc += (Im10n1 + Im10n2);
    Zc += (Im20n1 + Im20n2);
    return Zc * integrand.ConstantZ;
}

dComplex Zgnd_gnd(Wire* WIREm1, const TConnection& TWIREm1, const WORD& m1, Wire* WIREn1,
                  const TConnection& TWIREn1, const WORD& n1) {
    using namespace piece;
    const Rule rule = CurrentRule();
    const Integrand integrand;
    const SourceHalf h1 = FirstHalf(WIREn1, TWIREn1, n1);

    Observation centre = Observe(Point::CENTRE_FIRST, WIREm1, TWIREm1, m1);
    const dComplex Im1n1 = Direct(rule, centre, h1);
    Observation node = Observe(Point::NODE_FIRST, WIREm1, TWIREm1, m1);
    const dComplex Im10n1 = Direct(rule, node, h1);
    dComplex D = Im1n1 + Im10n1;

    // Two ground halves on one wire see each other's image through the
    // perfect plane even over a lossy ground.
    const ComplexIntegrand Func = (ReflectionCoefficientGround() && WIREm1 != WIREn1)
                                      ? Integrand::FuncRealGNDMutual
                                      : Integrand::FuncGNDMutual;
    centre = Observe(Point::CENTRE_FIRST, WIREm1, TWIREm1, m1);
    const dComplex Jm1n1 = Image(rule, centre, h1, Func);
    node = Observe(Point::NODE_FIRST, WIREm1, TWIREm1, m1);
    const dComplex Jm10n1 = Image(rule, node, h1, Func);
    D = D + (Jm1n1 + Jm10n1);
    // The image half of the test unknown is not evaluated: by symmetry it
    // doubles the sum.
    return (D * 2.0) * integrand.ConstantZ;
}

dComplex Zgnd_cnt(Wire* WIREm1, const TConnection& TWIREm1, const WORD& m1, Wire* WIREn1,
                  const TConnection& TWIREn1, const WORD& n1, Wire* WIREn2, const TConnection& TWIREn2,
                  const WORD& n2) {
    using namespace piece;
    const Rule rule = CurrentRule();
    const Integrand integrand;
    const SourceHalf h1 = FirstHalf(WIREn1, TWIREn1, n1);
    const SourceHalf h2 = SecondHalf(WIREn2, TWIREn2, n2);

    Observation o = Observe(Point::CENTRE_FIRST, WIREm1, TWIREm1, m1);
    const dComplex Im1n1 = Direct(rule, o, h1);
    const dComplex Im1n2 = Direct(rule, o, h2);
    o = Observe(Point::NODE_FIRST, WIREm1, TWIREm1, m1);
    const dComplex Im10n1 = Direct(rule, o, h1);
    const dComplex Im10n2 = Direct(rule, o, h2);
    dComplex D = (Im1n1 + Im1n2) + (Im10n1 + Im10n2);

    const ComplexIntegrand Func = ImageKernel();
    o = Observe(Point::CENTRE_FIRST, WIREm1, TWIREm1, m1);
    const dComplex Jm1n1 = Image(rule, o, h1, Func);
    const dComplex Jm1n2 = Image(rule, o, h2, Func);
    o = Observe(Point::NODE_FIRST, WIREm1, TWIREm1, m1);
    const dComplex Jm10n1 = Image(rule, o, h1, Func);
    const dComplex Jm10n2 = Image(rule, o, h2, Func);
    D = (D + (Jm1n1 + Jm1n2)) + (Jm10n1 + Jm10n2);
    return (D * 2.0) * integrand.ConstantZ;
}

dComplex Zcnt_gnd(Wire* WIREm1, const TConnection& TWIREm1, const WORD& m1, Wire* WIREm2,
                  const TConnection& TWIREm2, const WORD& m2, Wire* WIREn1, const TConnection& TWIREn1,
                  const WORD& n1) {
    using namespace piece;
    const Rule rule = CurrentRule();
    const Integrand integrand;
    const SourceHalf h1 = FirstHalf(WIREn1, TWIREn1, n1);

    Observation o = Observe(Point::CENTRE_FIRST, WIREm1, TWIREm1, m1);
    const dComplex Im1n1 = Direct(rule, o, h1);
    o = Observe(Point::CENTRE_SECOND, WIREm2, TWIREm2, m2);
    const dComplex Im2n1 = Direct(rule, o, h1);
    o = Observe(Point::NODE_FIRST, WIREm1, TWIREm1, m1);
    const dComplex Im10n1 = Direct(rule, o, h1);
    o = Observe(Point::NODE_SECOND, WIREm2, TWIREm2, m2);
    const dComplex Im20n1 = Direct(rule, o, h1);
    dComplex D = (Im1n1 + Im2n1) + (Im10n1 + Im20n1);

    const ComplexIntegrand Func = ImageKernel();
    o = Observe(Point::CENTRE_FIRST, WIREm1, TWIREm1, m1);
    const dComplex Jm1n1 = Image(rule, o, h1, Func);
    o = Observe(Point::CENTRE_SECOND, WIREm2, TWIREm2, m2);
    const dComplex Jm2n1 = Image(rule, o, h1, Func);
    o = Observe(Point::NODE_FIRST, WIREm1, TWIREm1, m1);
    const dComplex Jm10n1 = Image(rule, o, h1, Func);
    o = Observe(Point::NODE_SECOND, WIREm2, TWIREm2, m2);
    const dComplex Jm20n1 = Image(rule, o, h1, Func);
    D = (D + (Jm1n1 + Jm2n1)) + (Jm10n1 + Jm20n1);
    return D * integrand.ConstantZ;
}

void piece::NodeRowImage(Wire* wm, WORD k, Wire* wn, dComplex* row, dComplex* scratch) {
    const Rule rule = CurrentRule();
    const Integrand integrand;
    const ComplexIntegrand Func = ImageKernel();
    const SharedKernel shared = SharingOf(Func);
    const WORD N = wn->Segments;
    const WORD k1 = static_cast<WORD>(k + 1);
    // As for the direct entries: the centres of the two test pieces and the
    // node; with no same-piece rule for images the node point of the second
    // test half gives the values of the first, on any wire.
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
        E[t][0] = Image(rule, o, FirstHalf(wn, END, 0), Func);
        for (WORD q = 1; q < N; q++) ImagePair(rule, o, wn, q, shared, E[t][q], S[t][q]);
        S[t][N] = Image(rule, o, SecondHalf(wn, START, N), Func);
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
        row[p] += Zc * integrand.ConstantZ;
    }
}
