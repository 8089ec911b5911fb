#include "launch/display_settings_win.h"

#include "launch/display_mode.h"
#include "platform/pending_events_win.h"

namespace pelmora {
namespace {

// The module's record: every call that changes the mode fills it afresh by enumeration first.
DEVMODEA g_mode_record{};

static_assert(kDisplayModeFields ==
              (DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT | DM_DISPLAYFREQUENCY | DM_PAPERWIDTH));

constexpr DWORD kTestDurationMs = 3000;
constexpr std::int32_t kModeInUse = -1;  // ENUM_CURRENT_SETTINGS

DisplayModeRecord FromDevMode(const DEVMODEA& d) {
  return DisplayModeRecord{d.dmFields, d.dmPelsWidth, d.dmPelsHeight, d.dmDisplayFrequency, d.dmBitsPerPel};
}

void IntoDevMode(const DisplayModeRecord& m, DEVMODEA& d) {
  d.dmFields = m.fields;
  d.dmPelsWidth = m.width;
  d.dmPelsHeight = m.height;
  d.dmDisplayFrequency = m.frequency;
  d.dmBitsPerPel = m.bits_per_pel;
}

// Fills the module's record with a mode; a failed enumeration is not noticed, the change is then
// tried with what the record holds.
void FillModuleRecord(std::int32_t mode_number) {
  static_cast<void>(GetDisplayMode(mode_number, g_mode_record));
}

}  // namespace

bool GetDisplayMode(std::int32_t mode_number, DEVMODEA& record) {
  record.dmSize = sizeof(DEVMODEA);
  record.dmDriverExtra = 0;
  return ::EnumDisplaySettingsA(nullptr, static_cast<DWORD>(mode_number), &record) != FALSE;
}

namespace {

// The launch's switch: the mode in use with each number that reaches its threshold put in.
LONG SwitchToEntryMode(std::int32_t width, std::int32_t height, std::int32_t refresh, std::int32_t depth,
                       DWORD flags) {
  // The base is the mode in use, so that a number that is not given (an entry never set up holds
  // 0 everywhere) keeps what the display shows now rather than the driver's first listed mode.
  FillModuleRecord(kModeInUse);
  IntoDevMode(BuildDisplayMode(width, height, refresh, depth, FromDevMode(g_mode_record), kApplyThresholds),
              g_mode_record);
  return ::ChangeDisplaySettingsA(&g_mode_record, flags);
}

}  // namespace

LONG ApplyDisplayMode(std::int32_t width, std::int32_t height, std::int32_t refresh, std::int32_t depth) {
  return SwitchToEntryMode(width, height, refresh, depth, CDS_UPDATEREGISTRY);
}

LONG SwitchDisplayForNow(std::int32_t width, std::int32_t height, std::int32_t refresh, std::int32_t depth) {
  return SwitchToEntryMode(width, height, refresh, depth, CDS_FULLSCREEN);
}

LONG ReturnToDisplayMode(std::uint32_t width, std::uint32_t height, std::uint32_t bits_per_pel,
                         std::uint32_t frequency) {
  // The mode in use supplies what the record lacks; every field is named, as displays expect.
  DEVMODEA mode{};
  static_cast<void>(GetDisplayMode(kModeInUse, mode));
  if (width != 0 && height != 0) {
    mode.dmPelsWidth = width;
    mode.dmPelsHeight = height;
  }
  if (bits_per_pel != 0) mode.dmBitsPerPel = bits_per_pel;
  if (frequency > 1) mode.dmDisplayFrequency = frequency;
  mode.dmFields = DM_PELSWIDTH | DM_PELSHEIGHT | DM_BITSPERPEL | DM_DISPLAYFREQUENCY;
  return ::ChangeDisplaySettingsA(&mode, 0);
}

LONG TestDisplayMode(std::int32_t width, std::int32_t height, std::int32_t refresh, std::int32_t depth) {
  FillModuleRecord(kModeInUse);
  DEVMODEA saved = g_mode_record;
  IntoDevMode(BuildDisplayMode(width, height, refresh, depth, FromDevMode(g_mode_record), kTestThresholds),
              g_mode_record);
  // A mode the display refuses changes nothing; the wait and the switch back happen all the same.
  static_cast<void>(::ChangeDisplaySettingsA(&g_mode_record, 0));
  ProcessPendingEvents();
  ::Sleep(kTestDurationMs);
  return ::ChangeDisplaySettingsA(&saved, 0);
}

RECT GetDesktopRect() {
  RECT rect{};
  static_cast<void>(::GetWindowRect(::GetDesktopWindow(), &rect));
  return rect;
}

}  // namespace pelmora
