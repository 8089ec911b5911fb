#include <gtest/gtest.h>

#include <string>

#include "launch/launch_rules.h"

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

}  // namespace
}  // namespace pelmora
