// Adding one entry to a bar of many entries and removing one from it, against building the whole
// toolbar from the settings file, side by side. An addition should cost one entry's icon and tip,
// not a rebuild; a removal at most one rebuild. Usage: bench_win_entries_bench [N] [repeats]
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "bar/form_main_win.h"
#include "storage/settings_file_win.h"

namespace {

// Milliseconds from `since` to now, as a fraction, taken on the steady clock so that a change of
// the wall clock cannot skew a timing.
double Millis(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - since).count();
}

// The paths cycle with i mod 4: two programs under C:\windows, then a .txt and an .exe under
// C:\nothing; for example, i=6 gives "C:\nothing\document6.txt" and i=7 gives
// "C:\nothing\missing7.exe".
std::string PathOf(int i) {
  switch (i % 4) {
    case 0: return "C:\\windows\\notepad.exe";
    case 1: return "C:\\windows\\regedit.exe";
    case 2: return "C:\\nothing\\document" + std::to_string(i) + ".txt";
    default: return "C:\\nothing\\missing" + std::to_string(i) + ".exe";
  }
}

// Takes v by value, so sorting leaves the caller's samples unchanged; an even count takes the
// upper middle (four values give index 2), and an empty vector gives 0.
double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  const int n = argc > 1 ? std::atoi(argv[1]) : 1000;
  const int repeats = argc > 2 ? std::atoi(argv[2]) : 7;
  {
    std::ofstream ini(pelmora::IniPath(), std::ios::binary | std::ios::trunc);
    // Entries are numbered from 2 to n+1; with n=2 this writes 2=e2 and 3=e3 here, then sections
    // [e2] and [e3] below.
    ini << "[main]\r\nentry=" << n + 1 << "\r\nIconSize=32\r\n";
    for (int i = 2; i <= n + 1; ++i) ini << i << "=e" << i << "\r\n";
    for (int i = 2; i <= n + 1; ++i) ini << "[e" << i << "]\r\nSrcpath=" << PathOf(i) << "\r\nResX=800\r\n";
  }
  auto form = pelmora::FormMain::Create(GetModuleHandleA(nullptr));
  if (!form) return 1;

  std::vector<double> rebuild, add, remove_last, remove_middle;
  // Each repeat opens with SetLoad, so the previous repeat's addition and removals are undone
  // before anything is timed again.
  for (int r = 0; r < repeats; ++r) {
    auto t = std::chrono::steady_clock::now();
    form->SetLoad();
    rebuild.push_back(Millis(t));

    t = std::chrono::steady_clock::now();
    const int added = form->AppendEntry("C:\\windows\\winhlp32.exe");
    add.push_back(Millis(t));

    t = std::chrono::steady_clock::now();
    // Removes the entry just appended, which is the last-entry case.
    form->RemoveEntry(added);
    remove_last.push_back(Millis(t));

    t = std::chrono::steady_clock::now();
    form->RemoveEntry(n / 2);
    remove_middle.push_back(Millis(t));
  }
  std::printf("%d entries, median of %d runs (ms)\n", n, repeats);
  std::printf("%-34s %10s\n", "rebuild from the settings file", "");
  std::printf("%-34s %10.1f\n", "  SetLoad", Median(rebuild));
  std::printf("%-34s %10.1f  (%.4f rebuilds)\n", "add one entry (AppendEntry)", Median(add),
              Median(add) / Median(rebuild));
  std::printf("%-34s %10.1f  (%.2f rebuilds)\n", "remove the last entry", Median(remove_last),
              Median(remove_last) / Median(rebuild));
  std::printf("%-34s %10.1f  (%.2f rebuilds)\n", "remove an entry in the middle", Median(remove_middle),
              Median(remove_middle) / Median(rebuild));
  // The form is destroyed before its settings file is deleted.
  form.reset();
  DeleteFileA(pelmora::IniPath().c_str());
  return 0;
}
