/*
 * Encodes and decodes the binary records of every wire kind and of a transmission line.
 * RecordWriter builds a record in memory and writes it in one call, while RecordReader reads it
 * field by field and remembers where it began, so a refused record can be undone. Each kind's
 * SaveToFile writes the common base part through Wire::SaveToFile and then its own kind part. Each
 * kind's ReadFromFile hands over to ReadWireRecord, which reads both parts in that order. It then
 * rebuilds the wire through its construction operation, putting the base fields back when the
 * rebuild fails.
 */
#include "model/WireRecords.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/FileIO.h"

namespace {

// Little-endian, field-by-field encoder: the record layout never depends on
// the compiler's struct padding or on the host's byte order.
class RecordWriter {
public:
    void U8(std::uint8_t v) { bytes_.push_back(v); }
    void U16(std::uint16_t v) { Bytes(v, 2); }
    // A negative value keeps its two's-complement low four bytes, so -1 is written as FF FF FF FF.
    void I32(std::int32_t v) { Bytes(static_cast<std::uint32_t>(v), 4); }
    // bit_cast carries the exact IEEE bit pattern, so a double reads back bit for bit, signed zero
    // included.
    void F64(double v) { Bytes(std::bit_cast<std::uint64_t>(v), 8); }
    void Point(const Point3Dd& p) {
        F64(p.x);
        F64(p.y);
        F64(p.z);
    }
    void Complex(const complexd& z) {
        F64(z.r);
        F64(z.i);
    }
    // The whole buffered part goes out in a single FileWrite, so the bytes are only produced once
    // every field has been encoded.
    void WriteTo(int iFileHandle) const { FileWrite(iFileHandle, bytes_.data(), bytes_.size()); }

private:
    // Lowest byte first: U16(0x1234) pushes 0x34 and then 0x12.
    void Bytes(std::uint64_t v, int n) {
        for (int k = 0; k < n; ++k) bytes_.push_back(static_cast<std::uint8_t>(v >> (8 * k)));
    }
    std::vector<std::uint8_t> bytes_;
};

// Checked decoder over a file: every Read* fills its output only when all of
// its bytes arrived; once a read falls short, ok() stays false and later
// reads read nothing, so the caller checks once at the end of a record.
class RecordReader {
public:
    // The start comes from a zero seek from the current position. A negative result leaves ok_
    // false from the outset, so every read yields 0 and Rewind does nothing.
    explicit RecordReader(int iFileHandle) : handle_(iFileHandle) {
        start_ = FileSeek(handle_, 0, SEEK_FROM_CURRENT);
        ok_ = start_ >= 0;
    }
    bool ok() const { return ok_; }
    // Puts the file position back where the record began.
    void Rewind() const {
        if (start_ >= 0) FileSeek(handle_, start_, SEEK_FROM_START);
    }

