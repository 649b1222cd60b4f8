#pragma once
// Binary records of the wires of every kind and of a transmission line, as
// the model snapshot stores them: little-endian, fields written one after the
// other without padding, doubles as IEEE 754 binary64.
//
// Writers are the virtual SaveToFile of each wire kind (each writes the
// common base record first) and TransLine::SaveToFile. The readers check every
// read: a format version they do not know, a record cut short or a mode value
// that no writer produces is refused, the object is left exactly as it was
// and the file position goes back to where the record began.
#include "model/CurvedWires.h"
#include "model/TransLine.h"
#include "model/Wire.h"
#include "platform/Types.h"

// Format version written into the snapshot header by the current writers.
constexpr WORD WIRE_RECORD_VERSION = 85;

// Byte counts of the fixed records.
constexpr int WIRE_BASE_RECORD_SIZE = 130;      // versions 26, 27, 30, 35 and 50 to 85
constexpr int WIRE_BASE_RECORD_SIZE_OLD = 106;  // versions up to 25: no coating fields
constexpr int TRANSLINE_RECORD_SIZE = 144;

// Size of the base record that a format version carries: 130, 106, or 0 for
// a version whose records this reader cannot take (28, 29, 31 to 34, 36 to
// 49, and every version newer than WIRE_RECORD_VERSION).
int WireBaseRecordSize(WORD version);

// Reads one wire record (base and kind part) of the given format version into
// a wire of the kind that the snapshot's kind tag named, and rebuilds it with
// its mode's construction operation keeping the stored Smin, Smax, p1 and p2.
// False when refused (see above) or when the stored geometry defines no curve.
// The kinds' virtual ReadFromFile call this.
bool ReadWireRecord(const int& iFileHandle, const WORD& version, Wire& wire);

// Reads one transmission-line record. Only the current format (85) carries
// line records; any other version is refused and the line left unchanged.
bool ReadTransLineRecord(const int& iFileHandle, const WORD& version, TransLine& line);
