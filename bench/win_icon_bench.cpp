// Icon lookup for a bar of 200 entries of mixed kinds, as one toolbar build does it: each entry's
// icon drawn onto the surface, its image copied and fitted to the bar's image size. Runs the build
// several times without and with a lookup cache (a new cache per build) and prints the time per
// entry for each kind of entry.
//
// The document types are given associations of the kinds the lookup knows (a DefaultIcon, a
// document that is its own icon with an OLE server, a user's "Application" open command, a type
// with no icon at all); these keys are written for the run and removed afterwards.
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "components/picture_box_win.h"
#include "icons/icon_lookup_win.h"

namespace {

using namespace pelmora;
using Clock = std::chrono::steady_clock;

const std::string kClasses = "SOFTWARE\\Classes\\";
const std::string kFileExts = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\FileExts\\";

void SetValue(HKEY root, const std::string& key, const std::string& name, const std::string& value) {
  HKEY k = nullptr;
  if (RegCreateKeyExA(root, key.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &k, nullptr) != ERROR_SUCCESS) {
    std::fprintf(stderr, "cannot create %s\n", key.c_str());
    return;
  }
  RegSetValueExA(k, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                 static_cast<DWORD>(value.size() + 1));
  RegCloseKey(k);
}

struct Associations {
  Associations() {
    SetValue(HKEY_LOCAL_MACHINE, kClasses + ".pmbtxt", "", "PelmoraBench.Text");
    SetValue(HKEY_LOCAL_MACHINE, kClasses + "PelmoraBench.Text\\DefaultIcon", "", "%SystemRoot%\\system32\\shell32.dll,1");
    SetValue(HKEY_LOCAL_MACHINE, kClasses + ".pmbimg", "", "PelmoraBench.Image");
    SetValue(HKEY_LOCAL_MACHINE, kClasses + "PelmoraBench.Image\\DefaultIcon", "", "\"%SystemRoot%\\system32\\shell32.dll\",4");
    SetValue(HKEY_LOCAL_MACHINE, kClasses + ".pmbole", "", "PelmoraBench.Ole");
    SetValue(HKEY_LOCAL_MACHINE, kClasses + "PelmoraBench.Ole\\DefaultIcon", "", "%1");
    SetValue(HKEY_LOCAL_MACHINE, kClasses + "PelmoraBench.Ole\\protocol\\StdFileEditing\\server", "",
             "C:\\windows\\system32\\write.exe");
    SetValue(HKEY_CURRENT_USER, kFileExts + ".pmbapp", "Application", "pelmora_bench_app.exe");
    SetValue(HKEY_LOCAL_MACHINE, kClasses + "Applications\\pelmora_bench_app.exe\\shell\\open\\command", "",
             "\"C:\\windows\\system32\\notepad.exe\" \"%1\"");
  }
  ~Associations() {
    for (const char* key : {".pmbtxt", "PelmoraBench.Text", ".pmbimg", "PelmoraBench.Image", ".pmbole",
                            "PelmoraBench.Ole", "Applications\\pelmora_bench_app.exe"})
      RegDeleteTreeA(HKEY_LOCAL_MACHINE, (kClasses + key).c_str()), RegDeleteKeyA(HKEY_LOCAL_MACHINE, (kClasses + key).c_str());
    RegDeleteTreeA(HKEY_CURRENT_USER, (kFileExts + ".pmbapp").c_str());
    RegDeleteKeyA(HKEY_CURRENT_USER, (kFileExts + ".pmbapp").c_str());
  }
};

struct Entry {
  std::string path;
  int kind;
};
const char* const kKinds[] = {"program", "document", "missing file"};

std::vector<Entry> MakeEntries(const std::string& folder, std::vector<std::string>& created) {
  const std::vector<std::string> programs = {
      "C:\\windows\\notepad.exe",           "C:\\windows\\regedit.exe",          "C:\\windows\\system32\\winecfg.exe",
      "C:\\windows\\system32\\cmd.exe",     "C:\\windows\\explorer.exe",         "C:\\windows\\system32\\control.exe",
      "C:\\windows\\system32\\iexplore.exe", "C:\\windows\\system32\\taskmgr.exe", "C:\\windows\\system32\\winemine.exe",
      "C:\\windows\\system32\\clock.exe",   "C:\\windows\\system32\\progman.exe", "C:\\windows\\system32\\dxdiag.exe",
      "C:\\windows\\system32\\oleview.exe", "C:\\windows\\system32\\write.exe",   "C:\\windows\\system32\\winefile.exe"};
  const std::vector<std::string> doc_types = {".pmbtxt", ".pmbimg", ".pmbole", ".pmbapp", ".ini", ".txt"};
  std::vector<Entry> entries;
  // 80 programs (the 15 above, most several times, as a bar holds games and tools of one kind),
  // 80 documents (6 types), 40 paths that no longer exist (old drives, removed games).
  for (int i = 0; i < 80; ++i) entries.push_back({programs[i % programs.size()], 0});
  for (int i = 0; i < 80; ++i) {
    const std::string path = folder + "\\doc" + std::to_string(i) + doc_types[i % doc_types.size()];
    const HANDLE f = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written = 0;
    WriteFile(f, "x\r\n", 3, &written, nullptr);
    CloseHandle(f);
    created.push_back(path);
    entries.push_back({path, 1});
  }
  const std::vector<std::string> missing_types = {".exe", ".pmbtxt", ".bat", "", ".dat"};
  for (int i = 0; i < 40; ++i)
    entries.push_back({(i % 2 ? "D:\\Games\\old" : "C:\\gone") + std::string("\\game") + std::to_string(i) +
                           missing_types[i % missing_types.size()],
                       2});
  // Interleaved, as entries are added over time.
  std::vector<Entry> mixed;
  for (size_t i = 0; i < entries.size(); ++i) mixed.push_back(entries[(i * 37) % entries.size()]);
  return mixed;
}

struct Totals {
  double seconds[3] = {};
  int count[3] = {};
};

// One toolbar build: every entry drawn, its image copied and fitted to a 24-pixel square.
void Build(const std::vector<Entry>& entries, bool cached, Totals& totals, int& extractions, int& reads) {
  PictureBox surface(32, 32);
  IconLookupCache cache;
  for (const Entry& e : entries) {
    const auto start = Clock::now();
    DrawFileIcon(e.path, surface, cached ? &cache : nullptr);
    const HBITMAP image = FitImageToSquare(surface, 24);
    const auto stop = Clock::now();
    DeleteObject(image);
    totals.seconds[e.kind] += std::chrono::duration<double>(stop - start).count();
    ++totals.count[e.kind];
  }
  extractions = cache.extractions();
  reads = cache.registry_reads();
}

}  // namespace

