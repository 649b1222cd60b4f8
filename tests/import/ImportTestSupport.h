#pragma once
// A fresh model and control values for one import of a deck text.
#include <cstddef>
#include <string>
#include <vector>

#include "import/NecImporter.h"
#include "model/TransLine.h"
#include "model/WireList.h"
#include "platform/AnsiString.h"
#include "records/Configuration.h"
#include "support/WireModel.h"

namespace it {

struct Controls {
    double FreqType = 0, FreqSteps = 0, Freq = 0, FreqInc = 0;
    double GE = -2, GNtype = -2, GNscreen = 0, Epsilon = 0, Sigma = 0, RadialsLength = 0, RadialsRadius = 0;
    double RP = -1, Ntheta = 0, Nphi = 0, Theta0 = 0, Phi0 = 0, ThetaInc = 0, PhiInc = 0, Rdist = 0;
    double XQ = 1;

    nec::ControlValues Refs() {
        return {&FreqType, &FreqSteps, &Freq,          &FreqInc,       &GE,    &GNtype, &GNscreen,
                &Epsilon,  &Sigma,     &RadialsLength, &RadialsRadius, &RP,    &Ntheta, &Nphi,
                &Theta0,   &Phi0,      &ThetaInc,      &PhiInc,        &Rdist, &XQ};
    }
};

// The lists as the driver links them with the importer's own outputs, the
// configuration at its defaults.
struct Model : zt::Model {
    AnsiString CMlines;
    bool FlagWireAdded = true;
    Controls values;

    Model() { SetConfigDefaults(); }
};

// Imports the deck into m and returns the importer for a look at its tables.
struct Import {
    Model m;
    nec::NecImporter importer;

    explicit Import(const std::string& deck)
        : importer(&m.wires, &m.connects, &m.lines, m.CMlines, m.FlagWireAdded, m.values.Refs()) {
        importer.Run(deck);
    }
    const std::string& Errors() const { return importer.ErrorLines(); }
    // The error report, a line each, without its line ends.
    std::vector<std::string> ErrorList() const {
        std::vector<std::string> lines;
        const std::string& text = Errors();
        for (std::size_t at = 0; at < text.size();) {
            const std::size_t end = text.find("\r\n", at);
            lines.push_back(text.substr(at, end - at));
            at = end == std::string::npos ? text.size() : end + 2;
        }
        return lines;
    }
};

}  // namespace it