    std::uint8_t U8() { return static_cast<std::uint8_t>(Bytes(1)); }
    std::uint16_t U16() { return static_cast<std::uint16_t>(Bytes(2)); }
    // Bytes(4) returns the four bytes zero-extended; narrowing through uint32 to int32 gives the
    // signed value back, for example 0xFFFFFFFF becomes -1.
    std::int32_t I32() { return static_cast<std::int32_t>(static_cast<std::uint32_t>(Bytes(4))); }
    double F64() { return std::bit_cast<double>(Bytes(8)); }
    Point3Dd Point() {
        const double x = F64();
        const double y = F64();
        const double z = F64();
        return {x, y, z};
    }
    complexd Complex() {
        const double r = F64();
        const double i = F64();
        return {r, i};
    }

private:
    // The buffer starts zeroed and a short read returns 0, so a failed field holds 0 rather than
    // stale bytes. Once ok_ is false it stays false, and later calls never touch the file.
    std::uint64_t Bytes(int n) {
        std::uint8_t b[8] = {};
        if (!ok_ || FileRead(handle_, b, static_cast<std::size_t>(n)) != n) {
            ok_ = false;
            return 0;
        }
        std::uint64_t v = 0;
        // The bytes 34 12 assemble to 0x1234, the inverse of RecordWriter::Bytes.
        for (int k = 0; k < n; ++k) v |= static_cast<std::uint64_t>(b[k]) << (8 * k);
        return v;
    }
    int handle_;
    std::int64_t start_ = -1;
    bool ok_ = false;
};

// The fields of the common base record.
struct BaseFields {
    // The fields follow the order of WriteBase, which is also the order in which ReadBase fills
    // them.
    double Smin, Smax;
    Point3Dd p1, p2;
    WORD Segments;
    std::int32_t tsection;
    double r1, r2, radius;
    std::int32_t color;
    double Resistivity, Permittivity, Permeability, CoatingThickness;
};

// Takes a snapshot of the base fields so ReadWireRecord can restore them if the rebuild fails.
BaseFields BaseOf(const Wire& w) {
    return {w.Smin, w.Smax,   w.p1,    w.p2,          w.Segments,     w.tsection,     w.r1,
            w.r2,   w.radius, w.color, w.Resistivity, w.Permittivity, w.Permeability, w.CoatingThickness};
}

void SetBase(Wire& w, const BaseFields& b) {
    w.Smin = b.Smin;
    w.Smax = b.Smax;
    w.p1 = b.p1;
    w.p2 = b.p2;
    w.Segments = b.Segments;
    w.tsection = static_cast<TSection>(b.tsection);
    w.r1 = b.r1;
    w.r2 = b.r2;
    w.radius = b.radius;
    w.color = b.color;
    w.Resistivity = b.Resistivity;
    w.Permittivity = b.Permittivity;
    w.Permeability = b.Permeability;
    w.CoatingThickness = b.CoatingThickness;
}

// Byte count: 16 for Smin and Smax, 48 for the points, 2, 4, 24 for the radii, 4 and 8 give 106.
// The three coating doubles add 24, giving 130, which matches the two record-size constants.
void WriteBase(RecordWriter& out, const Wire& w) {
    out.F64(w.Smin);
    out.F64(w.Smax);
    out.Point(w.p1);
    out.Point(w.p2);
    out.U16(w.Segments);
    out.I32(w.tsection);
    out.F64(w.r1);
    out.F64(w.r2);
    out.F64(w.radius);
    out.I32(w.color);
    out.F64(w.Resistivity);
    out.F64(w.Permittivity);
    out.F64(w.Permeability);
    out.F64(w.CoatingThickness);
}

// Reads the base part of the given version into b; false for a version that
// carries no readable base record. The old form has no coating: a bare wire
// in free space.
bool ReadBase(RecordReader& in, WORD version, BaseFields& b) {
    // The size only tells the old form from the new one. The fields themselves are read one by
    // one, and a zero size means no reads happen at all.
    const int size = WireBaseRecordSize(version);
    if (size == 0) return false;
    b.Smin = in.F64();
    b.Smax = in.F64();
    b.p1 = in.Point();
    b.p2 = in.Point();
    b.Segments = in.U16();
    b.tsection = in.I32();
    b.r1 = in.F64();
    b.r2 = in.F64();
    b.radius = in.F64();
    b.color = in.I32();
    b.Resistivity = in.F64();
    if (size == WIRE_BASE_RECORD_SIZE) {
        b.Permittivity = in.F64();
        b.Permeability = in.F64();
        b.CoatingThickness = in.F64();
    } else {
        b.Permittivity = 1.0;
        b.Permeability = 1.0;
        b.CoatingThickness = 0.0;
    }
    // A single check covers every read above, since the reader stays failed after the first short
    // read.
    return in.ok();
}

// Writes twelve doubles (96 bytes): the origin first, then the I, J and K axes.
void WriteFrame(RecordWriter& out, const Curve& c) {
    out.F64(c.Ox), out.F64(c.Oy), out.F64(c.Oz);
    out.F64(c.Ix), out.F64(c.Iy), out.F64(c.Iz);
    out.F64(c.Jx), out.F64(c.Jy), out.F64(c.Jz);
    out.F64(c.Kx), out.F64(c.Ky), out.F64(c.Kz);
}

// The stored frame: only its origin is used again (the centre of an arc or
// circle given by its centre); the construction operation rebuilds the rest.
Point3Dd ReadFrameOrigin(RecordReader& in) {
    const Point3Dd O = in.Point();
    // The nine axis doubles are read only to move past them.
    for (int k = 0; k < 9; ++k) in.F64();
    return O;
}

// A missing WParameters array writes zeros, so the record still holds exactly as many parameters
// as the reader expects for the mode.
void WriteParameters(RecordWriter& out, const Wire& w, int count) {
    for (int k = 0; k < count; ++k) out.F64(w.WParameters ? w.WParameters[k] : 0.0);
}

// The kind part as read, before the wire is rebuilt from it.
struct KindFields {
    // WP has room for six values, the largest count that ModeCount gives (a CIRCLE in START_2P
    // mode).
    std::int32_t mode = 0;
    Point3Dd O{0.0, 0.0, 0.0};  // frame origin as stored
    Point3Dd M{0.0, 0.0, 0.0};  // middle point of a parabolic wire
    double Radius = 0.0, Pitch = 0.0, Turns = 0.0;
    int count = 0;  // construction parameters that follow
    double WP[6] = {};
};

// Number of construction parameters of a mode value, -1 when no writer
// produces that value.
int ModeCount(TWire kind, std::int32_t mode) {
    // The writers use the same table, writing parameters only when the count is positive. A mode
    // that gives -1 is therefore written with none, and the reader refuses it. For example, CIRCLE
    // with CENT_RAD_DIRN gives 4.
    switch (kind) {
        case LINE:
            return mode == TWO_POINTS ? 0 : mode == START_DIR_LENGTH ? 3 : -1;
        case ARC:
            return (mode == THREE_POINTS || mode == START_CENTER_END) ? 3 : -1;
        case CIRCLE:
            return mode == CENT_RAD_DIR ? 3 : mode == START_2P ? 6 : mode == CENT_RAD_DIRN ? 4 : -1;
        case HELIX:
            return mode == START_RAD_PITCH_DIR    ? 3
                   : mode == START_END            ? 1
                   : mode == START_RAD_PITCH_DIRN ? 4
                                                  : -1;
        default:
            return -1;
    }
}

bool ReadKind(RecordReader& in, TWire kind, KindFields& k) {
    switch (kind) {
        case LINE:
            k.O = in.Point();
            // The direction point is consumed so the mode and parameters that follow line up.
            in.Point();  // direction: rebuilt from the end points or the parameters
            k.mode = in.I32();
            break;
        case ARC:
        case CIRCLE:
            k.O = ReadFrameOrigin(in);
            k.Radius = in.F64();
            k.mode = in.I32();
            break;
        case HELIX:
            k.O = ReadFrameOrigin(in);
            k.Radius = in.F64();
            k.Pitch = in.F64();
            k.Turns = in.F64();
            k.mode = in.I32();
            break;
        case QUADRATIC:
            // A quadratic record stores only its middle point, with no mode and no parameters, so
            // count stays 0.
            k.M = in.Point();
            return in.ok();
        case ARCHSPIRAL:
        case LOGSPIRAL:
            k.O = ReadFrameOrigin(in);
            k.Radius = in.F64();
            k.Pitch = in.F64();
            k.Turns = in.F64();
            // The spirals store no mode, and their kind part always ends with three parameters.
            k.count = 3;
            break;
        default:
            return false;
    }
    // This check comes before the mode is used, because a failed read yields mode 0, which must
    // not be taken for a stored mode.
    if (!in.ok()) return false;
    if (kind != ARCHSPIRAL && kind != LOGSPIRAL) k.count = ModeCount(kind, k.mode);
    if (k.count < 0) return false;
    for (int n = 0; n < k.count; ++n) k.WP[n] = in.F64();
    return in.ok();
}

// Rebuilds the wire from its stored defining data with NewWire false, so
// Smin, Smax, p1 and p2 keep their stored values.
bool Rebuild(Wire& wire, const KindFields& k) {
    const double* WP = k.WP;
    const Point3Dd& a = wire.p1;
    const Point3Dd& b = wire.p2;
    // This is the NewWire argument of every construction operation. Rebuild reads p1 and p2 from
    // the wire, so SetBase must already have put the stored values there.
    const bool keep = false;
    switch (wire.twire) {
        case LINE: {
            auto& w = static_cast<Linear&>(wire);
            // ReadKind has already refused any other mode, so the else branch is START_DIR_LENGTH.
            if (k.mode == TWO_POINTS)
                w.Put_0(a.x, a.y, a.z, b.x, b.y, b.z, keep);
            else
                w.Put_1(a.x, a.y, a.z, WP[0], WP[1], WP[2], keep);
            return true;
        }
        case ARC: {
            auto& w = static_cast<ArcCurve&>(wire);
            if (k.mode == THREE_POINTS)
                return w.Put_0(a.x, a.y, a.z, WP[0], WP[1], WP[2], b.x, b.y, b.z, keep);
            // START_CENTER_END uses the stored frame origin as the centre.
            return w.Put_1(a.x, a.y, a.z, k.O.x, k.O.y, k.O.z, WP[0], WP[1], WP[2], keep);
        }
        case CIRCLE: {
            auto& w = static_cast<Circle&>(wire);
            if (k.mode == CENT_RAD_DIR)
                return w.Put_0(k.O.x, k.O.y, k.O.z, k.Radius, WP[0], WP[1], WP[2], keep);
            if (k.mode == START_2P)
                return w.Put_1(a.x, a.y, a.z, WP[0], WP[1], WP[2], WP[3], WP[4], WP[5], keep);
            // The only mode left here is CENT_RAD_DIRN.
            return w.Put_2(k.O.x, k.O.y, k.O.z, k.Radius, WP[0], WP[1], WP[2], WP[3], keep);
        }
        case HELIX: {
            auto& w = static_cast<Helix&>(wire);
            if (k.mode == START_RAD_PITCH_DIR)
                return w.Put_0(a.x, a.y, a.z, k.Radius, k.Pitch, k.Turns, WP[0], WP[1], WP[2], keep);
            if (k.mode == START_END)
                return w.Put_1(a.x, a.y, a.z, b.x, b.y, b.z, k.Radius, k.Turns, WP[0], keep);
            // The only mode left here is START_RAD_PITCH_DIRN.
            return w.Put_2(a.x, a.y, a.z, k.Radius, k.Pitch, k.Turns, WP[0], WP[1], WP[2], WP[3], keep);
        }
        case QUADRATIC:
            return static_cast<Quadratic&>(wire).Put_0(a.x, a.y, a.z, k.M.x, k.M.y, k.M.z, b.x, b.y, b.z,
                                                       keep);
        case ARCHSPIRAL:
            return static_cast<Archspiral&>(wire).Put_0(a.x, a.y, a.z, k.Radius, k.Pitch, k.Turns, WP[0],
                                                        WP[1], WP[2], keep);
        case LOGSPIRAL:
            return static_cast<Logspiral&>(wire).Put_0(a.x, a.y, a.z, k.Radius, k.Pitch, k.Turns, WP[0],
                                                       WP[1], WP[2], keep);
        default:
            return false;
    }
}

}  // namespace

