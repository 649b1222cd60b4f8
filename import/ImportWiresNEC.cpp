/*
 * Reads the whole deck behind an open file handle into one string and passes it to the NEC
 * importer, which builds the model into the caller's lists and writes control values through
 * pointers to the caller's variables. When the deck cannot be read, the importer is run without
 * text instead. Afterwards the optional report is copied from the importer's findings, and the
 * return value says whether a card was in error.
 */
#include "import/ImportWiresNEC.h"

#include <cstdint>
#include <new>
#include <stdexcept>
#include <string>

#include "import/NecImporter.h"
#include "platform/FileIO.h"

namespace {

// The whole deck as text; false when its length cannot be found, the text
// cannot be held in memory, or fewer characters than its length can be read.
bool ReadDeck(int iFileHandle, std::string& text) {
    // Seeking to the end yields the length, and a negative result means it could not be found; the
    // position is then set back to the start so that the read begins there.
    const std::int64_t length = FileSeek(iFileHandle, 0, SEEK_FROM_END);
    if (length < 0) return false;
    if (FileSeek(iFileHandle, 0, SEEK_FROM_START) != 0) return false;
    try {
        // Both allocation failures that assign can throw for a length too large to hold become a
        // plain false.
        text.assign(static_cast<std::size_t>(length), '\0');
    } catch (const std::bad_alloc&) {
        return false;
    } catch (const std::length_error&) {
        return false;
    }
    // An empty deck is read as empty text, with no call to FileRead.
    if (length == 0) return true;
    // A read that returns fewer bytes than the length counts as unreadable.
    return FileRead(iFileHandle, text.data(), text.size()) == length;
}

}  // namespace

bool ImportWiresNEC(const int& iFileHandle, WireList* wirelist, ConnectList* connectlist,
                    TransLineList* translinelist, AnsiString& CMlines, bool& FlagWireAdded, double& FreqType,
                    double& FreqSteps, double& Freq, double& FreqInc, double& GE, double& GNtype,
                    double& GNscreen, double& Epsilon, double& Sigma, double& RadialsLength,
                    double& RadialsRadius, double& RP, double& Ntheta, double& Nphi, double& Theta0,
                    double& Phi0, double& ThetaInc, double& PhiInc, double& Rdist, double& XQ,
                    DeckReport* report) {
    // Only the addresses are handed over, so a value the deck does not set keeps what the caller
    // put there.
    const nec::ControlValues values{&FreqType,      &FreqSteps, &Freq,    &FreqInc, &GE,
                                    &GNtype,        &GNscreen,  &Epsilon, &Sigma,   &RadialsLength,
                                    &RadialsRadius, &RP,        &Ntheta,  &Nphi,    &Theta0,
                                    &Phi0,          &ThetaInc,  &PhiInc,  &Rdist,   &XQ};
    nec::NecImporter importer(wirelist, connectlist, translinelist, CMlines, FlagWireAdded, values);
    std::string text;
    if (ReadDeck(iFileHandle, text))
        importer.Run(std::move(text));
    else
        importer.RunUnreadable();
    if (report != nullptr) {
        report->errorLines = importer.ErrorCount();
        report->notBuilt = importer.NotBuilt();
        report->refusal = importer.Refusal();
        report->cautions = importer.Cautions();
        report->raised = importer.RaisedStructures();
        report->groundedRuns = importer.GroundedRuns();
        report->groundCardType = importer.GroundCardType();
        report->wireSegments = importer.WireSegments();
        report->loadLines = importer.LoadLines();
        report->loadsGivingPower = importer.LoadsGivingPower();
    }
    return importer.HasError();
}
