// The icon lookup against the real registry and shell under Wine. Each test writes its own
// association keys (under HKLM\SOFTWARE\Classes and HKCU ...\Explorer\FileExts, with names no real
// type uses) and removes them afterwards; the extraction is watched through the extractor hook,
// which records every (file, index) asked for and hands the call on to the real ExtractIconA.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <utility>
#include <vector>

#include "components/picture_box_win.h"
#include "icons/icon_lookup_win.h"

namespace pelmora {
namespace {

using Call = std::pair<std::string, int>;

// Both prefixes end in a backslash, so a class name or extension is appended directly; class keys
// go under HKEY_LOCAL_MACHINE and per-user extension settings under HKEY_CURRENT_USER.
constexpr const char* kClasses = "SOFTWARE\\Classes\\";
constexpr const char* kFileExts = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\FileExts\\";

// Creates or opens the key and writes `name` as a REG_SZ, with the size counting the terminating
// null; an empty `name` sets the key's default value. A failed ASSERT returns only from this
// helper, so the calling test goes on and fails later on the lookup's calls.
void SetDefault(HKEY root, const std::string& key, const std::string& name, const std::string& value) {
  HKEY k = nullptr;
  ASSERT_EQ(RegCreateKeyExA(root, key.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &k, nullptr), ERROR_SUCCESS)
      << key;
  RegSetValueExA(k, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                 static_cast<DWORD>(value.size() + 1));
  RegCloseKey(k);
}

// The running test program, used as a file that carries an icon of its own.
std::string ThisProgram() {
  char path[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, path, MAX_PATH);
  return path;
}

class IconLookupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Every (file, index) is recorded and handed on to the real extraction, and every answer is
    // kept, including the 0 and 1 "no icon" answers, so a test can later check that each real
    // handle was destroyed.
    previous_ = SetIconExtractor([this](const std::string& file, int index) {
      calls_.emplace_back(file, index);
      const HICON icon = ExtractIconFromFile(file, index);
      handles_.push_back(icon);
      return icon;
    });
    char temp[MAX_PATH] = {};
    GetTempPathA(MAX_PATH, temp);
    // The process id in the folder name keeps concurrent runs from sharing documents.
    folder_ = std::string(temp) + "pelmora-icons-" + std::to_string(GetCurrentProcessId());
    CreateDirectoryA(folder_.c_str(), nullptr);
  }
  void TearDown() override {
    SetIconExtractor(std::move(previous_));
    // RegDeleteKeyA alone cannot remove a key that still has subkeys, so the tree is emptied
    // first.
    for (const std::string& key : hklm_keys_)
      RegDeleteTreeA(HKEY_LOCAL_MACHINE, key.c_str()), RegDeleteKeyA(HKEY_LOCAL_MACHINE, key.c_str());
    for (const std::string& key : hkcu_keys_)
      RegDeleteTreeA(HKEY_CURRENT_USER, key.c_str()), RegDeleteKeyA(HKEY_CURRENT_USER, key.c_str());
    for (const std::string& file : files_) DeleteFileA(file.c_str());
    RemoveDirectoryA(folder_.c_str());
  }

  // A class key under HKLM\SOFTWARE\Classes, removed after the test.
  void Hklm(const std::string& key, const std::string& value) {
    // Only the first component is recorded: "PelmoraTest.Ole\protocol\..." records
    // SOFTWARE\Classes\PelmoraTest.Ole, and tear-down removes the whole class tree. A class
    // written twice is recorded twice, and the second removal simply finds nothing.
    hklm_keys_.push_back(kClasses + key.substr(0, key.find('\\')));
    SetDefault(HKEY_LOCAL_MACHINE, kClasses + key, "", value);
  }
  void FileExtsApplication(const std::string& extension, const std::string& application) {
    // The "Application" value names the user's program for the extension; the lookup then reads
    // that program's open command under Applications.
    hkcu_keys_.push_back(kFileExts + extension);
    SetDefault(HKEY_CURRENT_USER, kFileExts + extension, "Application", application);
  }
  // A small document on disk, as an entry would name it.
  std::string Document(const std::string& name) {
    const std::string path = folder_ + "\\" + name;
    // CREATE_ALWAYS replaces a file left from an earlier run; the six bytes only make the path
    // name a real file.
    const HANDLE f = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written = 0;
    WriteFile(f, "text\r\n", 6, &written, nullptr);
    CloseHandle(f);
    files_.push_back(path);
    return path;
  }