int WireBaseRecordSize(WORD version) {
    // For example, version 25 gives 106, versions 28 and 86 give 0, and version 85 gives 130.
    if (version <= 25) return WIRE_BASE_RECORD_SIZE_OLD;
    if (version == 26 || version == 27 || version == 30 || version == 35) return WIRE_BASE_RECORD_SIZE;
    if (version >= 50 && version <= WIRE_RECORD_VERSION) return WIRE_BASE_RECORD_SIZE;
    return 0;
}

bool ReadWireRecord(const int& iFileHandle, const WORD& version, Wire& wire) {
    RecordReader in(iFileHandle);
    BaseFields base{};
    KindFields kind;
    // The checks short-circuit: a failed base read skips the kind read. Any refusal puts the file
    // position back at the start of the record.
    if (!in.ok() || !ReadBase(in, version, base) || !ReadKind(in, wire.twire, kind)) {
        in.Rewind();
        return false;
    }
    // The old base is kept because SetBase must run before Rebuild, which reads the stored end
    // points from the wire.
    const BaseFields old = BaseOf(wire);
    SetBase(wire, base);
    // On failure only the base fields are restored from the snapshot.
    if (!Rebuild(wire, kind)) {
        SetBase(wire, old);
        in.Rewind();
        return false;
    }
    // WParameters is replaced only after a successful rebuild and holds exactly count doubles: six
    // for START_2P, for instance, and null when count is 0.
    delete[] wire.WParameters;
    wire.WParameters = nullptr;
    if (kind.count > 0) {
        wire.WParameters = new double[kind.count];
        std::memcpy(wire.WParameters, kind.WP, sizeof(double) * static_cast<std::size_t>(kind.count));
    }
    return true;
}

