// Wire and line records: byte counts and field offsets of the record tables,
// write-read-write round trips byte for byte, the older base record, and
// refusal of unknown versions, truncated records and corrupt modes.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "CurvedWireCases.h"
#include "model/TransLine.h"
#include "model/WireRecords.h"
#include "platform/FileIO.h"
#include "support/TestSupport.h"

using namespace wirecases;
using Bytes = std::vector<std::uint8_t>;

namespace {

// One scratch folder for the whole test program: the cut-record tests read
// thousands of small files.
const zt::TempDir& Scratch() {
    // A function-local static is built on first use and removed at program exit, so every helper
    // below shares one folder and reuses the same few file names, each call overwriting the
    // previous file.
    static const zt::TempDir dir;
    return dir;
}

Bytes Slurp(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The trunc flag matters because "in.rec" is rewritten with ever longer cuts; without it a shorter
// write would keep the tail of an earlier, longer record.
void Spit(const std::filesystem::path& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Writes the wire through its own SaveToFile into the shared scratch file and copies the bytes out
// before the next call can overwrite that file.
Bytes RecordOf(const Wire& w) {
    const auto path = Scratch() / "wire.rec";
    const int h = FileCreate(path.string());
    w.SaveToFile(h);
    FileClose(h);
    return Slurp(path);
}

Bytes RecordOf(const TransLine& t) {
    const auto path = Scratch() / "line.rec";
    const int h = FileCreate(path.string());
    t.SaveToFile(h);
    FileClose(h);
    return Slurp(path);
}

// Little-endian fields at a byte offset, decoded independently of the writer.
std::uint64_t LE(const Bytes& b, std::size_t offset, int width) {
    std::uint64_t v = 0;
    // Byte k is shifted into bits 8k to 8k+7, so bytes {0x34, 0x12} at width 2 give 0x1234; b.at
    // throws std::out_of_range when a field would run past the buffer's end.
    for (int k = 0; k < width; ++k) v |= static_cast<std::uint64_t>(b.at(offset + k)) << (8 * k);
    return v;
}
double F64At(const Bytes& b, std::size_t offset) { return std::bit_cast<double>(LE(b, offset, 8)); }
// Narrowing through uint32_t keeps the bit pattern, so bytes FF FF FF FF read as -1.
std::int32_t I32At(const Bytes& b, std::size_t offset) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(LE(b, offset, 4)));
}

// Gives a default-constructed wire of the requested kind for a reader to fill; any kind not listed
// gives nullptr.
WirePtr EmptyOfKind(TWire kind) {
    switch (kind) {
        case LINE:
            return WirePtr(new Linear());
        case ARC:
            return WirePtr(new ArcCurve());
        case CIRCLE:
            return WirePtr(new Circle());
        case HELIX:
            return WirePtr(new Helix());
        case QUADRATIC:
            return WirePtr(new Quadratic());
        case ARCHSPIRAL:
            return WirePtr(new Archspiral());
        case LOGSPIRAL:
            return WirePtr(new Logspiral());
        default:
            return nullptr;
    }
}

// Reads one record from bytes into wire; returns the reader's verdict and
// where the file position was left.
struct ReadOutcome {
    // The reader's return value.
    bool ok;
    // File offset after the read, measured from the start of the file.
    std::int64_t position;
};
ReadOutcome ReadBytes(const Bytes& bytes, WORD version, Wire& wire) {
    const auto path = Scratch() / "in.rec";
    Spit(path, bytes);
    const int h = FileOpen(path.string(), fmOpenRead);
    const bool ok = ReadWireRecord(h, version, wire);
    // Seeking zero bytes from the current position reports where the reader stopped without moving
    // it.
    const std::int64_t pos = FileSeek(h, 0, SEEK_FROM_CURRENT);
    FileClose(h);
    return {ok, pos};
}

// Runs each test below once per entry of AllWireCases, which supplies make, the expected
// recordSize and the test name.
class EveryRecord : public ::testing::TestWithParam<WireCase> {};

TEST_P(EveryRecord, WritesExactlyTheByteCountOfItsTable) {
    const WirePtr w = GetParam().make();
    EXPECT_EQ(RecordOf(*w).size(), static_cast<std::size_t>(GetParam().recordSize));
}

TEST_P(EveryRecord, BaseFieldsSitAtTheirOffsets) {
    const WirePtr w = GetParam().make();
    const Bytes b = RecordOf(*w);
    // The base record opens with Smin and Smax at 0 and 8, then p1 from 16 and p2 ending at 64,
    // followed by the two-byte Segments field at 64.
    EXPECT_EQ(F64At(b, 0), w->Smin);
    EXPECT_EQ(F64At(b, 8), w->Smax);
    EXPECT_EQ(F64At(b, 16), w->p1.x);
    EXPECT_EQ(F64At(b, 56), w->p2.z);
    EXPECT_EQ(LE(b, 64, 2), w->Segments);
    // Section fields are packed without padding: the four-byte tsection at 66 puts r1 at 70.
    EXPECT_EQ(I32At(b, 66), w->tsection);
    EXPECT_EQ(F64At(b, 70), w->r1);
    EXPECT_EQ(F64At(b, 86), w->radius);
    EXPECT_EQ(I32At(b, 94), w->color);
    EXPECT_EQ(F64At(b, 98), w->Resistivity);
    EXPECT_EQ(F64At(b, 106), w->Permittivity);
    // CoatingThickness at 122 ends the base part at 130, where each kind's own fields begin.
    EXPECT_EQ(F64At(b, 122), w->CoatingThickness);
}

TEST_P(EveryRecord, ReadThenWriteGivesTheSameBytes) {
    const WirePtr w = GetParam().make();
    const Bytes first = RecordOf(*w);
    // The target is a fresh wire of the same kind, so every value the test compares must come from
    // the record.
    WirePtr back = EmptyOfKind(w->twire);
    const ReadOutcome r = ReadBytes(first, WIRE_RECORD_VERSION, *back);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.position, static_cast<std::int64_t>(first.size()));  // left just after the record
    EXPECT_EQ(RecordOf(*back), first);
    // The stored ends and range are kept exactly, even where the rebuilt
    // curve would end elsewhere (a start-to-end helix of fractional turns).
    EXPECT_TRUE(back->p1 == w->p1 && back->p2 == w->p2);
    EXPECT_EQ(back->Smin, w->Smin);
    EXPECT_EQ(back->Smax, w->Smax);
    EXPECT_EQ(back->Ds, w->Ds);
    // Positions and tangents are compared exactly, not within a tolerance, at the start, at 30 %
    // of the range and at the end.
    for (double f : {0.0, 0.3, 1.0}) {
        const double s = w->Smin + f * (w->Smax - w->Smin);
        EXPECT_TRUE(At(*back, s) == At(*w, s) && TangentAt(*back, s) == TangentAt(*w, s));
    }
    EXPECT_EQ(back->WireLength(back->Smin, back->Smax), w->WireLength(w->Smin, w->Smax));
}