  // Counts pixels that differ from the box's background, so drawing counts anywhere on the
  // surface.
  static int DrawnPixels(const PictureBox& surface) {
    int drawn = 0;
    for (int y = 0; y < surface.Height(); ++y)
      for (int x = 0; x < surface.Width(); ++x)
        if (GetPixel(surface.Dc(), x, y) != surface.Background()) ++drawn;
    return drawn;
  }

  IconExtractor previous_;
  std::vector<Call> calls_;
  std::vector<HICON> handles_;
  std::vector<std::string> hklm_keys_, hkcu_keys_, files_;
  std::string folder_;
  const std::string shell32_ = GetSystemDirPath() + "\\shell32.dll";
  // The background colour lets DrawnPixels tell the drawn icon from the surface.
  PictureBox surface_{32, 32, RGB(1, 2, 3)};
};

TEST_F(IconLookupTest, DirectoriesComeFromTheSystem) {
  // The expected directories are Wine's default layout.
  EXPECT_STRCASEEQ(GetWindowsDirPath().c_str(), "C:\\windows");
  EXPECT_STRCASEEQ(GetSystemDirPath().c_str(), "C:\\windows\\system32");
}

TEST_F(IconLookupTest, AProgramShowsItsOwnIconWithoutTheRegistry) {
  // With a program's own icon found at the first stage, the lookup must not touch the registry at
  // all.
  IconLookupCache cache;  // counts the registry reads
  DrawFileIcon(ThisProgram(), surface_, &cache);
  EXPECT_EQ(calls_, (std::vector<Call>{{ThisProgram(), 0}}));
  EXPECT_EQ(cache.registry_reads(), 0);
  EXPECT_GT(DrawnPixels(surface_), 100);
}

TEST_F(IconLookupTest, DefaultIconOfTheClassWithSystemRootInAnyCase) {
  Hklm(".pmtdef", "PelmoraTest.DefIcon");
  // %SystemRoot% is expanded, in lower case here and in upper case below. The document itself,
  // asked first at index 0, gives nothing, so the DefaultIcon's file is asked with the index after
  // the comma.
  Hklm("PelmoraTest.DefIcon\\DefaultIcon", "%SystemRoot%\\system32\\shell32.dll,3");
  Hklm(".pmtdq", "PelmoraTest.DefIconQuoted");
  // The quotes and the space after the comma are dropped, and the negative index reaches the
  // extractor unchanged.
  Hklm("PelmoraTest.DefIconQuoted\\DefaultIcon", "\"%SYSTEMROOT%\\system32\\shell32.dll\", -4");
  for (const auto& [name, index] : {std::pair{"letter.pmtdef", 3}, std::pair{"note.pmtdq", -4}}) {
    SCOPED_TRACE(name);
    calls_.clear();
    const std::string doc = Document(name);
    DrawFileIcon(doc, surface_);
    EXPECT_EQ(calls_, (std::vector<Call>{{doc, 0}, {"C:\\windows\\system32\\shell32.dll", index}}));
    EXPECT_GT(DrawnPixels(surface_), 50);
  }
}

TEST_F(IconLookupTest, DocumentAsItsOwnIconFallsToTheOleServer) {
  Hklm(".pmtole", "PelmoraTest.Ole");
  // "%1" means the document is its own icon; it is passed on literally, gives nothing, and the
  // lookup then takes the OLE server's program.
  Hklm("PelmoraTest.Ole\\DefaultIcon", "%1");
  Hklm("PelmoraTest.Ole\\protocol\\StdFileEditing\\server", ThisProgram());
  const std::string doc = Document("drawing.pmtole");
  DrawFileIcon(doc, surface_);
  EXPECT_EQ(calls_, (std::vector<Call>{{doc, 0}, {"%1", 0}, {ThisProgram(), 0}}));
  EXPECT_GT(DrawnPixels(surface_), 100);
}

TEST_F(IconLookupTest, OpenCommandOfTheUsersApplication) {
  FileExtsApplication(".pmtapp", "pelmora_test_app.exe");
  // The command is quoted, so only the program path inside the quotes is asked for its icon.
  Hklm("Applications\\pelmora_test_app.exe\\shell\\open\\command", "\"" + ThisProgram() + "\" \"%1\"");
  const std::string doc = Document("sheet.pmtapp");
  DrawFileIcon(doc, surface_);
  // No class for the extension: stages 2 and 3 look under the class "err" and find nothing.
  EXPECT_EQ(calls_, (std::vector<Call>{{doc, 0}, {"err", 0}, {"err", 0}, {ThisProgram(), 0}}));
  EXPECT_GT(DrawnPixels(surface_), 100);
}

