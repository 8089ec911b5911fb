// GetIconImage: finds the icon that stands for an entry's file and draws it onto the hidden
// surface Picture1, which the caller then copies into the toolbar's image list.
//
// The lookup tries, in this order, each stage calling the next as its last act:
//  1. DrawFileIcon: the file itself (a program, library or icon file);
//  2. IconFromDefaultIcon: the "DefaultIcon" of the extension's class (HKLM\SOFTWARE\Classes);
//  3. IconFromOleServer: the class's "protocol\StdFileEditing\server";
//  4. IconFromOpenCommand: the program of the open command of the extension's "Application"
//     (HKCU ...\Explorer\FileExts, then HKLM\SOFTWARE\Classes\Applications);
//  5. IconFromShellLibrary: the first icon of the system's shell32.dll.
// The found icon is drawn at its system size with its top-left corner at (0, 0); when nothing is
// found the surface stays cleared.
#pragma once
#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "components/picture_box_win.h"
#include "platform/handles_win.h"

namespace pelmora {

// Remembers, for one build of the toolbar, what the lookup read and drew, so that entries of the
// same type or the same program do not read the same registry values and load the same file's
// icons again. The caller creates one per build and drops it afterwards (the registry and the disk
// are taken as unchanged while it lives).
//
// It holds no icon: each icon is destroyed right after it is drawn, and the cache keeps the pixels
// that the drawing left on the surface instead (a few kilobytes in ordinary memory), at most
// kMaxPictures of them, the oldest going first. A bar of thousands of distinct programs would
// otherwise hold thousands of icons until the build ends and run into the per-process limits of
// USER and GDI objects, after which icons can no longer be made and later buttons stay blank.
class IconLookupCache {
 public:
  static constexpr std::size_t kMaxPictures = 256;

  IconLookupCache() = default;
  IconLookupCache(const IconLookupCache&) = delete;
  IconLookupCache& operator=(const IconLookupCache&) = delete;

  // ReadRegString through the cache.
  std::string ReadValue(std::uint32_t root, const std::string& key_path, const std::string& value_name);
  // Draws the icon at (file, index) onto the surface at (0, 0), as DrawIcon would: extracted,
  // drawn and destroyed the first time, the remembered picture afterwards. False when the file has
  // no icon there (that answer is remembered too); the surface is then untouched.
  bool DrawIcon(const std::string& file, int index, PictureBox& surface);

  int extractions() const { return extractions_; }
  int registry_reads() const { return registry_reads_; }
  std::size_t pictures() const { return pictures_.size(); }

 private:
  // What an icon left on a cleared surface: its top-left width x height pixels, 32 bits each, top
  // row first; valid only over the same background colour.
  struct Picture {
    COLORREF background = 0;
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
  };
  using Key = std::pair<std::string, int>;

  void Remember(const Key& key, const PictureBox& surface);

  std::map<std::string, std::string> values_;
  std::set<Key> no_icon_;
  std::map<Key, Picture> pictures_;
  std::deque<Key> picture_order_;  // oldest first
  int extractions_ = 0;
  int registry_reads_ = 0;
};

// Draws the icon of the file at `path` onto the surface (cleared first). `cache` is optional.
void DrawFileIcon(const std::string& path, PictureBox& surface, IconLookupCache* cache = nullptr);
// The stages after the first, each taking the same path, surface and cache.
void IconFromDefaultIcon(const std::string& path, PictureBox& surface, IconLookupCache* cache = nullptr);
void IconFromOleServer(const std::string& path, PictureBox& surface, IconLookupCache* cache = nullptr);
void IconFromOpenCommand(const std::string& path, PictureBox& surface, IconLookupCache* cache = nullptr);
void IconFromShellLibrary(const std::string& path, PictureBox& surface, IconLookupCache* cache = nullptr);

// The system and Windows folders, from a 256-character buffer; empty text when the call fails.
std::string GetSystemDirPath();
std::string GetWindowsDirPath();

// The surface's image fitted to a square of `size` pixels (at least 1) for the toolbar's image
// list: the top-left square of the surface (its smaller side; the icon sits there) resampled with
// StretchBlt in HALFTONE mode. Resampling the finished picture, the icon already laid on the
// button-face background, averages its edges against that background; drawing the icon again with
// DrawIconEx at the new size would only stretch the one 32 x 32 image that ExtractIconA gives,
// pixel by pixel, with jagged edges when shrunk. The caller owns the bitmap (24-bit, like the
// surface's own image).
HBITMAP FitImageToSquare(const PictureBox& surface, int size);

// Extraction of the icon at (file, index) of a file, as the lookup performs it: ExtractIconA with
// this program's instance. It gives an icon handle, 0 when the file holds no icons and 1 when it is
// not a program, library or icon file; what it gives is the caller's to destroy.
HICON ExtractIconFromFile(const std::string& file, int index);

// Replaces the extraction that the lookup calls (tests record which file and index were asked for
// and hand the call on to ExtractIconFromFile). An empty function restores ExtractIconFromFile.
// Gives the one that was set before.
using IconExtractor = std::function<HICON(const std::string& file, int index)>;
IconExtractor SetIconExtractor(IconExtractor extractor);

}  // namespace pelmora
