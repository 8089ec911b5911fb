#include "icons/icon_lookup_win.h"

#include <shellapi.h>

#include <algorithm>
#include <array>
#include <cstdint>

#include "icons/icon_parse.h"
#include "storage/registry_win.h"

namespace pelmora {
namespace {

const std::string kClasses = "SOFTWARE\\Classes\\";
const std::string kFileExts = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\FileExts\\";

IconExtractor& ExtractorSlot() {
  static IconExtractor extractor;
  return extractor;
}

HICON Extract(const std::string& file, int index) {
  const IconExtractor& hook = ExtractorSlot();
  return hook ? hook(file, index) : ExtractIconFromFile(file, index);
}

// ExtractIconA answers 0 (no icons) or 1 (not a file with icons) instead of a handle: values below
// 2, compared as a signed 32-bit number, mean no icon.
bool IsIcon(HICON value) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(value))) >= 2;
}

// Every value ExtractIconA gives is handed back to DestroyIcon, except 0 and 1, which are its
// answers and not handles: passing them on could only fail, or reach an icon that is not ours.
void DestroyExtracted(HICON value) {
  if (reinterpret_cast<std::uintptr_t>(value) > 1) ::DestroyIcon(value);
}
using ExtractedIcon = UniqueHandle<HICON, DestroyExtracted>;

std::string ReadValue(IconLookupCache* cache, std::uint32_t root, const std::string& key_path,
                      const std::string& value_name) {
  return cache ? cache->ReadValue(root, key_path, value_name) : ReadRegString(root, key_path, value_name);
}

// One stage's extraction and icon test. With an icon: shows it (drawn at (0, 0), the icon destroyed
// at once) and gives true, the lookup ends. Without: the value is destroyed before the caller
// hands on to the next stage.
bool ShowIcon(const std::string& file, int index, PictureBox& surface, IconLookupCache* cache) {
  if (cache) return cache->DrawIcon(file, index, surface);
  const ExtractedIcon icon(Extract(file, index));
  if (!IsIcon(icon.get())) return false;
  ::DrawIcon(surface.Dc(), 0, 0, icon.get());
  return true;
}

// The part of the surface an icon covers when drawn at (0, 0): its system size, within the surface.
SIZE IconArea(const PictureBox& surface) {
  return SIZE{std::min(surface.Width(), ::GetSystemMetrics(SM_CXICON)),
              std::min(surface.Height(), ::GetSystemMetrics(SM_CYICON))};
}

BITMAPINFO TopDown32(int width, int height) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;  // top row first
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  return info;
}

// The class that the extension maps to ("err" when there is none, which then names no key).
std::string ClassOf(const std::string& path, IconLookupCache* cache) {
  return ReadValue(cache, kHkeyLocalMachine, kClasses + ExtensionOf(path), "");
}

}  // namespace

HICON ExtractIconFromFile(const std::string& file, int index) {
  return ::ExtractIconA(::GetModuleHandleA(nullptr), file.c_str(), static_cast<UINT>(index));
}

IconExtractor SetIconExtractor(IconExtractor extractor) {
  return std::exchange(ExtractorSlot(), std::move(extractor));
}

std::string IconLookupCache::ReadValue(std::uint32_t root, const std::string& key_path,
                                       const std::string& value_name) {
  std::string key = std::to_string(root);
  key += '\n';
  key += key_path;
  key += '\n';
  key += value_name;
  const auto found = values_.find(key);
  if (found != values_.end()) return found->second;
  ++registry_reads_;
  return values_.emplace(std::move(key), ReadRegString(root, key_path, value_name)).first->second;
}

bool IconLookupCache::DrawIcon(const std::string& file, int index, PictureBox& surface) {
  Key key(file, index);
  if (no_icon_.count(key)) return false;
  const auto found = pictures_.find(key);
  if (found != pictures_.end() && found->second.background == surface.Background()) {
    const Picture& p = found->second;
    const BITMAPINFO info = TopDown32(p.width, p.height);
    ::SetDIBitsToDevice(surface.Dc(), 0, 0, static_cast<DWORD>(p.width), static_cast<DWORD>(p.height), 0, 0, 0,
                        static_cast<UINT>(p.height), p.pixels.data(), &info, DIB_RGB_COLORS);
    return true;
  }
  ++extractions_;
  const ExtractedIcon icon(Extract(file, index));
  if (!IsIcon(icon.get())) {
    no_icon_.insert(std::move(key));
    return false;
  }
  ::DrawIcon(surface.Dc(), 0, 0, icon.get());
  Remember(key, surface);
  return true;
}

