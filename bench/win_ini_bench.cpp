// Loading and saving a settings file of many entries: the settings engine (whole file read, changed
// in memory, written once) against one profile call per key, side by side in one run.
// Usage: bench_win_ini_bench [entries]   (default 1000; per-key saving of 1000 entries takes
// about 45 s under Wine).
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "entries/launch_entry.h"
#include "storage/ini_document.h"
#include "storage/number_rule.h"
#include "storage/settings_file_win.h"
#include "storage/settings_store.h"
#include "support/profile_calls.h"

namespace {

using namespace pelmora;
using test::ProfileRead;
using test::ProfileWriteSetting;

const char* const kEntryKeys[] = {"ResX", "ResY",        "Refr", "ColorD", "ButtonNum", "CDaudio",
                                  "CDdata", "CommandLine", "ScreenSaver", "Smd", "Srcpath", "buttonCap"};
const char* const kMainKeys[] = {"top", "left", "Width", "Sound", "IconSize", "Zorder"};

double Now() {
  static LARGE_INTEGER frequency = [] {
    LARGE_INTEGER f;
    ::QueryPerformanceFrequency(&f);
    return f;
  }();
  LARGE_INTEGER counter;
  ::QueryPerformanceCounter(&counter);
  return static_cast<double>(counter.QuadPart) / static_cast<double>(frequency.QuadPart);
}

std::optional<std::string> FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// The save at exit done with the engine: the file read whole, changed in memory, written once.
void EngineSave(const std::string& path, const EntryTable& table, const BarWindowState& state) {
  IniDocument doc = LoadIniFile(path);
  StoreSettings(doc, table, state);
  SaveIniFile(path, doc);
}

EntryTable MakeTable(int entries) {
  EntryTable table;
  table.Append(LaunchEntry{});  // "Return Dfault"
  for (int i = 2; i <= entries + 1; ++i) {
    LaunchEntry e;
    e.Section = "Program" + std::to_string(i);
    e.Srcpath = "C:\\Program Files\\Vendor " + std::to_string(i) + "\\Program" + std::to_string(i) + ".exe";
    e.CommandLine = "no ent";
    e.buttonCap = "no ent";
    e.ResX = 1024;
    e.ResY = 768;
    e.Refr = 60;
    e.ColorD = 16;
    e.ButtonNum = i;
    e.CDdata = 1;
    e.Smd = 1;
    table.Append(e);
  }
  return table;
}

// What start-up reads: the keys of "main", then every entry's section name and its twelve keys.
// Gives the number of values read, so that the reads cannot be left out.
template <typename Read>
size_t LoadAll(Read read) {
  size_t total = 0;
  for (const char* key : kMainKeys) total += read("main", key).size();
  const int n = RoundToInt32(ParseNumber(read("main", "entry"))).value_or(0);
  for (int i = 2; i <= n; ++i) {
    const std::string section = read("main", FormatInt(i));
    for (const char* key : kEntryKeys) total += read(section, key).size();
  }
  return total;
}

void Row(const char* what, double profile, double engine) {
  std::printf("%-34s %12.1f ms %12.3f ms %10.0fx\n", what, profile * 1000, engine * 1000, profile / engine);
}

}  // namespace

int main(int argc, char** argv) {
  const int entries = argc > 1 ? std::max(1, std::atoi(argv[1])) : 1000;
  char temp[MAX_PATH];
  ::GetTempPathA(MAX_PATH, temp);
  const std::string dir = std::string(temp) + "pelmora_ini_bench_" + std::to_string(::GetCurrentProcessId());
  ::CreateDirectoryA(dir.c_str(), nullptr);
  const std::string profile_path = dir + "\\profile.ini";
  const std::string engine_path = dir + "\\engine.ini";

  const EntryTable table = MakeTable(entries);
  const BarWindowState state{3000, 3360, "1260", 1};

  // Save into a new file.
  double t = Now();
  ProfileWriteSetting(profile_path, table, state);
  const double profile_new = Now() - t;
  t = Now();
  EngineSave(engine_path, table, state);
  const double engine_new = Now() - t;
  const bool same = FileBytes(profile_path) == FileBytes(engine_path);

  // Save the same table again over the file it made (the usual save at exit).
  t = Now();
  ProfileWriteSetting(profile_path, table, state);
  const double profile_again = Now() - t;
  t = Now();
  EngineSave(engine_path, table, state);
  const double engine_again = Now() - t;

  // Load as start-up does. The profile functions re-read a file changed in the last two seconds
  // on every call; a program starts long after its last save, so wait that out first.
  ::Sleep(2200);
  t = Now();
  const size_t profile_read =
      LoadAll([&](const std::string& s, const std::string& k) { return ProfileRead(profile_path, s, k); });
  const double profile_load = Now() - t;
  t = Now();
  const IniDocument loaded = LoadIniFile(engine_path);
  const size_t engine_read = LoadAll([&](const std::string& s, const std::string& k) { return ReadIni(loaded, s, k); });
  const double engine_load = Now() - t;

  std::printf("settings file of %d entries (%zu bytes), files identical: %s, values read alike: %s\n", entries,
              FileBytes(engine_path).value_or("").size(), same ? "yes" : "NO", profile_read == engine_read ? "yes" : "NO");
  std::printf("%-34s %15s %15s %11s\n", "", "per-key calls", "engine", "ratio");
  Row("save into a new file", profile_new, engine_new);
  Row("save over the same content", profile_again, engine_again);
  Row("load (start-up reads)", profile_load, engine_load);

  ::DeleteFileA(profile_path.c_str());
  ::DeleteFileA(engine_path.c_str());
  ::RemoveDirectoryA(dir.c_str());
  return same && profile_read == engine_read ? 0 : 1;
}
