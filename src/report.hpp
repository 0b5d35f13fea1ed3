// The report: one line per disc, in input order, holding its count in decimal. Written to a
// file descriptor through a fixed buffer; every write is checked, so a full disk or a closed
// pipe is an error rather than a lost report. O(M).
#pragma once

#include <span>
#include <string>

#include "records.hpp"

namespace dc {

// Formats the report into a string (for tests and tools).
std::string formatReport(std::span<const int32_t> counts);

// Writes the report to `fd`. Returns 0 on success, otherwise the errno of the failed write.
int writeReport(int fd, std::span<const int32_t> counts);

}  // namespace dc