bool ReadTransLineRecord(const int& iFileHandle, const WORD& version, TransLine& line) {
    // The version is checked before the reader exists, so a refused version never moves the file
    // position.
    if (version != WIRE_RECORD_VERSION) return false;
    RecordReader in(iFileHandle);
    // The record is decoded into a copy, so the line is assigned only once every read and check
    // has passed.
    TransLine t = line;
    t.P1 = in.Point();
    t.P2 = in.Point();
    const std::uint8_t c1 = in.U8();
    const std::uint8_t c2 = in.U8();
    t.Type = in.U16();
    t.Z0 = in.F64();
    t.VF = in.F64();
    t.Length = in.F64();
    t.K0 = in.F64();
    t.K1 = in.F64();
    t.K2 = in.F64();
    t.K3 = in.F64();
    t.Y1 = in.Complex();
    t.Y2 = in.Complex();
    // The trailing int32 completes the 144 bytes: 48 for the points, 2 flag bytes, 2 for Type, 56
    // for seven doubles, 32 for two complex values and 4 here.
    t.Color = in.I32();
    // The connection flags are single bytes 0 or 1; anything else is not a line record.
    if (!in.ok() || c1 > 1 || c2 > 1) {
        in.Rewind();
        return false;
    }
    t.Connected1 = c1 == 1;
    t.Connected2 = c2 == 1;
    t.Next = line.Next;
    line = t;
    return true;
}

