// The home record: what a return home puts back (the display mode in use before a temporary switch,
// the screen-saver and CD-autorun values) and which bar process wrote it. It is written before the
// switch, so that a bar started after a crash can still return home.
//
// The text is small ASCII, one "key=value" per line, every line ending in CR LF:
//   PelmoraHomeRecord/1
//   writer_pid=4242
//   writer_started=133485408000000000
//   width=1024
//   height=768
//   bits_per_pel=32
//   frequency=60
//   screen_save_active="1"          or  none  (not readable)
//   cd_autorun=149                  or  none  (not readable or absent)
//   crc32=89ABCDEF
// The first line names the format and its version. The last line holds the CRC-32 of every byte
// before it, in eight upper-case hex digits, so a record cut short or damaged anywhere reads as torn.
// Numbers are plain decimal (no sign, no leading zero, within the field's type). The screen-saver text
// is written between double quotes with every byte outside printable ASCII, and '"' and '\', as \xHH
// (two upper-case hex digits): any registry text, CR, LF and NUL included, comes back unchanged.
// Every key is written once, in this order; a reader takes them in any order but rejects a missing,
// repeated or unknown key.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pelmora {

struct HomeRecord {
  std::uint32_t writer_pid = 0;
  std::uint64_t writer_started = 0;  // the writer process's creation time, 100-ns ticks (FILETIME)
  std::uint32_t width = 0, height = 0, bits_per_pel = 0, frequency = 0;  // the home mode
  std::optional<std::string> screen_save_active;  // "ScreenSaveActive" text before the launch; nullopt when unreadable
  std::optional<std::uint32_t> cd_autorun;  // CD-ROM "AutoRun" DWORD before the launch; nullopt when unreadable/absent
  friend bool operator==(const HomeRecord&, const HomeRecord&) = default;
};

// The CRC-32 of the record's last line (the common reflected polynomial 0xEDB88320, initial value and
// final XOR 0xFFFFFFFF: "123456789" gives 0xCBF43926).
std::uint32_t HomeRecordCrc32(std::string_view bytes);

std::string FormatHomeRecord(const HomeRecord& record);
// nullopt: torn (cut short, damaged) or foreign (not this format).
std::optional<HomeRecord> ParseHomeRecord(std::string_view text);

enum class HomeRecordAction { kRestore, kLeaveAlone, kDiscard };
// What start-up does with a record: kDiscard for nullopt (torn/foreign: removed, nothing restored);
// kLeaveAlone when a process with the record's pid runs and its creation time equals writer_started
// (the writer still runs and returns home itself);
// kRestore otherwise (no such process, or the pid was reused by a process started at another time).
HomeRecordAction JudgeHomeRecord(const std::optional<HomeRecord>& record,
                                 std::optional<std::uint64_t> live_start_of_pid);

}  // namespace pelmora
