/*
 * Rebuilds the toolbar in three steps. Reset clears it and adds button 1. Append, for each entry,
 * draws its icon onto picture1_, adds the fitted image and queues a button. Finish adds the queued
 * buttons in one call. Redraw stays off from Reset until Finish or destruction. The icon cache and
 * the listed-name map live as long as the object, so a path repeated across builds is looked up
 * once.
 */
#include "bar/toolbar_build_win.h"

#include "bar/bar_rules.h"
#include "platform/handles_win.h"
#include "storage/code_page_win.h"

namespace pelmora {

std::optional<std::string> ListedName(const std::string& path) {
  WIN32_FIND_DATAA found{};
  UniqueFindHandle search(::FindFirstFileA(path.c_str(), &found));
  if (!search.valid()) {
    const DWORD error = ::GetLastError();
    // An absent file, an invalid name or an empty path counts as nothing there and gives an empty
    // name. Any other error gives nullopt.
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND || error == ERROR_NO_MORE_FILES ||
        error == ERROR_INVALID_NAME || path.empty())
      return std::string();
    return std::nullopt;
  }
  if (found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM))
    return std::string();
  return std::string(found.cFileName);
}

ToolbarBuild::ToolbarBuild(Toolbar& tl1, ImageList& images, PictureBox& picture1, HICON own_icon)
    : tl1_(tl1), images_(images), picture1_(picture1), own_icon_(own_icon), code_page_(SystemCodePage()) {}

ToolbarBuild::~ToolbarBuild() {
  // Turns redraw back on when Finish never ran, so the toolbar is not left without painting.
  if (redraw_off_) ::SendMessageA(tl1_.Handle(), WM_SETREDRAW, TRUE, 0);
}

void ToolbarBuild::Reset(int image_size) {
  ::SendMessageA(tl1_.Handle(), WM_SETREDRAW, FALSE, 0);
  // The list is unbound first because its image size may only change while it is not bound to a
  // toolbar.
  tl1_.SetImageList(nullptr);
  tl1_.Clear();
  // Clearing a toolbar of many buttons makes the control anew, which draws again: off once more.
  ::SendMessageA(tl1_.Handle(), WM_SETREDRAW, FALSE, 0);
  redraw_off_ = true;
  images_.Clear();
  images_.SetImageHeight(image_size);
  images_.SetImageWidth(image_size);
  images_.AddIcon(1, "tag1", own_icon_);
  tl1_.SetImageList(&images_);
  tl1_.AddButton(1, "tag1", "tag1");
  tl1_.SetToolTipText(1, "Return Dfault");
  // Drops buttons queued by an earlier build that never reached Finish.
  pending_.clear();
}

void ToolbarBuild::Append(int index, const LaunchEntry& entry) {
  const std::string path = entry.Srcpath.value_or("");
  DrawFileIcon(path, picture1_, &icons_);
  const std::string key = "tag" + std::to_string(index);
  UniqueBitmap image(FitImageToSquare(picture1_, images_.ImageWidth()));
  images_.AddPicture(index, key, image.get(), picture1_.Background());
  auto listed = listed_names_.find(path);
  // A nullopt result is cached too, so a failing path is asked once per object.
  if (listed == listed_names_.end()) listed = listed_names_.emplace(path, ListedName(path)).first;
  // On a failed look-up, tip_ keeps the previous button's tip. Reset does not clear it, so a
  // failure on a build's first entry repeats the last tip of the build before.
  if (listed->second) tip_ = ButtonLabel(*listed->second, *code_page_);
  pending_.push_back({key, key, tip_});
}

void ToolbarBuild::Finish() {
  tl1_.AddButtons(pending_);
  pending_.clear();
  if (redraw_off_) {
    ::SendMessageA(tl1_.Handle(), WM_SETREDRAW, TRUE, 0);
    redraw_off_ = false;
  }
}

}  // namespace pelmora
