#pragma once
// Numbers to text and back, and the conductor material table.
#include "platform/AnsiString.h"
#include "platform/Types.h"

// d with Configuration::SignificantDigits significant digits ("%1.*G"), in the
// numeric locale in force (the user's decimal separator).
AnsiString Rounded(const double& d);

// Number in deck text. The decimal separator is "." whatever the process
// locale. With Configuration::bCommaDecimal set, the first "." of S is first
// replaced by "," in place, and that "," is then the decimal separator.
// Text that is no number (trailing text, hex, "inf", "nan", out of range)
// throws std::invalid_argument; no value is returned then.
double To_Double(AnsiString& S);

// With Configuration::bCommaDecimal set, the first "," of S is replaced by "."
// in place; returns the text of S.
AnsiString To_String(AnsiString& S);

// Material number 1 to 23: sets S to the material's name and returns its
// resistivity in ohm metres (0 = perfect conductor). Any other number clears
// S and returns -1, which no material has.
double MaterialRes(const BYTE& i, AnsiString& S);
