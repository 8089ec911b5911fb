// Times the bar's start-up with many entries in-process, and the share of its parts: the icon
// lookups, the directory look-ups for the tips, and the image list. Usage: bench_win_setload_bench [N]
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "bar/form_main_win.h"
#include "components/picture_box_win.h"
#include "icons/icon_lookup_win.h"
#include "storage/settings_file_win.h"

namespace {

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

std::string PathOf(int i) {
  switch (i % 4) {
    case 0: return "C:\\windows\\notepad.exe";
    case 1: return "C:\\windows\\regedit.exe";
    case 2: return "C:\\nothing\\document" + std::to_string(i) + ".txt";
    default: return "C:\\nothing\\missing" + std::to_string(i) + ".exe";
  }
}

}  // namespace

int main(int argc, char** argv) {
  // A count of 0 or a non-number gives entry=1 and no entry lines.
  const int n = argc > 1 ? std::atoi(argv[1]) : 1000;
  {
    // Written before Create so the start-up reads these entries: entry is n+1 because entries are
    // numbered from 2 to n+1, and each number i names its section e<i>.
    std::ofstream ini(pelmora::IniPath(), std::ios::binary | std::ios::trunc);
    ini << "[main]\r\nentry=" << n + 1 << "\r\nIconSize=32\r\n";
    for (int i = 2; i <= n + 1; ++i) ini << i << "=e" << i << "\r\n";
    for (int i = 2; i <= n + 1; ++i) ini << "[e" << i << "]\r\nSrcpath=" << PathOf(i) << "\r\nResX=800\r\n";
  }
  auto t = std::chrono::steady_clock::now();
  auto form = pelmora::FormMain::Create(GetModuleHandleA(nullptr));
  const double create = Seconds(t);

  pelmora::PictureBox surface(33, 33);
  t = std::chrono::steady_clock::now();
  {
    // One cache for all n lookups, as in one build.
    pelmora::IconLookupCache cache;
    for (int i = 2; i <= n + 1; ++i) pelmora::DrawFileIcon(PathOf(i), surface, &cache);
  }
  const double icons_cached = Seconds(t);
  t = std::chrono::steady_clock::now();
  // The tips' directory look-up alone; a handle is closed only when a file was found.
  for (int i = 2; i <= n + 1; ++i) {
    WIN32_FIND_DATAA found;
    const HANDLE h = FindFirstFileA(PathOf(i).c_str(), &found);
    if (h != INVALID_HANDLE_VALUE) FindClose(h);
  }
  const double lookups = Seconds(t);
  t = std::chrono::steady_clock::now();
  {
    pelmora::ImageList list;
    // One image copied once and added n times, so the time is that of the list alone.
    pelmora::UniqueBitmap image(surface.CopyImage());
    for (int i = 2; i <= n + 1; ++i) list.AddPicture(i, "tag" + std::to_string(i), image.get(), surface.Background());
  }
  const double images = Seconds(t);
  t = std::chrono::steady_clock::now();
  {
    // Buttons 1..n on a toolbar of the form's window; it is destroyed inside the block so it does
    // not remain on the form.
    pelmora::Toolbar bar;
    bar.Create(form->hwnd(), 999);
    pelmora::ImageList list;
    bar.SetImageList(&list);
    for (int i = 1; i <= n; ++i) bar.AddButton(i, "tag" + std::to_string(i), "tag1");
    DestroyWindow(bar.Handle());
  }
  const double buttons = Seconds(t);
  std::printf("images %.3f s, buttons %.3f s\n", images, buttons);
  t = std::chrono::steady_clock::now();
  // Timed on the form already up, after the separate part timings.
  form->SetLoad();
  const double rebuild = Seconds(t);
  std::printf("entries %d: start-up %.3f s, rebuild %.3f s; of which icons %.3f s, tips %.3f s\n", n, create,
              rebuild, icons_cached, lookups);
  form.reset();
  // Removes the settings file written for the run.
  DeleteFileA(pelmora::IniPath().c_str());
  return 0;
}