TEST_F(IconLookupTest, UnquotedCommandIsTakenWholeAndFallsToTheShellLibrary) {
  FileExtsApplication(".pmtcmd", "pelmora_test_cmd.exe");
  // Without quotes the whole command, arguments included, is taken as the file. That extraction
  // fails, and the shell library's first icon is used.
  Hklm("Applications\\pelmora_test_cmd.exe\\shell\\open\\command", ThisProgram() + " /open %1");
  const std::string doc = Document("list.pmtcmd");
  DrawFileIcon(doc, surface_);
  EXPECT_EQ(calls_, (std::vector<Call>{
                        {doc, 0}, {"err", 0}, {"err", 0}, {ThisProgram() + " /open %1", 0}, {shell32_, 0}}));
  EXPECT_GT(DrawnPixels(surface_), 50);
}

TEST_F(IconLookupTest, NothingKnownGivesTheShellLibrarysFirstIcon) {
  // A missing folder, a dotted folder with an extensionless file, and an empty path: each runs all
  // stages to the end.
  for (const std::string& path : {std::string("C:\\no such folder\\missing.pmtnone"),
                                  std::string("C:\\no.such.folder\\missing"), std::string("")}) {
    SCOPED_TRACE(path);
    calls_.clear();
    // Clearing first makes the pixel count measure this lookup alone.
    surface_.Clear();
    DrawFileIcon(path, surface_);
    EXPECT_EQ(calls_, (std::vector<Call>{{path, 0}, {"err", 0}, {"err", 0}, {"err", 0}, {shell32_, 0}}));
    EXPECT_GT(DrawnPixels(surface_), 50);
  }
}

TEST_F(IconLookupTest, EveryHandleIsDestroyedDrawnOrNot) {
  Hklm(".pmtdef", "PelmoraTest.DefIcon");
  Hklm("PelmoraTest.DefIcon\\DefaultIcon", "%SystemRoot%\\system32\\shell32.dll,3");
  DrawFileIcon(Document("a.pmtdef"), surface_);
  DrawFileIcon(ThisProgram(), surface_);
  int real = 0;
  for (HICON h : handles_) {
    // The 0 and 1 answers are not handles and are skipped.
    if (reinterpret_cast<UINT_PTR>(h) <= 1) continue;
    ++real;
    ICONINFO info{};
    EXPECT_FALSE(GetIconInfo(h, &info)) << h << " is still alive";
  }
  // Two real handles: shell32's icon 3 for the document and the test program's own icon.
  EXPECT_EQ(real, 2);
}

TEST_F(IconLookupTest, NoIconAnswersHandOnAndTheChainEndsAfterTheShellLibrary) {
  // ExtractIconA's two "no icon" answers, 0 (no icons in the file) and 1 (not a file with icons),
  // given by every stage: each hands on, and after the shell library the lookup stops.
  for (const UINT_PTR answer : {UINT_PTR{0}, UINT_PTR{1}}) {
    SCOPED_TRACE(answer);
    calls_.clear();
    // The hook is replaced for this loop only; TearDown still restores the extractor saved in
    // SetUp.
    SetIconExtractor([this, answer](const std::string& file, int index) {
      calls_.emplace_back(file, index);
      return reinterpret_cast<HICON>(answer);
    });
    // This icon must be gone afterwards, which shows that the lookup clears the surface even when
    // nothing is found.
    DrawIcon(surface_.Dc(), 0, 0, LoadIcon(nullptr, IDI_APPLICATION));  // left over from an earlier entry
    DrawFileIcon("C:\\no such folder\\missing.pmtnone", surface_);
    // Five calls: the path itself, "err" three times, then shell32 at index 0.
    EXPECT_EQ(calls_.size(), 5u);
    EXPECT_EQ(calls_.back(), (Call{shell32_, 0}));
    EXPECT_EQ(DrawnPixels(surface_), 0);  // cleared, nothing drawn
  }
}

