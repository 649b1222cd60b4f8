#pragma once
// Fixed-width integer names used by every record and count of the model.
#include <cstdint>

using BYTE = std::uint8_t;   // 8-bit unsigned
using WORD = std::uint16_t;  // 16-bit unsigned: every count and index of the model and records
using UINT64 = std::uint64_t;
