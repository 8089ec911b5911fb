// The home record on disk: a small file beside the settings file ("pelmora.home" beside
// "pelmora.ini") that holds what a return home puts back, written before a temporary display
// switch and removed by the return.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "launch/home_record.h"

namespace pelmora {

// The settings file's path with ".home" in place of ".ini".
std::string HomeRecordPath();

// Writes the record through a temporary file renamed over the old one, so that a crash never
// leaves half a record. False when any step failed (the old record, if any, is then unchanged).
bool WriteHomeRecord(const std::string& path, const HomeRecord& record);
// The file's text, or nullopt when there is no record; a file too large to be a record reads as
// the empty text (a torn record).
std::optional<std::string> ReadHomeRecordText(const std::string& path);
void RemoveHomeRecord(const std::string& path);

// The creation time (100-ns ticks) of this process, and of the running process with id `pid`
// (nullopt when no such process runs or it cannot be asked).
std::uint64_t OwnProcessStartTime();
std::optional<std::uint64_t> ProcessStartTime(std::uint32_t pid);

}  // namespace pelmora
