// The steps every build of the toolbar repeats, whether it reads the entries from the settings
// file (start-up and SetLoad), or from the table in memory (adding and removing an entry): reset
// the toolbar at an image size with the fixed first button, then append one entry's button after
// the other, each with its icon and its tip, and add the buttons to the toolbar in one call.
#pragma once
#include <windows.h>

#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "components/image_list_win.h"
#include "components/picture_box_win.h"
#include "components/toolbar_win.h"
#include "entries/launch_entry.h"
#include "icons/icon_lookup_win.h"
#include "storage/code_page.h"

namespace pelmora {

// The name under which the file system lists the file at `path`: empty when nothing is there or
// when it is a folder, a hidden or a system file. nullopt when the look-up itself fails (the
// toolbar build then keeps the previous button's tip).
std::optional<std::string> ListedName(const std::string& path);

class ToolbarBuild {
 public:
  // `own_icon` is the program's icon, the image of button 1.
  ToolbarBuild(Toolbar& tl1, ImageList& images, PictureBox& picture1, HICON own_icon);
  ~ToolbarBuild();
  ToolbarBuild(const ToolbarBuild&) = delete;
  ToolbarBuild& operator=(const ToolbarBuild&) = delete;

  // Unbinds the image list, removes every button and image, sets the image size and adds button 1
  // ("tag1", the program's icon, tip "Return Dfault"). The toolbar does not repaint until Finish.
  void Reset(int image_size);
  // Entry `index`'s button: its icon drawn and fitted as image "tag" + index, and the button with
  // the same key; its tip is the button label of its file, or the previous button's tip when the
  // file system cannot be asked. Icons and listed names of repeated paths are looked up once.
  void Append(int index, const LaunchEntry& entry);
  // Adds the appended buttons in one call and lets the toolbar repaint.
  void Finish();

 private:
  Toolbar& tl1_;
  ImageList& images_;
  PictureBox& picture1_;
  HICON own_icon_;
  std::shared_ptr<const CodePage> code_page_;
  IconLookupCache icons_;
  std::unordered_map<std::string, std::optional<std::string>> listed_names_;
  std::vector<Toolbar::NewButton> pending_;
  std::string tip_;
  bool redraw_off_ = false;
};

}  // namespace pelmora