// ---------------------------------------------------------------- writers

void Wire::SaveToFile(const int& iFileHandle) const {
    RecordWriter out;
    WriteBase(out, *this);
    out.WriteTo(iFileHandle);
}

// Reads only the base part and does not rebuild. The wire kinds override this and go through
// ReadWireRecord instead.
void Wire::ReadFromFile(const int& iFileHandle, const WORD& version) {
    RecordReader in(iFileHandle);
    BaseFields base{};
    if (!in.ok() || !ReadBase(in, version, base)) {
        in.Rewind();
        return;
    }
    SetBase(*this, base);
}

void Linear::SaveToFile(const int& iFileHandle) const {
    Wire::SaveToFile(iFileHandle);
    RecordWriter out;
    // The origin and direction are followed by the mode; only START_DIR_LENGTH carries its three
    // parameters.
    out.F64(Ox), out.F64(Oy), out.F64(Oz);
    out.F64(Kx), out.F64(Ky), out.F64(Kz);
    out.I32(tlinear);
    if (tlinear == START_DIR_LENGTH) WriteParameters(out, *this, 3);
    out.WriteTo(iFileHandle);
}

void ArcCurve::SaveToFile(const int& iFileHandle) const {
    Wire::SaveToFile(iFileHandle);
    RecordWriter out;
    WriteFrame(out, *this);
    out.F64(Radius);
    out.I32(tarccurve);
    // Both arc modes give 3. A mode outside the table writes no parameters, and such a record is
    // later refused.
    const int count = ModeCount(ARC, tarccurve);
    if (count > 0) WriteParameters(out, *this, count);
    out.WriteTo(iFileHandle);
}