TEST_F(IconLookupTest, ACacheAsksOnceAndDrawsTheSame) {
  Hklm(".pmtdef", "PelmoraTest.DefIcon");
  Hklm("PelmoraTest.DefIcon\\DefaultIcon", "%SystemRoot%\\system32\\shell32.dll,3");
  const std::vector<std::string> paths = {Document("a.pmtdef"), Document("b.pmtdef"), ThisProgram(),
                                          ThisProgram(), "C:\\missing\\x.pmtnone", "C:\\missing\\y.pmtnone"};
  std::vector<HBITMAP> plain;
  for (const std::string& p : paths) {
    DrawFileIcon(p, surface_);
    plain.push_back(surface_.CopyImage());
  }
  // Only the calls made through the cache are compared below.
  const size_t uncached_calls = calls_.size();
  calls_.clear();
  {
    IconLookupCache cache;
    for (size_t i = 0; i < paths.size(); ++i) {
      SCOPED_TRACE(paths[i]);
      DrawFileIcon(paths[i], surface_, &cache);
      // Same picture as without the cache, pixel for pixel.
      PictureBox expected(32, 32, surface_.Background());
      {
        const HDC dc = CreateCompatibleDC(nullptr);
        const HGDIOBJ old = SelectObject(dc, plain[i]);
        BitBlt(expected.Dc(), 0, 0, 32, 32, dc, 0, 0, SRCCOPY);
        SelectObject(dc, old);
        DeleteDC(dc);
      }
      int differing = 0;
      for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) differing += GetPixel(expected.Dc(), x, y) != GetPixel(surface_.Dc(), x, y);
      EXPECT_EQ(differing, 0);
    }
    // Each (file, index) once: the eight extractions listed below.
    EXPECT_EQ(cache.extractions(), 8);
  }
  // The copies belong to the test and are deleted here.
  for (HBITMAP b : plain) DeleteObject(b);
  // a, b: 2 + shell32,3 once; the program once; x, y: 2 + "err" once + shell32,0 once.
  EXPECT_EQ(uncached_calls, 2u + 2u + 2u + 10u);
  // Through the cache, b's shell32 icon 3, the second program entry, and y's "err" and shell32
  // answers all come from stored pictures; even the repeated "err" within x's own lookup is asked
  // only once.
  EXPECT_EQ(calls_, (std::vector<Call>{{paths[0], 0},
                                       {"C:\\windows\\system32\\shell32.dll", 3},
                                       {paths[1], 0},
                                       {ThisProgram(), 0},
                                       {paths[4], 0},
                                       {"err", 0},
                                       {shell32_, 0},
                                       {paths[5], 0}}));
}

TEST_F(IconLookupTest, SurfaceImageAndItsFittedSquares) {
  DrawFileIcon(ThisProgram(), surface_);
  // The surface's copy keeps the surface's full 32 by 32 size.
  const HBITMAP copy = surface_.CopyImage();
  BITMAP info{};
  ASSERT_EQ(GetObject(copy, sizeof info, &info), static_cast<int>(sizeof info));
  EXPECT_EQ(info.bmWidth, 32);
  EXPECT_EQ(info.bmHeight, 32);
  DeleteObject(copy);
  for (int size : {8, 16, 24, 48}) {
    SCOPED_TRACE(size);
    // Both shrinking (8, 16, 24) and enlarging (48) are checked.
    const HBITMAP fitted = FitImageToSquare(surface_, size);
    ASSERT_EQ(GetObject(fitted, sizeof info, &info), static_cast<int>(sizeof info));
    EXPECT_EQ(info.bmWidth, size);
    EXPECT_EQ(info.bmHeight, size);
    // The icon still covers the square: a good part of it differs from the background.
    PictureBox look(size, size, surface_.Background());
    const HDC dc = CreateCompatibleDC(nullptr);
    const HGDIOBJ old = SelectObject(dc, fitted);
    BitBlt(look.Dc(), 0, 0, size, size, dc, 0, 0, SRCCOPY);
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(fitted);
    // For a size of 16 the threshold is 64 of the 256 pixels.
    EXPECT_GT(DrawnPixels(look), size * size / 4);
  }
}

TEST(PictureBox, ClearsToItsBackgroundAndKeepsItsSize) {
  PictureBox box(40, 30);
  // Without a given colour the background is the system's button face colour.
  EXPECT_EQ(box.Background(), GetSysColor(COLOR_BTNFACE));
  EXPECT_EQ(GetPixel(box.Dc(), 0, 0), box.Background());
  EXPECT_EQ(GetPixel(box.Dc(), 39, 29), box.Background());
  // The drawn icon must not survive the resize: Resize leaves the whole new area at the
  // background.
  DrawIcon(box.Dc(), 0, 0, LoadIcon(nullptr, IDI_APPLICATION));
  box.Resize(20, 10);
  EXPECT_EQ(box.Width(), 20);
  EXPECT_EQ(box.Height(), 10);
  EXPECT_EQ(GetPixel(box.Dc(), 5, 5), box.Background());
  EXPECT_EQ(GetPixel(box.Dc(), 19, 9), box.Background());
  // GetPixel answers CLR_INVALID outside the bitmap, which shows that the width really shrank.
  EXPECT_EQ(GetPixel(box.Dc(), 20, 5), CLR_INVALID);  // outside the new size
}

}  // namespace
}  // namespace pelmora
