/*
 * Writes the settings and wire-model snapshots by assembling each stretch in a Bytes buffer and
 * sending it out with one checked write. Records whose layout belongs to the model, a wire's or a
 * line's own SaveToFile, go straight to the handle and are checked afterwards through the file
 * position and the handle's failure flag. SaveConfig writes EMSetup::Config field by field in a
 * fixed order. SaveWires counts each list before writing it, because every count comes before its
 * items in the file. Both functions start at the handle's current position, and a false return can
 * leave part of the snapshot already written.
 */
#include "engine/Snapshots.h"

#include <bit>
#include <cstring>
#include <vector>

#include "model/TransLine.h"
#include "model/Wire.h"
#include "model/WireList.h"
#include "platform/FileIO.h"
#include "records/Configuration.h"

// Put copies the in-memory bytes of each value, so the file takes the host's byte order, and this
// check holds that order to the little-endian layout the format states.
static_assert(std::endian::native == std::endian::little, "snapshots are written in host byte order");

namespace {

// Assembles a stretch of the file in memory so that it is one checked write.
class Bytes {
public:
    template <typename T>
    Bytes& Put(const T& value) {
        // Put appends exactly sizeof(T) raw bytes, so the width on file is the argument's type:
        // I32 turns enumerations and switches into four bytes, while WORD counts stay two.
        const auto* p = reinterpret_cast<const unsigned char*>(&value);
        data_.insert(data_.end(), p, p + sizeof(T));
        return *this;
    }
    Bytes& I32(std::int32_t v) { return Put(v); }
    Bytes& Switch(bool v) { return I32(v ? 1 : 0); }
    Bytes& Zeros(std::size_t n) {
        data_.insert(data_.end(), n, 0);
        return *this;
    }
    Bytes& Header() {
        // The six letters and the two-byte version make the 8-byte header.
        const char tag[6] = {'Z', 'E', 'L', 'N', 'O', 'R'};
        data_.insert(data_.end(), tag, tag + 6);
        return Put(SNAPSHOT_VERSION);
    }
    std::size_t size() const { return data_.size(); }
    bool WriteTo(int handle) const {
        // An empty buffer counts as written without calling FileWrite, and any short write gives
        // false.
        return data_.empty() ||
               FileWrite(handle, data_.data(), data_.size()) == static_cast<std::int64_t>(data_.size());
    }

private:
    std::vector<unsigned char> data_;
};

// A record writer of the model reports nothing: its record reached the file
// whole only when no write through the handle was lost and the position moved.
template <typename WriteRecord>
bool WroteWhole(int handle, WriteRecord write) {
    // A failed seek gives a negative position; a record that did not move the position, or a
    // handle whose failure flag is set, also counts as not written.
    const std::int64_t before = FileSeek(handle, 0, SEEK_FROM_CURRENT);
    write();
    const std::int64_t after = FileSeek(handle, 0, SEEK_FROM_CURRENT);
    return before >= 0 && after > before && !FileWriteFailed(handle);
}

// 32 bytes: the load without its link; padding zero.
void PutLoad(Bytes& b, const Load& load) {
    // The zero fills stand where the model's record holds padding and the link, so the same run
    // always gives the same bytes.
    b.I32(load.tload).Zeros(4).Put(load.R).Put(load.Lx).Put(load.Pos).Zeros(6);
}

// 72 bytes: the source without its link; padding zero.
void PutSource(Bytes& b, const Source& s) {
    b.I32(s.tload).Zeros(4).Put(s.R).Put(s.Lx).I32(s.tsource).Zeros(4).Put(s.Amplitude).Put(s.Phase);
    b.Put(s.VS.r).Put(s.VS.i).Put(s.Pos).Zeros(6);
}

}  // namespace

