#include <gtest/gtest.h>

#include <string>

#include "launch/launch_rules.h"
#include "support/code_pages.h"

namespace pelmora {
namespace {

TEST(LaunchRules, ShowCommandForEachShowMode) {
  struct Case {
    std::int16_t smd;
    int show;
  };
  for (const Case c : {Case{0, 0}, Case{1, 10}, Case{2, 6}, Case{3, 3}, Case{7, 1}, Case{4, 1}, Case{-1, 1},
                       Case{32767, 1}}) {
    SCOPED_TRACE(c.smd);
    EXPECT_EQ(ShowCommandFor(c.smd), c.show);
  }
}

TEST(LaunchRules, WorkingFolderIsTheRootOfThePath) {
  struct Case {
    const char* path;
    const char* folder;
  };
  for (const Case c : {
           Case{"C:\\Games\\run.exe", "C:\\"},
           Case{"d:\\doc.txt", "d:\\"},
           Case{"C:", "C:"},  // shorter than three characters: whole
           Case{"", ""},
           Case{"run.exe", "run"},  // not a full path: its first three characters, like any path
           Case{"\\\\server\\share\\tool.exe", "\\\\server\\share\\"},
           Case{"\\\\server\\share\\deep\\er\\tool.exe", "\\\\server\\share\\"},
           Case{"\\\\server\\share", "\\\\server\\share\\"},
           Case{"//server/share/tool.exe", "\\\\server\\share\\"},
           Case{"\\\\server", ""},  // no share: nothing to run in
           Case{"\\\\server\\", ""},
           Case{"\\\\", ""},
           Case{"\\\\?\\C:\\Games\\run.exe", "C:\\"},
           Case{"\\\\.\\C:\\Games\\run.exe", "C:\\"},
           Case{"\\\\?\\UNC\\server\\share\\tool.exe", "\\\\server\\share\\"},
           Case{"\\\\?\\UNC\\server", ""},
           Case{"\\\\?\\Volume{1234}\\dir\\run.exe", "\\\\?\\Volume{1234}\\"},
           Case{"\\\\?\\", ""},
       }) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(WorkingFolderFor(c.path), c.folder);
  }
}

// "StartIn" wins only when it names a folder that exists; otherwise, and for an old entry without
// the key, the drive's root as before.
TEST(LaunchRules, StartFolderIsStartInWhenItExistsElseTheDriveRoot) {
  struct Case {
    std::optional<std::string> start_in;
    bool exists;
    const char* folder;
  };
  for (const Case& c : {
           Case{"C:\\Games\\Old", true, "C:\\Games\\Old"},
           Case{"C:\\Games\\Gone", false, "C:\\"},
           Case{std::nullopt, false, "C:\\"},
           Case{"", true, "C:\\"},  // an empty key names no folder
       }) {
    SCOPED_TRACE(c.start_in.value_or("(absent)"));
    EXPECT_EQ(StartFolderFor(c.start_in, c.exists, "C:\\Games\\Old\\run.exe"), c.folder);
  }
}

// A new entry's folder: the path up to its last separator that is a character of its own.
TEST(LaunchRules, FolderOfAPathKeepsDoubleByteNamesWhole) {
  struct Case {
    std::string path;
    std::string folder;
  };
  // 0x95 0x5C is one character in code page 932 whose second byte is "\".
  const std::string table_folder = "C:\\\x95\x5C";
  for (const Case& c : {
           Case{"C:\\Games\\run.exe", "C:\\Games"},
           Case{"C:\\run.exe", "C:\\"},
           Case{"\\\\server\\share\\tool.exe", "\\\\server\\share"},
           Case{"run.exe", ""},
           Case{table_folder + "\\run.exe", table_folder},
       }) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(FolderOf(c.path, *test::CodePage932()), c.folder);
  }
  // In a single-byte code page the same bytes end with a separator.
  EXPECT_EQ(FolderOf("C:\\\x95\x5Crun.exe", *CodePage::Western()), "C:\\\x95");
}

}  // namespace
}  // namespace pelmora
