// libFuzzer target: any byte string as a deck. The reader must never read
// outside the deck, never crash, and never leave a wire whose nodes are not
// finite points.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "import/NecImporter.h"
#include "model/TransLine.h"
#include "model/WireList.h"
#include "records/Configuration.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    SetConfigDefaults();
    WireList wires;
    ConnectList connects;
    TransLineList lines;
    wires.connectlist = &connects;
    AnsiString CMlines;
    bool added = false;
    double v[20] = {0, 0, 0, 0, -2, -2, 0, 0, 0, 0, 0, -1, 0, 0, 0, 0, 0, 0, 0, 1};
    const nec::ControlValues refs{&v[0],  &v[1],  &v[2],  &v[3],  &v[4],  &v[5],  &v[6],
                                  &v[7],  &v[8],  &v[9],  &v[10], &v[11], &v[12], &v[13],
                                  &v[14], &v[15], &v[16], &v[17], &v[18], &v[19]};
    nec::NecImporter importer(&wires, &connects, &lines, CMlines, added, refs);
    importer.Run(std::string(reinterpret_cast<const char*>(data), size));
    // Every line not built is named by its line number.
    for (const std::string& line : importer.NotBuilt())
        if (line.rfind("Line ", 0) != 0) std::abort();

    for (const Wire* w = wires.location; w != nullptr; w = w->Next) {
        if (w->Segments == 0 || !(w->radius > 0.0) || !std::isfinite(w->Ds)) std::abort();
        for (int k = 1; k <= w->Segments; ++k) {
            double x, y, z, dx, dy, dz;
            w->CurveXYZ(w->Smin + k * w->Ds, x, y, z, dx, dy, dz);
            if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z)) std::abort();
        }
    }
    return 0;
}