bool SaveConfig(const int& iFileHandle) {
    const Configuration& c = EMSetup::Config;
    Bytes b;
    b.Header();
    // NFreq comes before the frequencies so that a reader knows how many doubles follow; this is
    // the 8 bytes per frequency in ConfigSnapshotBytes.
    b.I32(c.tfreq).Put(c.NFreq);
    for (WORD i = 0; i < c.NFreq; ++i) b.Put(c.FreqList[i]);
    b.I32(c.tsweep).Put(c.FreqStart).Put(c.FreqStep).Put(c.FreqStop);
    b.Put(c.Dielr).Put(c.Magr).Put(c.FieldDielr).Put(c.FieldMagr);
    b.I32(c.tfarfield).Put(c.X0).Put(c.Y0).Put(c.Z0).Put(c.Distance);
    b.Put(c.PhiStart).Put(c.PhiStep).Put(c.PhiStop).Put(c.ThetaStart).Put(c.ThetaStep).Put(c.ThetaStop);
    b.I32(c.tnearfield).Put(c.Xf).Put(c.Yf).Put(c.Zf);
    b.Put(c.Xstart).Put(c.Xstep).Put(c.Xstop).Put(c.Ystart).Put(c.Ystep).Put(c.Ystop);
    b.Put(c.Zstart).Put(c.Zstep).Put(c.Zstop).Put(c.Nx).Put(c.Ny).Put(c.Nz);
    b.Put(c.Emajor).Put(c.AxialRatio).Put(c.DeltaRef).Put(c.Gamma).Put(c.IncPhi).Put(c.IncTheta);
    b.I32(c.tground).Put(c.GHeight).Put(c.GDielr).Put(c.GMagr).Put(c.GConduct);
    b.Switch(c.IncWave).Switch(c.TakeLoads).Switch(c.TakeResistivity).Switch(c.TakeCoating).Switch(c.bNGF);
    b.Put(c.RefImpedance).Put(c.QuadTol).Put(c.InteractDist).Put(c.SizeThreshold);
    b.Switch(c.IVComputed).Switch(c.NGFComputed).Switch(c.FarFieldComputed).Switch(c.EFieldComputed);
    b.Switch(c.HFieldComputed);
    b.I32(c.CableType).Put(c.NominalZ0).Put(c.VelocityFactor).Put(c.Att1).Put(c.Att2);
    b.Put(c.AttFreq1).Put(c.AttFreq2).Put(c.LineK0).Put(c.LineK1).Put(c.LineK2);
    b.I32(c.LineFreq).Put(c.LineInputPower).Put(c.LineLength).I32(c.LineLoadType).Put(c.LineRL).Put(c.LineXL);
    b.Switch(c.bExactKernel).Switch(c.bSetInputPower).Put(c.SetInputPower);
    b.I32(c.trealground).I32(c.RealGroundType).Switch(c.bZeroOhmGNDs);
    b.Put(c.RadialsNumber).Put(c.RadialsLength).Put(c.RadialsRadius);
    // Only an infinite substrate (0) or a finite slab (1) is told apart.
    b.I32(c.SlabType != 0 ? 1 : 0).Put(c.SlabThickness).Put(c.SlabLx).Put(c.SlabLy).I32(c.SlabMaterial);
    b.I32(c.TunerType).Put(c.MinimumQ).Put(c.InductorQ).Put(c.CapacitorQ);
    b.Put(c.TunerBalunFactor).Put(c.TunerBalunZ0).Put(c.TunerBalunIL).Put(c.Cstray);
    b.I32(c.TunerFreq).Put(c.TunerInputPower).Put(c.TunerRs).Put(c.TunerXs);
    b.I32(c.TunerLoadType).Put(c.TunerRL).Put(c.TunerXL);
    b.Put(c.LineBalunFactor).Put(c.LineBalunZ0).Put(c.LineBalunIL);
    b.Put(c.ZinPlotType).I32(c.TransmitMode).Put(c.DutyCycle).Put(c.TransmitCycle);
    // The whole snapshot goes out as a single write, and FileWrite must report the buffer's full
    // size.
    return b.WriteTo(iFileHandle);
}

bool SaveWires(const int& iFileHandle, WireList* wirelist, TransLineList* translinelist,
               const bool& bSaveTL) {
    WORD wires = 0;
    // A null wire list writes a count of 0 and no wires.
    for (const Wire* w = wirelist ? wirelist->location : nullptr; w; w = w->Next) ++wires;
    Bytes head;
    head.Header().Put(wires);
    if (!head.WriteTo(iFileHandle)) return false;

    for (const Wire* w = wirelist ? wirelist->location : nullptr; w; w = w->Next) {
        // The kind is written on its own before the model's record because SaveToFile writes to
        // the handle directly, and the file must keep the kind first.
        if (!Bytes().I32(w->twire).WriteTo(iFileHandle)) return false;
        if (!WroteWhole(iFileHandle, [&] { w->SaveToFile(iFileHandle); })) return false;
        // Loads, then sources, are each a count followed by fixed-size records (32 and 72 bytes),
        // gathered into one write.
        Bytes tail;
        WORD loads = 0;
        for (const Load* l = w->Load1; l; l = l->Next) ++loads;
        tail.Put(loads);
        for (const Load* l = w->Load1; l; l = l->Next) PutLoad(tail, *l);
        WORD sources = 0;
        for (const Source* s = w->Source1; s; s = s->Next) ++sources;
        tail.Put(sources);
        for (const Source* s = w->Source1; s; s = s->Next) PutSource(tail, *s);
        if (!tail.WriteTo(iFileHandle)) return false;
    }

    // Without bSaveTL the file ends after the last wire.
    if (!bSaveTL) return true;
    WORD lines = 0;
    const TransLine* first = translinelist ? translinelist->location : nullptr;
    for (const TransLine* t = first; t; t = t->Next) ++lines;
    Bytes block;
    // A null line list writes zero lines, zero source ports and a false switch.
    block.Put(lines).Put(translinelist ? translinelist->SourcePorts : WORD{0});
    block.Switch(translinelist && translinelist->LossyTLs);
    if (!block.WriteTo(iFileHandle)) return false;
    // Each line's own record is written by the model and checked with WroteWhole, as a wire's is.
    for (const TransLine* t = first; t; t = t->Next)
        if (!WroteWhole(iFileHandle, [&] { t->SaveToFile(iFileHandle); })) return false;
    return true;
}
