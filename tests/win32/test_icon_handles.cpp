// The toolbar build holds no icon and no GDI object per entry: every icon the lookup extracts is
// destroyed right after it is drawn, and what the build's cache keeps is ordinary memory. A bar of
// thousands of distinct programs would otherwise reach Windows' per-process limits (10,000 USER and
// 10,000 GDI objects by default), after which later buttons stay blank; Wine has no such limit, so
// only counting the objects shows the fault.
//
// The objects are counted as support/gui_objects.h says: GetGuiResources on Windows, Wine's handle
// tables under Wine (whose GetGuiResources answers 0). A first test makes sure the count sees
// objects come and go, so that an unchanged count means something.
//
// The build runs through the bar's own ToolbarBuild (its icon cache, its image list, its toolbar).
// The entries' files are distinct names that the extractor hook answers with real icons of the
// system's shell32.dll, so that every entry is a new extraction; the hook also checks that the
// icon it handed out before was destroyed by the time the next is asked for.
#include <gtest/gtest.h>
#include <windows.h>
#include <shellapi.h>

#include <algorithm>
#include <cstdlib>
#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "bar/toolbar_build_win.h"
#include "components/image_list_win.h"
#include "components/picture_box_win.h"
#include "components/toolbar_win.h"
#include "icons/icon_lookup_win.h"
#include "platform/handles_win.h"
#include "support/gui_objects.h"