// Same round trip, but through the virtual ReadFromFile called on a Wire pointer and in a private
// folder.
TEST_P(EveryRecord, TheVirtualReaderTakesARecordBack) {
    const WirePtr w = GetParam().make();
    const Bytes first = RecordOf(*w);
    zt::TempDir dir;
    Spit(dir / "in.rec", first);
    WirePtr back = EmptyOfKind(w->twire);
    const int h = FileOpen((dir / "in.rec").string(), fmOpenRead);
    Wire* base = back.get();
    base->ReadFromFile(h, WIRE_RECORD_VERSION);
    FileClose(h);
    EXPECT_EQ(RecordOf(*back), first);
}

// Every cut of a record is refused: the reader never builds a wire from a
// record that ends early, leaves the wire as it was and the file where it began.
TEST_P(EveryRecord, TruncatedRecordIsRefused) {
    const WirePtr w = GetParam().make();
    const Bytes full = RecordOf(*w);
    WirePtr target = EmptyOfKind(w->twire);
    // Snapshot of the untouched target, compared after all cuts to show that no failed read
    // changed it.
    const Bytes before = RecordOf(*target);
    // Every prefix from the empty one up to one byte short is tried; the full length itself is
    // excluded.
    for (std::size_t cut = 0; cut < full.size(); ++cut) {
        const ReadOutcome r =
            ReadBytes(Bytes(full.begin(), full.begin() + cut), WIRE_RECORD_VERSION, *target);
        EXPECT_FALSE(r.ok) << "cut at " << cut;
        EXPECT_EQ(r.position, 0) << "cut at " << cut;
    }
    EXPECT_EQ(RecordOf(*target), before);
    EXPECT_EQ(target->WParameters, nullptr);
}

