#pragma once
// Binary snapshots written beside the deck after the computations: the run
// settings (".emm") and the wire model (".wre"). Both begin with the 8-byte
// project header: the letters "ZELNOR" and the format version 85 as uint16.
// Little-endian; switches and enumerations as int32, counts as uint16;
// padding bytes are zero so that the same run gives the same bytes.
#include <cstdint>

#include "platform/Types.h"

class WireList;
class TransLineList;

constexpr WORD SNAPSHOT_VERSION = 85;

// Size of the settings snapshot for a list of nFreq frequencies.
constexpr std::uint64_t ConfigSnapshotBytes(WORD nFreq) { return 767 + 8 * std::uint64_t{nFreq}; }

// Writes the settings snapshot of EMSetup::Config at the current position of
// the open file. False when the file did not take every byte.
bool SaveConfig(const int& iFileHandle);

// Writes the header, the wire count, each wire (kind, record, loads, sources)
// and, with bSaveTL, the transmission-line block. False when the file did not
// take every byte.
bool SaveWires(const int& iFileHandle, WireList* wirelist, TransLineList* translinelist, const bool& bSaveTL);
