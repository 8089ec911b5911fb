// BarButtons: the bar's buttons and the entries behind them, kept in step. It owns the toolbar
// tl1, its image list, the hidden drawing surface Picture1, the entry table and the entries of the
// settings file beyond those the last build loaded, and keeps the promise that entry i is button i
// and image i: every routine that adds, removes or rebuilds entries goes through it.
#pragma once
#include <windows.h>

#include <memory>
#include <optional>
#include <string>

#include "components/image_list_win.h"
#include "components/picture_box_win.h"
#include "components/toolbar_win.h"
#include "entries/launch_entry.h"
#include "storage/ini_document.h"
#include "storage/settings_store.h"

namespace pelmora {

class BarButtons {
 public:
  // The hidden "Add" button at the bar's right end, in twips: a row of all buttons leaves it room.
  static constexpr double kCommand1Width = 492;

  // Creates the toolbar as a child of `bar` and the drawing surface; `own_icon` is the program's
  // icon, the image of button 1 (the caller keeps it).
  bool Create(HWND bar, int toolbar_id, HICON own_icon);

  Toolbar& tl1() { return tl1_; }
  ImageList& ImageList1() { return image_list1_; }
  PictureBox& Picture1() { return *picture1_; }
  EntryTable& Entries() { return entries_; }
  const EntryTable& Entries() const { return entries_; }
  const std::optional<UnloadedEntries>& Unloaded() const { return unloaded_entries_; }

  // The toolbar with button 1 alone at `image_size` (start-up, before the entries are read).
  void ResetToFirst(int image_size);
  // Entries 2 and up read from the settings file (at most kMaxEntries; the rest stay listed in
  // the file). False, with nothing changed, when the file lists fewer than two entries.
  bool LoadEntries(const IniDocument& settings);
  // The toolbar cleared and built again from the table at `image_size`.
  void Rebuild(int image_size);
  // Entry n for the file at `path`, with its image and its button; gives n.
  int Append(const std::string& path);
  // Takes entry n, its button and its image away again when it is still the last of all three;
  // false when something changed them meanwhile (then nothing is taken).
  bool TakeBackLast(int n);
  // Removes entry d (2 or more) and rebuilds the toolbar at `image_size`; false for an entry that
  // cannot be removed.
  bool Remove(int d, int image_size);
  // The width of a bar that shows all buttons in one row, in twips.
  double RowWidth() const;

 private:
  Toolbar tl1_;
  ImageList image_list1_;
  std::unique_ptr<PictureBox> picture1_;
  HICON own_icon_ = nullptr;
  EntryTable entries_;
  // The entries of the settings file beyond those the last build loaded, when it listed more.
  std::optional<UnloadedEntries> unloaded_entries_;
};

}  // namespace pelmora
