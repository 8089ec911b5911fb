// The GDI and USER objects the bar's start-up holds while it builds the toolbar of a bar of many
// distinct programs: the object counts before the start-up, their peak during the build (read every
// 250 icon extractions), and with the bar up. Windows refuses new objects to a process past 10,000
// of either kind by default; Wine has no such limit, so only the counts show how near a build comes.
//
//   bench_win_handles_bench [N]      (N entries, 5000 by default)
//
// The entries name N distinct programs "C:\pelmora-bench\prog<i>.exe"; the extractor hook answers
// each with a real extraction of an icon of the system's shell32.dll, so that every entry costs one
// icon as a distinct program would. The counts are those of tests/win32/support/gui_objects.h
// (GetGuiResources on Windows, Wine's handle tables under Wine). Prints figures; judges nothing.
#include <windows.h>
#include <shellapi.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "bar/form_main_win.h"
#include "icons/icon_lookup_win.h"
#include "storage/settings_file_win.h"
#include "support/gui_objects.h"

int main(int argc, char** argv) {
  const int n = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5000;
  const std::string shell = pelmora::GetSystemDirPath() + "\\shell32.dll";
  const int shell_icons = static_cast<int>(
      reinterpret_cast<std::uintptr_t>(::ExtractIconA(::GetModuleHandleA(nullptr), shell.c_str(), UINT(-1))));
  if (shell_icons < 1) {
    std::printf("no icons in %s\n", shell.c_str());
    return 1;
  }
  {
    std::ofstream ini(pelmora::IniPath(), std::ios::binary | std::ios::trunc);
    ini << "[main]\r\nentry=" << n + 1 << "\r\nIconSize=32\r\n";
    for (int i = 2; i <= n + 1; ++i) ini << i << "=e" << i << "\r\n";
    for (int i = 2; i <= n + 1; ++i) ini << "[e" << i << "]\r\nSrcpath=C:\\pelmora-bench\\prog" << i << ".exe\r\n";
  }

  const pelmora::GuiObjects before = pelmora::CountGuiObjects();
  pelmora::GuiObjects peak = before;
  int extractions = 0;
  pelmora::SetIconExtractor([&](const std::string& file, int index) -> HICON {
    if (++extractions % 250 == 0) {
      const pelmora::GuiObjects now = pelmora::CountGuiObjects();
      peak.gdi = std::max(peak.gdi, now.gdi);
      peak.user = std::max(peak.user, now.user);
    }
    const size_t at = file.find("\\prog");
    if (at == std::string::npos || index != 0) return nullptr;
    return pelmora::ExtractIconFromFile(shell, std::atoi(file.c_str() + at + 5) % shell_icons);
  });
  const auto start = std::chrono::steady_clock::now();
  auto form = pelmora::FormMain::Create(::GetModuleHandleA(nullptr));
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const pelmora::GuiObjects up = pelmora::CountGuiObjects();
  peak.gdi = std::max(peak.gdi, up.gdi);
  peak.user = std::max(peak.user, up.user);
  pelmora::SetIconExtractor(nullptr);

  std::printf("Objects of the start-up's toolbar build, %d entries of distinct programs (%d icons extracted, "
              "%.2f s), counted by %s:\n",
              n, extractions, seconds, pelmora::GuiObjectsMeasure());
  std::printf("  %-12s %7s %7s %12s\n", "", "before", "peak", "bar up");
  std::printf("  %-12s %7ld %7ld %12ld\n", "GDI objects", before.gdi, peak.gdi, up.gdi);
  std::printf("  %-12s %7ld %7ld %12ld\n", "USER objects", before.user, peak.user, up.user);
  std::printf("  (Windows' default limit per process: 10000 of each)\n");
  form.reset();
  ::DeleteFileA(pelmora::IniPath().c_str());
  return form == nullptr ? 0 : 1;
}
