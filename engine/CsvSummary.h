#pragma once
// The ";"-separated summary of a run, one row per frequency: the input
// impedance of the first source with its reflection coefficient, VSWR and
// S11 against RefImpedance, and with the far field the directivity, gain,
// efficiency, direction of the maximum and the front-to-rear and
// front-to-back ratios of the two cuts through it.
//
// Lines end with CR LF; every cell ends with ";". The numbers of the rows
// carry the decimal separator of the user's numeric locale (as LC_ALL,
// LC_NUMERIC or LANG set it); the console keeps the point.
// Nothing is written for a run excited by an incident wave or without a
// source. A failure to create or write the file, or a record that does not
// fit the model, prints an "Error: ..." line, waits for Enter and leaves no
// CSV behind; the writers then return false.
#include <string>
#include <vector>

#include "platform/Complex.h"
#include "platform/Types.h"
#include "records/PatternGrid.h"

class WireList;
class ConnectList;
class GNDConnectList;
class TransLineList;

// For a run that replaces its results as one set: the writer leaves the
// finished summary under a fresh name beside OutputFile (staged) and touches
// no CSV of an earlier run; when it fails, cause says why. Neither set: the
// run produces no CSV (no source, an incident wave).
struct CsvStaging {
    std::string staged;
    std::string cause;
};

// Impedance columns only. Opens and closes CurrentFile (the currents records) itself.
bool ExportInputImpedance(const std::string& CurrentFile, const std::string& OutputFile, WireList* wirelist,
                          ConnectList* connectlist, GNDConnectList* gndconnectlist,
                          TransLineList* translinelist, CsvStaging* staging = nullptr);

// All columns, from the four record files open for reading; the handles stay open.
// With figures given, a row i for which it holds false (a frequency that
// failed the power check) leaves its nine far-field cells empty.
bool ExportResults(int& iFileCurrent, int& iFileEphi, int& iFileEtheta, int& iFilePoynting,
                   const std::string& OutputFile, WireList* wirelist, ConnectList* connectlist,
                   GNDConnectList* gndconnectlist, TransLineList* translinelist,
                   CsvStaging* staging = nullptr, const std::vector<bool>* figures = nullptr);

// The row number, the frequency and the far-field columns, from the three
// far-field record files named by path.
bool ExportFarField(const std::string& EphiFile, const std::string& EthetaFile,
                    const std::string& PoyntingFile, const std::string& OutputFile,
                    TransLineList* translinelist);

// The first figure of a run that is not a finite number, as "<figure> at <f>
// MHz" (the figure being "current" or a CSV column), or "" when there is none
// or the records cannot be read. A run with such a figure has failed, even
// where the CSV could still be written. The currents records give the
// currents and the impedance columns; the three far-field record files the
// far-field columns and then the field values themselves. A run excited by an
// incident wave has no input power, so its directivity, gain and efficiency
// mean nothing: only its field values are checked.
std::string NonFiniteCurrentFigure(const std::string& CurrentFile, WireList* wirelist,
                                   ConnectList* connectlist, GNDConnectList* gndconnectlist,
                                   TransLineList* translinelist);
// With figures given, the rows for which it holds false have no far-field
// figures: only their field values are checked.
std::string NonFiniteFarFieldFigure(const std::string& EphiFile, const std::string& EthetaFile,
                                    const std::string& PoyntingFile, TransLineList* translinelist,
                                    const std::vector<bool>* figures = nullptr);

// The cells of one row, each ending with ";" (exposed for the tests).
// Rin, Xin, Re(Rho), Im(Rho), VSWR, S11 of the impedance Z against R0.
std::string ImpedanceCells(const dComplex& Z, const double& R0);
// Dir., Gain, Eff., Theta(max), Phi(max), F/R H, F/B H, F/R V, F/B V from one
// power-figure record and the two cuts' ratios (front-to-rear real, front-to-back
// imaginary). The radiated power follows the configuration's ground.
std::string FarFieldCells(double Pmax, double Pav, double PhiMax, double ThetaMax, double Win, double Wloss,
                          const dComplex& ratiosH, const dComplex& ratiosV, bool lossyLines);