int main() {
  char temp[MAX_PATH] = {};
  GetTempPathA(MAX_PATH, temp);
  const std::string folder = std::string(temp) + "pelmora-icon-bench";
  CreateDirectoryA(folder.c_str(), nullptr);
  std::vector<std::string> created;
  {
    Associations associations;
    const std::vector<Entry> entries = MakeEntries(folder, created);

    // Counts of what one uncached build asks the system for.
    int uncached_extractions = 0;
    SetIconExtractor([&](const std::string& file, int index) {
      ++uncached_extractions;
      return ExtractIconFromFile(file, index);
    });
    Totals warm;
    int e = 0, r = 0;
    Build(entries, false, warm, e, r);  // warm-up: files and registry in the system's caches
    uncached_extractions = 0;
    Build(entries, false, warm, e, r);
    const int per_build_uncached = uncached_extractions;
    SetIconExtractor({});

    constexpr int kRounds = 5;
    std::printf("Icon lookup, %zu entries (80 programs, 80 documents, 40 missing files), %d builds each\n",
                entries.size(), kRounds);
    std::printf("%-14s %14s %14s\n", "entry kind", "no cache", "cache/build");
    Totals plain, cached;
    int extractions = 0, reads = 0;
    for (int round = 0; round < kRounds; ++round) {
      Build(entries, false, plain, e, r);
      Build(entries, true, cached, extractions, reads);
    }
    double plain_all = 0, cached_all = 0;
    for (int k = 0; k < 3; ++k) {
      std::printf("%-14s %11.1f us %11.1f us\n", kKinds[k], 1e6 * plain.seconds[k] / plain.count[k],
                  1e6 * cached.seconds[k] / cached.count[k]);
      plain_all += plain.seconds[k];
      cached_all += cached.seconds[k];
    }
    const double n = static_cast<double>(entries.size()) * kRounds;
    std::printf("%-14s %11.1f us %11.1f us\n", "all entries", 1e6 * plain_all / n, 1e6 * cached_all / n);
    std::printf("%-14s %11.1f ms %11.1f ms\n", "one build", 1e3 * plain_all / kRounds, 1e3 * cached_all / kRounds);
    std::printf("icon extractions per build: %d without cache, %d with; registry values read with cache: %d\n",
                per_build_uncached, extractions, reads);
  }
  for (const std::string& f : created) DeleteFileA(f.c_str());
  RemoveDirectoryA(folder.c_str());
  return 0;
}