void Circle::SaveToFile(const int& iFileHandle) const {
    Wire::SaveToFile(iFileHandle);
    RecordWriter out;
    WriteFrame(out, *this);
    out.F64(Radius);
    out.I32(tcircle);
    const int count = ModeCount(CIRCLE, tcircle);
    if (count > 0) WriteParameters(out, *this, count);
    out.WriteTo(iFileHandle);
}

void Helix::SaveToFile(const int& iFileHandle) const {
    Wire::SaveToFile(iFileHandle);
    RecordWriter out;
    WriteFrame(out, *this);
    out.F64(Radius);
    out.F64(Pitch);
    out.F64(Turns);
    out.I32(thelix);
    const int count = ModeCount(HELIX, thelix);
    if (count > 0) WriteParameters(out, *this, count);
    out.WriteTo(iFileHandle);
}

void Quadratic::SaveToFile(const int& iFileHandle) const {
    Wire::SaveToFile(iFileHandle);
    RecordWriter out;
    // This middle point is what ReadKind reads into KindFields::M.
    out.F64(Xm), out.F64(Ym), out.F64(Zm);
    out.WriteTo(iFileHandle);
}

void Archspiral::SaveToFile(const int& iFileHandle) const {
    Wire::SaveToFile(iFileHandle);
    RecordWriter out;
    WriteFrame(out, *this);
    out.F64(Radius);
    out.F64(Pitch);
    out.F64(Turns);
    // Always three parameters, matching the fixed count that ReadKind sets for the spirals.
    WriteParameters(out, *this, 3);
    out.WriteTo(iFileHandle);
}

void Logspiral::SaveToFile(const int& iFileHandle) const {
    Wire::SaveToFile(iFileHandle);
    RecordWriter out;
    WriteFrame(out, *this);
    out.F64(Radius);
    out.F64(Pitch);
    out.F64(Turns);
    WriteParameters(out, *this, 3);
    out.WriteTo(iFileHandle);
}

void TransLine::SaveToFile(const int& iFileHandle) const {
    RecordWriter out;
    out.Point(P1);
    out.Point(P2);
    out.U8(Connected1 ? 1 : 0);
    out.U8(Connected2 ? 1 : 0);
    out.U16(Type);
    out.F64(Z0);
    out.F64(VF);
    out.F64(Length);
    out.F64(K0);
    out.F64(K1);
    out.F64(K2);
    out.F64(K3);
    out.Complex(Y1);
    out.Complex(Y2);
    out.I32(Color);
    out.WriteTo(iFileHandle);
}

// ---------------------------------------------------------------- readers

void Linear::ReadFromFile(const int& iFileHandle, const WORD& version) {
    // The result is dropped: a refused record leaves the file position at its start.
    ReadWireRecord(iFileHandle, version, *this);
}
void ArcCurve::ReadFromFile(const int& iFileHandle, const WORD& version) {
    ReadWireRecord(iFileHandle, version, *this);
}
void Circle::ReadFromFile(const int& iFileHandle, const WORD& version) {
    ReadWireRecord(iFileHandle, version, *this);
}
void Helix::ReadFromFile(const int& iFileHandle, const WORD& version) {
    ReadWireRecord(iFileHandle, version, *this);
}
void Quadratic::ReadFromFile(const int& iFileHandle, const WORD& version) {
    ReadWireRecord(iFileHandle, version, *this);
}
void Archspiral::ReadFromFile(const int& iFileHandle, const WORD& version) {
    ReadWireRecord(iFileHandle, version, *this);
}
void Logspiral::ReadFromFile(const int& iFileHandle, const WORD& version) {
    ReadWireRecord(iFileHandle, version, *this);
}
void TransLine::ReadFromFile(const int& iFileHandle, const WORD& version) {
    // As with the wires, a refusal leaves the line unchanged and the file position back at the
    // record's start.
    ReadTransLineRecord(iFileHandle, version, *this);
}
