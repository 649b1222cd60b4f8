// Power balance of an antenna fed through a lossy transmission line: the
// power the source delivers is the power radiated (from the far-field
// pattern) plus the power the line dissipates (from its port voltages and
// currents).
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "fields/FarField.h"
#include "model/TransLine.h"
#include "model/Wire.h"
#include "model/WireList.h"
#include "platform/FileIO.h"
#include "records/Configuration.h"
#include "records/RecordFiles.h"
#include "solver/LineAdmittance.h"
#include "solver/Ports.h"
#include "solver/RunCurrents.h"
#include "support/TestSupport.h"
#include "tests/fields/FieldModels.h"

namespace {

constexpr WORD kNodes = 21;
constexpr WORD kCentre = 10;

struct Budget {
    bool currents = false, farField = false;
    std::vector<dComplex> record;
    double Pav = 0.0, Win = 0.0, Wloss = 0.0;
};

// Two parallel dipoles with a line port at each centre, the first fed with
// 1 V; p1 and p2 are the port nodes, where a line is to be connected.
void AddPortedDipoles(ft::Model& m, Point3Dd& p1, Point3Dd& p2) {
    Wire* a = m.AddLine({0, 0, -0.24}, {0, 0, 0.24}, kNodes, 1e-3);
    Wire* b = m.AddLine({0.35, 0, -0.2}, {0.35, 0, 0.2}, kNodes, 1e-3);
    auto* s = new Source{};
    s->tload = INDUCTIVE;
    s->tsource = VOLTAGE;
    s->Amplitude = 1.0;
    a->PutSource(s, kCentre);
    for (Wire* w : {a, b}) {
        auto* port = new Load{};
        port->tload = PORT;
        w->PutLoad(port, kCentre);
    }
    PortNodePoint(a, kCentre, p1);
    PortNodePoint(b, kCentre, p2);
}

// Solves the model at one frequency and runs the far field on its currents.
Budget SolveAndRadiate(ft::Model& m) {
    zt::TempDir dir;
    const std::string cur = (dir / "current.tmp").string();
    int iCur = FileCreate(cur);
    int iNgf = -1;
    testing::internal::CaptureStdout();
    UpdateTLPorts(&m.wires, &m.lines);
    RunCurrents(iCur, iNgf, &m.wires, &m.connects, &m.grounds, &m.lines);
    Budget b;
    b.currents = EMSetup::Config.IVComputed;
    iCur = FileOpen(cur, fmOpenRead);
    b.record.resize(m.Unknowns());
    ReadCvector(iCur, 0, b.record.data(), b.record.size());
    int iPhi = FileCreate((dir / "Ephi.tmp").string());
    int iThe = FileCreate((dir / "Etheta.tmp").string());
    int iPwr = FileCreate((dir / "Poynting.tmp").string());
    RunFarField(iCur, iPhi, iThe, iPwr, &m.wires, &m.connects, &m.grounds, &m.lines);
    testing::internal::GetCapturedStdout();
    b.farField = EMSetup::Config.FarFieldComputed;
    iPwr = FileOpen((dir / "Poynting.tmp").string(), fmOpenRead);
    double Pmax, PhiMax, ThetaMax;
    ReadPoynting(iPwr, 0, Pmax, b.Pav, PhiMax, ThetaMax, b.Win, b.Wloss);
    FileClose(iPwr);
    return b;
}

TEST(LinePower, InputIsRadiatedPlusLineLoss) {
    ft::ConfigGuard guard;
    const double f = ft::C0;  // wavelength 1 m
    ReplaceFreqList(1)[0] = f;
    EMSetup::Config.BetaMax = 2.0 * ft::PI;

    struct Case {
        WORD type;
        double K0, K1, K2, K3;
    };
    // Two-frequency model (30 dB/100 m at 300 MHz) and three-coefficient model.
    for (const Case c : {Case{0, 30.0, 3e8, 40.0, 1e9}, Case{2, 0.1, 1e-5, 2e-10, 0.0}}) {
        ft::Model m;
        Point3Dd p1{}, p2{};
        AddPortedDipoles(m, p1, p2);
        auto* line = new TransLine();
        line->Put(p1, p2, true, true, c.type, 75.0, 0.8, 3.7, c.K0, c.K1, c.K2, c.K3, Complex(0, 0),
                  Complex(0, 0));
        m.lines.AddTransLine(line);

        const Budget r = SolveAndRadiate(m);
        ASSERT_TRUE(r.currents);
        ASSERT_TRUE(r.farField);
        ASSERT_EQ(m.lines.SourcePorts, 1);
        ASSERT_TRUE(m.lines.LossyTLs);
        const double Prad = 4.0 * ft::PI * EMSetup::Config.Distance * EMSetup::Config.Distance * r.Pav;

        // The line's port quantities: V1 the source voltage, I1 the source
        // current less the wire's, I2 minus the far wire's current (the line
        // feeds it), V2 from the line's admittances.
        AdmittanceCoeff(line);
        const dComplex V1{1.0, 0.0};
        const dComplex I1 = r.record[2 * kNodes] - r.record[kCentre];
        const dComplex I2 = -r.record[kNodes + kCentre];
        const dComplex V2 = (I1 - cdtodc(line->Y11) * V1) / cdtodc(line->Y12);
        const double Pline = (V1 * conj(I1)).Re + (V2 * conj(I2)).Re;

        EXPECT_GT(Pline, 0.1 * r.Win);
        EXPECT_EQ(r.Wloss, 0.0);
        EXPECT_NEAR(r.Win, Prad + Pline, 2e-4 * r.Win)
            << "Win " << r.Win << " Prad " << Prad << " Pline " << Pline;
    }
}

// A line without attenuation that carries a conductance in a shunt admittance
// at either end dissipates Re(Y1) |V1|^2 + Re(Y2) |V2|^2, the end voltages
// following from the lossless line's transfer V2 = V1 cos(bl) - j Z0 I sin(bl),
// I the current entering the line past the shunt at end 1. That loss must be
// seen: the input is the radiated power (from the pattern) plus it.
TEST(LinePower, ShuntConductanceIsALoss) {
    ft::ConfigGuard guard;
    const double f = ft::C0;  // wavelength 1 m
    ReplaceFreqList(1)[0] = f;
    EMSetup::Config.BetaMax = 2.0 * ft::PI;

    struct Case {
        complexd Y1, Y2;
    };
    for (const Case c :
         {Case{Complex(0, 0), Complex(0.01, 0)}, Case{Complex(0.004, 0.002), Complex(0, -0.003)}}) {
        ft::Model m;
        Point3Dd p1{}, p2{};
        AddPortedDipoles(m, p1, p2);
        const double Z0 = 50.0, length = 0.3;
        auto* line = new TransLine();
        line->Put(p1, p2, true, true, 0, Z0, 1.0, length, 0.0, 0.0, 0.0, 0.0, c.Y1, c.Y2);
        m.lines.AddTransLine(line);

        const Budget r = SolveAndRadiate(m);
        ASSERT_TRUE(r.currents);
        ASSERT_TRUE(m.lines.LossyTLs);
        EXPECT_TRUE(r.farField);
        const double Prad = 4.0 * ft::PI * EMSetup::Config.Distance * EMSetup::Config.Distance * r.Pav;

        const dComplex V1{1.0, 0.0};
        const dComplex Iin = r.record[2 * kNodes] - r.record[kCentre];  // into end 1, shunt included
        const dComplex Iline = Iin - cdtodc(c.Y1) * V1;
        const double bl = 2.0 * ft::PI * length;
        const dComplex V2 = V1 * std::cos(bl) - dComplex{0.0, Z0 * std::sin(bl)} * Iline;
        const double Pshunt = c.Y1.r * cnorm(V1) + c.Y2.r * cnorm(V2);

        EXPECT_GT(Pshunt, 0.05 * r.Win);
        EXPECT_NEAR(r.Win, Prad + Pshunt, 1e-3 * r.Win)
            << "Win " << r.Win << " Prad " << Prad << " Pshunt " << Pshunt;
        // Nothing else dissipates: the far wire receives what leaves the line.
        const dComplex Ib = r.record[kNodes + kCentre];
        const dComplex I2 = Iline * std::cos(bl) - dComplex{0.0, std::sin(bl) / Z0} * V1;  // out of end 2
        EXPECT_LT(cabs(Ib - (I2 - cdtodc(c.Y2) * V2)), 1e-3 * cabs(Ib));
    }
}

}  // namespace
