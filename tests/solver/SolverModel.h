#pragma once
// Small models for the solver tests, built with the model classes directly,
// and a run of the solver into temporary record files.
#include <string>
#include <vector>

#include "model/TransLine.h"
#include "model/Wire.h"
#include "model/WireList.h"
#include "platform/Complex.h"
#include "platform/FileIO.h"
#include "records/Configuration.h"
#include "records/RecordFiles.h"
#include "solver/InputImpedance.h"
#include "solver/RunCurrents.h"
#include "support/TestSupport.h"
#include "support/WireModel.h"

namespace st {

constexpr double kC0 = 299792458.0;  // speed of light in vacuum, m/s

using Model = zt::Model;

inline Source* AddSource(Wire* w, WORD pos, TSource kind, double amplitude = 1.0, double phase = 0.0,
                         double R = -1.0) {
    auto* s = new Source{};
    s->tload = INDUCTIVE;
    s->R = R >= 0.0 ? R : (kind == CURRENT ? 1e6 : 0.0);
    s->Lx = 0.0;
    s->tsource = kind;
    s->Amplitude = amplitude;
    s->Phase = phase;
    s->VS = complexd{0.0, 0.0};
    w->PutSource(s, pos);
    return s;
}

inline Load* AddLoad(Wire* w, WORD pos, TLoad kind, double R, double Lx) {
    auto* l = new Load{};
    l->tload = kind;
    l->R = R;
    l->Lx = Lx;
    w->PutLoad(l, pos);
    return l;
}

// Defaults of a run, with the given frequencies (Hz).
inline void SetRun(const std::vector<double>& freqs) {
    SetConfigDefaults();
    double* f = ReplaceFreqList(static_cast<WORD>(freqs.size()));
    for (std::size_t k = 0; k < freqs.size(); ++k) f[k] = freqs[k];
    EMSetup::Config.IVComputed = false;
}

struct RunOutput {
    bool computed = false;
    std::vector<std::vector<dComplex>> records;  // one per frequency that the file holds
    std::vector<WORD> rows;
};

// Runs the solver over the configured frequencies into a scratch current.tmp
// (and ngf.tmp with bNGF) and reads every record back.
inline RunOutput Run(Model& m) {
    zt::TempDir dir;
    int iFileCurrent = FileCreate((dir / "current.tmp").string());
    int iFileNGF = FileCreate((dir / "ngf.tmp").string());
    RunCurrents(iFileCurrent, iFileNGF, &m.wires, &m.connects, &m.grounds, &m.lines);
    if (!EMSetup::Config.bNGF) FileClose(iFileNGF);
    RunOutput out;
    out.computed = EMSetup::Config.IVComputed;
    const int h = FileOpen((dir / "current.tmp").string(), fmOpenRead);
    for (WORD k = 0;; ++k) {
        std::vector<dComplex> v(65536);
        WORD rows = 0;
        if (!ReadCvector(h, k, v.data(), v.size(), &rows)) break;
        v.resize(rows);
        out.records.push_back(v);
        out.rows.push_back(rows);
    }
    FileClose(h);
    return out;
}

// Input impedance of every source from one record.
inline std::vector<dComplex> Impedances(Model& m, const std::vector<dComplex>& record, double freq) {
    std::size_t sources = 0;
    for (Wire* w = m.wires.location; w != nullptr; w = w->Next)
        for (Source* s = w->Source1; s != nullptr; s = s->Next) ++sources;
    std::vector<dComplex> zin(sources + 1);
    std::vector<dComplex> iv(record);
    const WORD n = static_cast<WORD>(record.size());
    InputImpedances(&m.wires, n, iv.data(), freq, zin.data());
    zin.resize(sources);
    return zin;
}

// Input impedance of the first source of a one-frequency run.
inline dComplex SolveZin(Model& m, double freq) {
    SetRun({freq});
    RunOutput out = Run(m);
    if (!out.computed || out.records.size() != 1) return dComplex{NAN, NAN};
    return Impedances(m, out.records[0], freq).at(0);
}

}  // namespace st
