// Fuzzes the reading of the home record, the file a bar leaves beside its settings while a launch
// has the display switched.
// Input: the bytes of a file found where the record belongs.
// Invariants: reading never looks beyond the bytes (the sanitizers watch); a record that reads
// back is written again as exactly the same bytes, and those read back as the same record.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "launch/home_record.h"

namespace {

void Check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "invariant failed: %s\n", what);
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::optional<pelmora::HomeRecord> record = pelmora::ParseHomeRecord(bytes);
  if (!record) return 0;
  const std::string written = pelmora::FormatHomeRecord(*record);
  Check(written == bytes, "a record that reads back is written as the same bytes");
  const std::optional<pelmora::HomeRecord> again = pelmora::ParseHomeRecord(written);
  Check(again && *again == *record, "a written record reads back as itself");
  return 0;
}
