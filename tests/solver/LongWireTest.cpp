// A wire with the largest piece count a model allows (65535 unknowns on one
// wire): its column against a junction unknown is filled to the last row.
#include <gtest/gtest.h>

#include <vector>

#include "FillModels.h"
#include "model/WireList.h"

namespace {

TEST(LongWire, ColumnAgainstJunctionReachesTheLastOf65535Rows) {
    filltest::ResetConfig();
    filltest::SetFrequency(299792458.0);  // wavelength 1 m
    constexpr WORD kPieces = 65535;
    // 1 mm pieces along z; the junction of two short wires stands beside its start.
    auto* longWire = new Linear();
    longWire->Put(kPieces, CIRCULAR, 0.0001, 0.0001, 0.0, 1.0, 1.0, 0.0);
    longWire->Put_0(0.0, 0.0, 0.0, 0.0, 0.0, 65.536, true);
    auto* a = new Linear();
    a->Put(2, CIRCULAR, 0.001, 0.001, 0.0, 1.0, 1.0, 0.0);
    a->Put_0(0.05, 0.0, 0.2, 0.05, 0.0, 0.3, true);
    auto* b = new Linear();
    b->Put(2, CIRCULAR, 0.001, 0.001, 0.0, 1.0, 1.0, 0.0);
    b->Put_0(0.05, 0.0, 0.3, 0.05, 0.1, 0.3, true);
    Connection junction;
    junction.wire1 = a;
    junction.WirePoint1 = END;
    junction.wire2 = b;
    junction.WirePoint2 = START;

    // One column: every row pointer into a block one entry wide.
    std::vector<dComplex> column(kPieces, dComplex{NAN, NAN});
    std::vector<dComplex*> rows(kPieces);
    for (std::size_t r = 0; r < kPieces; r++) rows[r] = column.data() + r;
    MMutual(longWire, &junction, rows.data(), kPieces, 0, 0);

    for (WORD k : {WORD{0}, WORD{200}, WORD{40000}, WORD{kPieces - 1}}) {
        const dComplex e = Zcnt_cnt(longWire, END, k, longWire, START, static_cast<WORD>(k + 1), a, END,
                                    a->Segments, b, START, 0);
        EXPECT_EQ(column[k].Re, e.Re) << "row " << k;
        EXPECT_EQ(column[k].Im, e.Im) << "row " << k;
    }
    for (std::size_t k = 0; k < kPieces; k++) ASSERT_TRUE(cfinite(column[k])) << "row " << k;
    longWire->Delete();
    a->Delete();
    b->Delete();
}

}  // namespace
