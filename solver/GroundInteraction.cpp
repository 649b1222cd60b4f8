// Ground-plane parts of the impedance matrix: the image of a two-half source
// unknown, and the complete entries in which a ground-junction unknown (one
// half on the grounded wire end, its image standing for the second half) takes
// part.
#include "solver/Calculation.h"
#include "solver/PieceIntegral.h"

using piece::ImageKernel;
using piece::ReflectionCoefficientGround;

// Image part only of the entry between two two-half unknowns. Each test half (m1 on WIREm1, m2 on
// WIREm2) is observed at its centre and at its node, and each of these four points sees the images
// of both source halves. The eight integrals are summed and scaled by the rule's ConstantZ; no
// direct term is formed here.
dComplex Zcnt_cnti(Wire* WIREm1, const TConnection& TWIREm1, const WORD& m1, Wire* WIREm2,
                   const TConnection& TWIREm2, const WORD& m2, Wire* WIREn1, const TConnection& TWIREn1,
                   const WORD& n1, Wire* WIREn2, const TConnection& TWIREn2, const WORD& n2) {
    using namespace piece;
    // The rule and the image kernel are read once and used by all eight integrals, so every term
    // of the entry shares one quadrature and one ground model.
    const Rule rule = CurrentRule();
    const ComplexIntegrand Func = ImageKernel();
    // Both source halves are built once and reused for every observation point below.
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

    // Grouping the sum by observation point keeps each pair of source halves together before they
    // are accumulated.
    dComplex Zc = Im1n1 + Im1n2;
    Zc += (Im2n1 + Im2n2);
    Zc += (Im10n1 + Im10n2);
    Zc += (Im20n1 + Im20n2);
    return Zc * rule.ConstantZ;
}

// Entry between two ground-junction unknowns. Each has one real half: the test half on WIREm1, at
// its centre and node, sees source half h1 directly and through its image. The four integrals are
// summed and then doubled, because the test unknown's own image half is not evaluated.
dComplex Zgnd_gnd(Wire* WIREm1, const TConnection& TWIREm1, const WORD& m1, Wire* WIREn1,
                  const TConnection& TWIREn1, const WORD& n1) {
    using namespace piece;
    const Rule rule = CurrentRule();
    const SourceHalf h1 = FirstHalf(WIREn1, TWIREn1, n1);

    Observation centre = Observe(Point::CENTRE_FIRST, WIREm1, TWIREm1, m1);
    // The direct terms are collected in D first, and the image terms are added to D later.
    const dComplex Im1n1 = Direct(rule, centre, h1);
    Observation node = Observe(Point::NODE_FIRST, WIREm1, TWIREm1, m1);
    const dComplex Im10n1 = Direct(rule, node, h1);
    dComplex D = Im1n1 + Im10n1;

    // Two ground halves on one wire see each other's image through the
    // perfect plane even over a lossy ground.
    const ComplexIntegrand Func = (ReflectionCoefficientGround() && WIREm1 != WIREn1)
                                      ? Integrand::FuncRealGNDMutual
                                      : Integrand::FuncGNDMutual;
    // The same two observation points are formed again for the image integrals, which use the
    // kernel chosen above.
    centre = Observe(Point::CENTRE_FIRST, WIREm1, TWIREm1, m1);
    const dComplex Jm1n1 = Image(rule, centre, h1, Func);
    node = Observe(Point::NODE_FIRST, WIREm1, TWIREm1, m1);
    const dComplex Jm10n1 = Image(rule, node, h1, Func);
    D = D + (Jm1n1 + Jm10n1);
    // The image half of the test unknown is not evaluated: by symmetry it
    // doubles the sum.
    return (D * 2.0) * rule.ConstantZ;
}

// Entry of a ground-junction test unknown against a two-half source. The single test half, at its
// centre and node, sees both source halves directly and through ImageKernel, giving eight
// integrals. Their sum is doubled for the test unknown's image half, as in Zgnd_gnd.
dComplex Zgnd_cnt(Wire* WIREm1, const TConnection& TWIREm1, const WORD& m1, Wire* WIREn1,
                  const TConnection& TWIREn1, const WORD& n1, Wire* WIREn2, const TConnection& TWIREn2,
                  const WORD& n2) {
    using namespace piece;
    const Rule rule = CurrentRule();
    const SourceHalf h1 = FirstHalf(WIREn1, TWIREn1, n1);
    const SourceHalf h2 = SecondHalf(WIREn2, TWIREn2, n2);

    Observation o = Observe(Point::CENTRE_FIRST, WIREm1, TWIREm1, m1);
    const dComplex Im1n1 = Direct(rule, o, h1);
    const dComplex Im1n2 = Direct(rule, o, h2);
    o = Observe(Point::NODE_FIRST, WIREm1, TWIREm1, m1);
    const dComplex Im10n1 = Direct(rule, o, h1);
    const dComplex Im10n2 = Direct(rule, o, h2);
    // The direct sum is complete here; the image integrals are added to it afterwards.
    dComplex D = (Im1n1 + Im1n2) + (Im10n1 + Im10n2);

    const ComplexIntegrand Func = ImageKernel();
    o = Observe(Point::CENTRE_FIRST, WIREm1, TWIREm1, m1);
    const dComplex Jm1n1 = Image(rule, o, h1, Func);
    const dComplex Jm1n2 = Image(rule, o, h2, Func);
    o = Observe(Point::NODE_FIRST, WIREm1, TWIREm1, m1);
    const dComplex Jm10n1 = Image(rule, o, h1, Func);
    const dComplex Jm10n2 = Image(rule, o, h2, Func);
    D = (D + (Jm1n1 + Jm1n2)) + (Jm10n1 + Jm10n2);
    return (D * 2.0) * rule.ConstantZ;
}

// Entry of a two-half test unknown against a ground-junction source. Both test halves, each at its
// centre and node, see source half h1 directly and through its image. The result is not doubled,
// because both test halves are evaluated explicitly and the source's second half is its image,
// already carried by the image integrals.
dComplex Zcnt_gnd(Wire* WIREm1, const TConnection& TWIREm1, const WORD& m1, Wire* WIREm2,
                  const TConnection& TWIREm2, const WORD& m2, Wire* WIREn1, const TConnection& TWIREn1,
                  const WORD& n1) {
    using namespace piece;
    const Rule rule = CurrentRule();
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

    // The image kernel is the general one (ImageKernel), not the same-wire choice that Zgnd_gnd
    // makes.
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
    return D * rule.ConstantZ;
}
