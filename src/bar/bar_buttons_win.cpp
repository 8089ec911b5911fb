#include "bar/bar_buttons_win.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "bar/bar_rules.h"
#include "bar/toolbar_build_win.h"
#include "launch/launch_rules.h"
#include "storage/code_page_win.h"
#include "storage/main_keys.h"
#include "storage/number_rule.h"
#include "storage/settings_file_win.h"

namespace pelmora {

bool BarButtons::Create(HWND bar, int toolbar_id, HICON own_icon) {
  own_icon_ = own_icon;
  if (!tl1_.Create(bar, toolbar_id)) return false;
  // Picture1 holds one icon at the system's icon size (its 492 twips, rounded to pixels, would add
  // a sliver of background that blurs every scaled image).
  picture1_ = std::make_unique<PictureBox>(::GetSystemMetrics(SM_CXICON), ::GetSystemMetrics(SM_CYICON),
                                           ::GetSysColor(COLOR_BTNFACE));
  return true;
}

void BarButtons::ResetToFirst(int image_size) {
  ToolbarBuild build(tl1_, image_list1_, *picture1_, own_icon_);
  build.Reset(image_size);
  build.Finish();
}

bool BarButtons::LoadEntries(const IniDocument& settings) {
  // Fewer than two entries: the table and the toolbar stay as they are.
  const double count = ParseNumber(ReadIni(settings, kMainSection, kMainEntry.name));
  if (count < 2) return false;
  const auto n = RoundToInt32(std::min(count, static_cast<double>(kMaxEntries)));
  if (!n) return false;
  // A file that lists more entries than a build loads keeps the rest at the next save.
  const double listed = std::nearbyint(count);  // rounded as the count is, halves to even
  unloaded_entries_.reset();
  if (listed > *n) unloaded_entries_ = UnloadedEntries{*n, listed};

  // The table keeps the entries that remain (entry 1 among them).
  entries_.Resize(*n);

  // Entries 2 to n from their sections. A failing step leaves what it would have set as it was.
  for (int i = 2; i <= *n; ++i) {
    LaunchEntry& entry = entries_[i];
    entry.Section = ReadIni(settings, kMainSection, std::to_string(i));
    ReadEntryFromSection(settings, *entry.Section, entry);
  }
  return true;
}

void BarButtons::Rebuild(int image_size) {
  // The toolbar cleared, button 1 at the image size, then one button per entry.
  ToolbarBuild build(tl1_, image_list1_, *picture1_, own_icon_);
  build.Reset(image_size);
  for (int i = 2; i <= entries_.Count(); ++i) build.Append(i, entries_[i]);
  build.Finish();
}

int BarButtons::Append(const std::string& path) {
  // Entry n, its image and its button; the tip is the button label, the section a name of its own.
  const int n = tl1_.Count() + 1;
  const std::shared_ptr<const CodePage> code_page = SystemCodePage();
  LaunchEntry entry;
  entry.Srcpath = path;
  entry.ButtonNum = n;
  entry.StartIn = FolderOf(path, *code_page);  // a new entry's program starts in its own folder
  std::vector<std::string> taken;
  for (int i = 2; i < n && i <= entries_.Count(); ++i)
    if (entries_[i].Section) taken.push_back(*entries_[i].Section);
  entry.Section = NewSectionName(ButtonLabel(ListedName(path).value_or(""), *code_page), path, taken, *code_page);
  entries_.Resize(n);
  entries_[n] = entry;
  ToolbarBuild build(tl1_, image_list1_, *picture1_, own_icon_);
  build.Append(n, entry);
  build.Finish();
  return n;
}

bool BarButtons::TakeBackLast(int n) {
  if (entries_.Count() != n || tl1_.Count() != n) return false;
  tl1_.RemoveLast();
  image_list1_.RemoveLast();
  entries_.Resize(n - 1);
  return true;
}

bool BarButtons::Remove(int d, int image_size) {
  if (d < 2 || !entries_.Has(d)) return false;
  entries_.Remove(d);
  Rebuild(image_size);
  return true;
}

double BarButtons::RowWidth() const { return kCommand1Width + tl1_.ButtonWidth() * tl1_.Count(); }

}  // namespace pelmora
