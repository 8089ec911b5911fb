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

// One stage's extraction and icon test. With an icon: shows it (DrawIcon at (0, 0), then the icon
// is destroyed, or left to the cache that holds it) and gives true, the lookup ends. Without: the
// value is destroyed before the caller hands on to the next stage.
bool ShowIcon(const std::string& file, int index, PictureBox& surface, IconLookupCache* cache) {
  if (cache) {
    const HICON icon = cache->Icon(file, index);
    if (!icon) return false;
    ::DrawIcon(surface.Dc(), 0, 0, icon);
    return true;
  }
  const ExtractedIcon icon(Extract(file, index));
  if (!IsIcon(icon.get())) return false;
  ::DrawIcon(surface.Dc(), 0, 0, icon.get());
  return true;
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

HICON IconLookupCache::Icon(const std::string& file, int index) {
  auto key = std::make_pair(file, index);
  const auto found = icons_.find(key);
  if (found != icons_.end()) return found->second.get();
  ++extractions_;
  ExtractedIcon extracted(Extract(file, index));
  // Only icons are kept; a "no icon" answer is remembered as an empty slot.
  UniqueIcon kept(IsIcon(extracted.get()) ? extracted.release() : nullptr);
  return icons_.emplace(std::move(key), std::move(kept)).first->second.get();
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