// The older base record lacks the three coating fields: such a wire is bare.
TEST_P(EveryRecord, OldBaseRecordGivesABareWire) {
    const WirePtr w = GetParam().make();
    Bytes old = RecordOf(*w);
    // Removing the bytes between the two base sizes drops the coating fields and moves the kind
    // fields up to the older offsets.
    old.erase(old.begin() + WIRE_BASE_RECORD_SIZE_OLD, old.begin() + WIRE_BASE_RECORD_SIZE);
    // Versions 0, 7 and 25 all read the older layout, and each must consume exactly the shortened
    // record.
    for (WORD version : {0, 7, 25}) {
        WirePtr back = EmptyOfKind(w->twire);
        const ReadOutcome r = ReadBytes(old, version, *back);
        ASSERT_TRUE(r.ok) << version;
        EXPECT_EQ(r.position, static_cast<std::int64_t>(old.size()));
        // Missing coating fields take the bare-wire values: relative permittivity and permeability
        // 1 and no coating.
        EXPECT_EQ(back->Permittivity, 1.0);
        EXPECT_EQ(back->Permeability, 1.0);
        EXPECT_EQ(back->CoatingThickness, 0.0);
        EXPECT_EQ(back->Resistivity, w->Resistivity);
        EXPECT_EQ(back->color, w->color);
        EXPECT_TRUE(back->p1 == w->p1 && back->p2 == w->p2);
        EXPECT_TRUE(At(*back, 0.5 * w->Smax) == At(*w, 0.5 * w->Smax));
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, EveryRecord, ::testing::ValuesIn(AllWireCases()),
                         [](const ::testing::TestParamInfo<WireCase>& info) { return info.param.name; });

TEST(WireRecordVersions, KnownVersionsReadAndOthersAreRefused) {
    // The assertion on the next line stops the test early if the case table is reordered and index
    // 7 is no longer a helix.
    const WirePtr helix = AllWireCases()[7].make();  // helix by start, radius, pitch and axis angles
    ASSERT_EQ(helix->twire, HELIX);
    const Bytes record = RecordOf(*helix);
    struct Case {
        WORD version;
        bool read;
    };
    // Only the listed versions are accepted; neighbours such as 28, 29, 31, 34, 36 and 49 and
    // anything above 85 must be refused with the file at 0 and the target unchanged.
    const Case cases[] = {{26, true},  {27, true},  {30, true},  {35, true},   {50, true},
                          {85, true},  {28, false}, {29, false}, {31, false},  {34, false},
                          {36, false}, {49, false}, {86, false}, {200, false}, {65535, false}};
    for (const Case& c : cases) {
        WirePtr target = EmptyOfKind(HELIX);
        const Bytes before = RecordOf(*target);
        const ReadOutcome r = ReadBytes(record, c.version, *target);
        EXPECT_EQ(r.ok, c.read) << "version " << c.version;
        if (c.read) {
            // A version that is accepted must reproduce the current writer's bytes.
            EXPECT_EQ(RecordOf(*target), record) << "version " << c.version;
        } else {
            EXPECT_EQ(r.position, 0) << "version " << c.version;
            EXPECT_EQ(RecordOf(*target), before) << "version " << c.version;
        }
    }
}

// Mode values that no writer produces: the record cannot be parsed further.
// A circle of negative radius (the circle of |R| started half a turn on) is
// written like any other, so it reads back to the same bytes and points.
TEST(WireRecordVersions, CircleOfNegativeRadiusReadsBack) {
    for (const TCircle mode : {CENT_RAD_DIR, CENT_RAD_DIRN}) {
        auto w = Fresh<Circle>(8);
        if (mode == CENT_RAD_DIR) {
            w->WParameters = Params({0.4, 0.9, 0.3});
            ASSERT_TRUE(w->Put_0(0.5, -0.2, 1.0, -0.75, 0.4, 0.9, 0.3, true));
        } else {
            w->WParameters = Params({0.3, -0.5, 0.8, 1.2});
            ASSERT_TRUE(w->Put_2(-0.2, 0.4, 0.6, -1.3, 0.3, -0.5, 0.8, 1.2, true));
        }
        const Bytes first = RecordOf(*w);
        // The circle record ends with its 3 or 4 parameter doubles, preceded by a four-byte mode
        // field, which is preceded by Radius; for three parameters Radius starts 8*3 + 4 + 8 = 36
        // bytes before the end.
        EXPECT_EQ(F64At(first, first.size() - 8 * (mode == CENT_RAD_DIR ? 3 : 4) - 4 - 8), w->Radius);
        WirePtr back = EmptyOfKind(CIRCLE);
        ASSERT_TRUE(ReadBytes(first, WIRE_RECORD_VERSION, *back).ok) << int(mode);
        EXPECT_EQ(RecordOf(*back), first) << int(mode);
        // The points match at s = 0, 1 and 4, so the stored sign of the radius survives the read.
        for (double s : {0.0, 1.0, 4.0}) EXPECT_TRUE(At(*back, s) == At(*w, s)) << int(mode);
    }
}

TEST(WireRecordVersions, UnknownModeIsRefused) {
    struct Case {
        std::size_t caseIndex;
        std::size_t modeOffset;
    };
    // Mode offsets follow the kind fields: for the straight wire, six doubles from 130 end at 130
    // + 6*8 = 178.
    const Case cases[] = {{0, 178}, {2, 234}, {4, 234}, {7, 250}};  // straight, arc, circle, helix
    for (const Case& c : cases) {
        const WirePtr w = AllWireCases()[c.caseIndex].make();
        Bytes b = RecordOf(*w);
        // The mode must be 0 here so that writing 9 into its low byte makes the little-endian
        // field read exactly 9.
        ASSERT_EQ(I32At(b, c.modeOffset), 0) << "mode field of " << AllWireCases()[c.caseIndex].name;
        b[c.modeOffset] = 9;
        WirePtr target = EmptyOfKind(w->twire);
        // The target is built only to receive the read; the test checks just the refusal.
        EXPECT_FALSE(ReadBytes(b, WIRE_RECORD_VERSION, *target).ok) << AllWireCases()[c.caseIndex].name;
    }
}

TEST(WireRecordLayout, KindFieldsSitAtTheirOffsets) {
    const auto cases = AllWireCases();
    {
        const WirePtr w = cases[1].make();  // straight wire by start, direction and length
        const Bytes b = RecordOf(*w);
        const auto& l = static_cast<const Linear&>(*w);
        // A straight wire stores Ox first at 130 and Kz last at 170, so its mode sits at 178 and
        // its parameters start at 182.
        EXPECT_EQ(F64At(b, 130), l.Ox);
        EXPECT_EQ(F64At(b, 170), l.Kz);
        EXPECT_EQ(I32At(b, 178), START_DIR_LENGTH);
        EXPECT_EQ(F64At(b, 182), 0.7);
        EXPECT_EQ(F64At(b, 198), 2.5);
    }
    {
        const WirePtr w = cases[7].make();  // helix by angles
        const Bytes b = RecordOf(*w);
        const auto& h = static_cast<const Helix&>(*w);
        EXPECT_EQ(F64At(b, 130), h.Ox);
        EXPECT_EQ(F64At(b, 218), h.Kz);
        EXPECT_EQ(F64At(b, 226), h.Radius);
        EXPECT_EQ(F64At(b, 234), h.Pitch);
        EXPECT_EQ(F64At(b, 242), h.Turns);
        // For the helix, Radius, Pitch and Turns follow the twelve doubles from 130, putting the
        // mode at 250 and the first parameter at 254.
        EXPECT_EQ(I32At(b, 250), START_RAD_PITCH_DIR);
        EXPECT_EQ(F64At(b, 254), 0.6);
        EXPECT_EQ(F64At(b, 270), 0.25);
    }
    {
        const WirePtr w = cases[11].make();  // parabola
        const Bytes b = RecordOf(*w);
        const auto& q = static_cast<const Quadratic&>(*w);
        EXPECT_EQ(F64At(b, 130), q.Xm);
        EXPECT_EQ(F64At(b, 146), q.Zm);
    }
    {
        const WirePtr w = cases[12].make();  // Archimedean spiral: no mode field
        const Bytes b = RecordOf(*w);
        const auto& s = static_cast<const Archspiral&>(*w);
        // The spiral shares the helix offsets up to Turns; having no mode field, its parameter
        // starts straight at 250.
        EXPECT_EQ(F64At(b, 226), s.Radius);
        EXPECT_EQ(F64At(b, 234), s.Pitch);
        EXPECT_EQ(F64At(b, 242), s.Turns);
        EXPECT_EQ(F64At(b, 250), 0.3);
    }
}

// A private folder keeps the open multi-record file apart from the scratch files that RecordOf
// rewrites inside the read loop.
TEST(WireRecordLayout, RecordsFollowOneAnotherInAFile) {
    const auto cases = AllWireCases();
    zt::TempDir dir;
    const auto path = dir / "many.rec";
    int h = FileCreate(path.string());
    std::vector<WirePtr> written;
    for (const auto& c : cases) {
        written.push_back(c.make());
        // Records are written back to back on one handle with nothing between them.
        written.back()->SaveToFile(h);
    }
    FileClose(h);
    h = FileOpen(path.string(), fmOpenRead);
    for (const auto& w : written) {
        WirePtr back = EmptyOfKind(w->twire);
        // Each read must leave the handle exactly at the next record, otherwise every later
        // comparison fails.
        ASSERT_TRUE(ReadWireRecord(h, WIRE_RECORD_VERSION, *back));
        EXPECT_EQ(RecordOf(*back), RecordOf(*w));
    }
    FileClose(h);
}

// ---------------------------------------------------------------- lines

TransLine SampleLine() {
    TransLine t;
    t.Put({0.1, 0.2, 0.3}, {-1.0, 2.0, 0.5}, true, false, 14, 400.0, 0.902, 12.5, 0.0082, 1.46e-6, 3.9e-11,
          0.0, Complex(0.01, -0.02), Complex(0.0, 0.003));
    return t;
}

TEST(TransLineRecord, FieldsSitAtTheirOffsets) {
    const TransLine t = SampleLine();
    const Bytes b = RecordOf(t);
    ASSERT_EQ(b.size(), static_cast<std::size_t>(TRANSLINE_RECORD_SIZE));
    EXPECT_EQ(F64At(b, 0), 0.1);
    EXPECT_EQ(F64At(b, 40), 0.5);
    EXPECT_EQ(b[48], 1);
    EXPECT_EQ(b[49], 0);
    // Two points of three doubles fill 0 to 47; the two connection flags are single bytes at 48
    // and 49, and the two-byte count sits at 50.
    EXPECT_EQ(LE(b, 50, 2), 14u);
    EXPECT_EQ(F64At(b, 52), 400.0);
    EXPECT_EQ(F64At(b, 60), 0.902);
    EXPECT_EQ(F64At(b, 68), 12.5);
    EXPECT_EQ(F64At(b, 100), 0.0);
    // The doubles run unbroken from 52; the two complex values take 108 to 139, real part before
    // imaginary, so 0.003 lands at 132.
    EXPECT_EQ(F64At(b, 108), 0.01);
    EXPECT_EQ(F64At(b, 132), 0.003);
    EXPECT_EQ(I32At(b, 140), 0x00A5FF);
}

// Unlike ReadBytes, this helper uses a fresh folder for every call.
ReadOutcome ReadLine(const Bytes& bytes, WORD version, TransLine& line) {
    zt::TempDir dir;
    Spit(dir / "line.rec", bytes);
    const int h = FileOpen((dir / "line.rec").string(), fmOpenRead);
    const bool ok = ReadTransLineRecord(h, version, line);
    const std::int64_t pos = FileSeek(h, 0, SEEK_FROM_CURRENT);
    FileClose(h);
    return {ok, pos};
}

TEST(TransLineRecord, RoundTripKeepsEveryStoredField) {
    const TransLine t = SampleLine();
    const Bytes b = RecordOf(t);
    TransLine back;
    TransLine next;
    // Next is set in advance to show that the reader leaves the list link untouched.
    back.Next = &next;  // the list link is not part of the record
    const ReadOutcome r = ReadLine(b, WIRE_RECORD_VERSION, back);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.position, TRANSLINE_RECORD_SIZE);
    EXPECT_EQ(RecordOf(back), b);
    EXPECT_EQ(back.Next, &next);
    EXPECT_TRUE(back.Connected1);
    EXPECT_FALSE(back.Connected2);
}