void IconLookupCache::Remember(const Key& key, const PictureBox& surface) {
  const SIZE area = IconArea(surface);
  Picture picture;
  picture.background = surface.Background();
  picture.width = static_cast<int>(area.cx);
  picture.height = static_cast<int>(area.cy);
  picture.pixels.assign(static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height), 0);
  // The surface's pixels, copied through a 32-bit bitmap of our own that goes again at once.
  BITMAPINFO info = TopDown32(picture.width, picture.height);
  void* bits = nullptr;
  const UniqueBitmap copy(::CreateDIBSection(surface.Dc(), &info, DIB_RGB_COLORS, &bits, nullptr, 0));
  const UniqueMemDc dc(::CreateCompatibleDC(surface.Dc()));
  if (!copy || !dc || bits == nullptr) return;  // drawn, only not remembered
  {
    SelectedObject selected(dc.get(), copy.get());
    ::BitBlt(dc.get(), 0, 0, picture.width, picture.height, surface.Dc(), 0, 0, SRCCOPY);
    ::GdiFlush();
    std::copy_n(static_cast<const std::uint32_t*>(bits), picture.pixels.size(), picture.pixels.begin());
  }
  if (pictures_.count(key) == 0) {
    if (pictures_.size() >= kMaxPictures) {
      pictures_.erase(picture_order_.front());
      picture_order_.pop_front();
    }
    picture_order_.push_back(key);
  }
  pictures_[key] = std::move(picture);
}

void DrawFileIcon(const std::string& path, PictureBox& surface, IconLookupCache* cache) {
  surface.Clear();
  if (ShowIcon(path, 0, surface, cache)) return;
  IconFromDefaultIcon(path, surface, cache);
}

void IconFromDefaultIcon(const std::string& path, PictureBox& surface, IconLookupCache* cache) {
  const std::string location_text =
      ReadValue(cache, kHkeyLocalMachine, kClasses + ClassOf(path, cache) + "\\DefaultIcon", "");
  const IconLocation location = ParseIconLocation(location_text, GetWindowsDirPath());
  if (ShowIcon(location.file, location.index, surface, cache)) return;
  IconFromOleServer(path, surface, cache);
}

void IconFromOleServer(const std::string& path, PictureBox& surface, IconLookupCache* cache) {
  const std::string location_text = ReadValue(
      cache, kHkeyLocalMachine, kClasses + ClassOf(path, cache) + "\\protocol\\StdFileEditing\\server", "");
  const IconLocation location = ParseIconLocation(location_text, GetWindowsDirPath());
  if (ShowIcon(location.file, location.index, surface, cache)) return;
  IconFromOpenCommand(path, surface, cache);
}

void IconFromOpenCommand(const std::string& path, PictureBox& surface, IconLookupCache* cache) {
  const std::string application = ReadValue(cache, kHkeyCurrentUser, kFileExts + ExtensionOf(path), "Application");
  const std::string command =
      ReadValue(cache, kHkeyLocalMachine, kClasses + "Applications\\" + application + "\\shell\\open\\command", "");
  if (ShowIcon(ParseOpenCommand(command, GetWindowsDirPath()), 0, surface, cache)) return;
  IconFromShellLibrary(path, surface, cache);
}

void IconFromShellLibrary(const std::string& /*path*/, PictureBox& surface, IconLookupCache* cache) {
  // The end of the chain. When even the shell library gives no icon, the lookup stops here with the
  // surface as DrawFileIcon cleared it: going back to the registry stages could not find what this
  // pass did not, with the registry and the disk unchanged, and would never end.
  ShowIcon(GetSystemDirPath() + "\\shell32.dll", 0, surface, cache);
}

std::string GetSystemDirPath() {
  std::array<char, 256> buffer{};
  ::GetSystemDirectoryA(buffer.data(), static_cast<UINT>(buffer.size()));
  buffer.back() = '\0';
  return std::string(buffer.data());
}

std::string GetWindowsDirPath() {
  std::array<char, 256> buffer{};
  ::GetWindowsDirectoryA(buffer.data(), static_cast<UINT>(buffer.size()));
  buffer.back() = '\0';
  return std::string(buffer.data());
}

HBITMAP FitImageToSquare(const PictureBox& surface, int size) {
  size = std::max(size, 1);
  const int source = std::min(surface.Width(), surface.Height());
  return ResampleToBitmap(surface.Dc(), source, source, size, size);
}

}  // namespace pelmora