namespace pelmora {
namespace {

// Whether `icon` is still a live icon of this process.
bool IconLives(HICON icon) {
  ICONINFO info{};
  if (!::GetIconInfo(icon, &info)) return false;
  if (info.hbmColor) ::DeleteObject(info.hbmColor);
  if (info.hbmMask) ::DeleteObject(info.hbmMask);
  return true;
}

std::string ShellLibrary() { return GetSystemDirPath() + "\\shell32.dll"; }

// The system's shell library icons, the first `count` that exist.
int ShellIconCount() {
  return static_cast<int>(reinterpret_cast<std::uintptr_t>(::ExtractIconA(::GetModuleHandleA(nullptr),
                                                                          ShellLibrary().c_str(), UINT(-1))));
}

class IconHandles : public ::testing::Test {
 protected:
  void SetUp() override {
    shell_icons_ = ShellIconCount();
    ASSERT_GT(shell_icons_, 10) << "shell32.dll holds too few icons";
    // A program's file "prog<i>.exe" has the shell library's icon i (modulo its count); every
    // other file asked for (the lookup's later stages) has none.
    previous_ = SetIconExtractor([this](const std::string& file, int index) -> HICON {
      ++asked_;
      if (last_ != nullptr && IconLives(last_)) ++alive_at_next_;
      last_ = nullptr;
      const size_t at = file.find("\\prog");
      if (at == std::string::npos || index != 0) return nullptr;
      const int n = std::atoi(file.c_str() + at + 5);
      const HICON icon = ExtractIconFromFile(ShellLibrary(), n % shell_icons_);
      if (reinterpret_cast<std::uintptr_t>(icon) > 1) {
        handed_.push_back(icon);
        last_ = icon;
      }
      return icon;
    });
    parent_ = ::CreateWindowExA(0, "STATIC", "icon handles", WS_POPUP, 0, 0, 400, 300, nullptr, nullptr,
                                ::GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(parent_, nullptr);
    ASSERT_TRUE(toolbar_.Create(parent_, 100));
    own_icon_ = ::LoadIcon(nullptr, IDI_APPLICATION);
  }
  void TearDown() override {
    SetIconExtractor(std::move(previous_));
    if (parent_) ::DestroyWindow(parent_);
  }

  // A build of entries 2 to count + 1, each a program "C:\pelmora-none\prog<i>.exe"; `sample` is
  // called after every `every` entries with the build (and its cache) still alive.
  template <typename F>
  void Build(int count, int every, F sample) {
    ToolbarBuild build(toolbar_, images_, surface_, own_icon_);
    build.Reset(16);
    for (int i = 2; i <= count + 1; ++i) {
      LaunchEntry entry;
      entry.Srcpath = "C:\\pelmora-none\\prog" + std::to_string(i) + ".exe";
      build.Append(i, entry);
      if ((i - 1) % every == 0) sample();
    }
    build.Finish();
    sample();
  }

  int shell_icons_ = 0;
  IconExtractor previous_;
  std::vector<HICON> handed_;
  HICON last_ = nullptr;
  int asked_ = 0;
  int alive_at_next_ = 0;  // extractions that found the icon handed out before still alive
  HWND parent_ = nullptr;
  Toolbar toolbar_;
  ImageList images_;
  PictureBox surface_{32, 32};
  HICON own_icon_ = nullptr;
};

TEST_F(IconHandles, TheCountSeesIconsAndGdiObjectsComeAndGo) {
  std::printf("[ win32 ] counted by %s\n", GuiObjectsMeasure());
  const GuiObjects before = CountGuiObjects();
  std::vector<HICON> icons;
  std::vector<HBITMAP> bitmaps;
  for (int i = 0; i < 20; ++i) {
    icons.push_back(ExtractIconFromFile(ShellLibrary(), i));
    bitmaps.push_back(::CreateBitmap(4, 4, 1, 32, nullptr));
  }
  const GuiObjects with = CountGuiObjects();
  for (HICON icon : icons) ::DestroyIcon(icon);
  for (HBITMAP bitmap : bitmaps) ::DeleteObject(bitmap);
  const GuiObjects after = CountGuiObjects();
  // An icon is a USER object that holds GDI bitmaps of its own on Windows; Wine keeps its bitmaps
  // inside the icon. Either way the 20 bitmaps and the 20 icons show.
  EXPECT_GE(with.gdi - before.gdi, 20);
  EXPECT_GE(with.user - before.user, 20);
  EXPECT_EQ(after.gdi, before.gdi);
  EXPECT_EQ(after.user, before.user);
}

TEST_F(IconHandles, ABuildOfThousandsOfDistinctProgramsHoldsNoIconAndNoGdiObjectPerEntry) {
  constexpr int kEntries = 2000;
  const GuiObjects before = CountGuiObjects();
  GuiObjects peak = before;
  Build(kEntries, 250, [&] {
    const GuiObjects now = CountGuiObjects();
    peak.gdi = std::max(peak.gdi, now.gdi);
    peak.user = std::max(peak.user, now.user);
  });
  const GuiObjects after = CountGuiObjects();
  std::printf("[ win32 ] %d entries: GDI objects %ld before, peak %ld, after %ld; USER objects %ld before, peak "
              "%ld, after %ld; %zu icons extracted\n",
              kEntries, before.gdi, peak.gdi, after.gdi, before.user, peak.user, after.user, handed_.size());
  ASSERT_EQ(static_cast<int>(handed_.size()), kEntries) << "every entry is a distinct program with an icon";
  EXPECT_EQ(toolbar_.Count(), kEntries + 1);
  // Each icon is gone before the next is asked for; none is left once the build is over.
  EXPECT_EQ(alive_at_next_, 0);
  EXPECT_EQ(std::count_if(handed_.begin(), handed_.end(), IconLives), 0);
  // The image list holds its pictures in a few bitmaps whatever their number: a handful of GDI
  // objects more at most, never one per entry.
  EXPECT_LE(peak.gdi - before.gdi, 16);
  EXPECT_LE(peak.user - before.user, 2);
  EXPECT_LE(after.user, before.user);
}

TEST_F(IconHandles, PastItsLimitTheCacheExtractsTheOldestAgainAndDrawsItTheSame) {
  constexpr int kDistinct = static_cast<int>(IconLookupCache::kMaxPictures) + 10;
  IconLookupCache cache;
  auto picture = [&](int n) {
    DrawFileIcon("C:\\pelmora-none\\prog" + std::to_string(n) + ".exe", surface_, &cache);
    std::vector<COLORREF> pixels;
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 32; ++x) pixels.push_back(::GetPixel(surface_.Dc(), x, y));
    return pixels;
  };
  const std::vector<COLORREF> first = picture(1);
  const std::vector<COLORREF> second = picture(2);
  ASSERT_NE(first, second) << "two different shell icons were to be drawn";
  // Asked again at once: drawn from the cache, no new extraction.
  const int asked = asked_;
  EXPECT_EQ(picture(1), first);
  EXPECT_EQ(asked_, asked);
  for (int n = 3; n <= kDistinct; ++n) picture(n);
  EXPECT_EQ(cache.pictures(), IconLookupCache::kMaxPictures);
  // Entry 1 went first: it is extracted again, and drawn exactly as before.
  const int before_again = asked_;
  EXPECT_EQ(picture(1), first);
  EXPECT_EQ(asked_, before_again + 1);
  EXPECT_EQ(std::count_if(handed_.begin(), handed_.end(), IconLives), 0);
}

}  // namespace
}  // namespace pelmora