TEST(TransLineRecord, OtherVersionsTruncationAndBadFlagsAreRefused) {
    const Bytes good = RecordOf(SampleLine());
    Bytes badFlag = good;
    // Byte 49 is the second connection flag; 2 is neither 0 nor 1.
    badFlag[49] = 2;
    struct Case {
        const char* what;
        Bytes bytes;
        WORD version;
    };
    // For lines, both neighbours of the current version are refused, and truncation is tested at 0
    // bytes, half a record and one byte short.
    const Case cases[] = {
        {"older version", good, 84},
        {"newer version", good, 86},
        {"empty", Bytes{}, WIRE_RECORD_VERSION},
        {"one byte short", Bytes(good.begin(), good.end() - 1), WIRE_RECORD_VERSION},
        {"half a record", Bytes(good.begin(), good.begin() + 72), WIRE_RECORD_VERSION},
        {"connection flag neither 0 nor 1", badFlag, WIRE_RECORD_VERSION},
    };
    for (const Case& c : cases) {
        TransLine line;
        // The default line's bytes, so each refusal can be shown to leave the line as it was.
        const Bytes before = RecordOf(line);
        const ReadOutcome r = ReadLine(c.bytes, c.version, line);
        EXPECT_FALSE(r.ok) << c.what;
        // Refusal also requires the file position to be back at 0.
        EXPECT_EQ(r.position, 0) << c.what;
        EXPECT_EQ(RecordOf(line), before) << c.what;
    }
}

}  // namespace
