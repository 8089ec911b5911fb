/*
 * Tests the helpers that turn registry-style icon and open-command strings into file paths.
 * %SystemRoot% is expanded to the folder passed in, here kWin, in any letter case, and no other
 * reference is expanded.
 */
#include <gtest/gtest.h>

#include <string>

#include "icons/icon_parse.h"

namespace pelmora {
namespace {

constexpr const char* kWin = "C:\\windows";

// The extension starts at the last dot anywhere in the path, folder names included. A path with no
// dot gets a "." put in front of the whole path, so "" gives ".".
TEST(IconParse, ExtensionIsTheTextAfterTheLastDotAnywhereInThePath) {
  struct Case {
    const char* path;
    const char* extension;
  };
  for (const Case c : {
           Case{"C:\\Docs\\letter.txt", ".txt"},
           Case{"C:\\Docs\\archive.tar.gz", ".gz"},
           Case{"C:\\tools\\make", ".C:\\tools\\make"},               // no "." at all: the whole path
           Case{"C:\\my.docs\\readme", ".docs\\readme"},              // "." only in a folder name
           Case{"C:\\Docs\\trailing.", "."},
           Case{"", "."},
       }) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(ExtensionOf(c.path), c.extension);
  }
}

// Quotes around the file are dropped. The index is the leading integer after the first comma, with
// blanks skipped and trailing text ignored, clamped to the int range. A missing or unreadable
// index gives 0, and anything after a second comma is dropped.
TEST(IconParse, IconLocation) {
  struct Case {
    const char* text;
    const char* file;
    int index;
  };
  for (const Case c : {
           Case{"%SystemRoot%\\system32\\shell32.dll,3", "C:\\windows\\system32\\shell32.dll", 3},
           Case{"%SYSTEMROOT%\\system32\\shell32.dll,3", "C:\\windows\\system32\\shell32.dll", 3},
           Case{"%systemroot%\\a.dll,0,%SystemRoot%", "C:\\windows\\a.dll", 0},
           Case{"\"C:\\Program Files\\App\\app.exe\",1", "C:\\Program Files\\App\\app.exe", 1},
           Case{"\"C:\\Program Files\\App\\app.exe\"", "C:\\Program Files\\App\\app.exe", 0},
           Case{"C:\\x\\imageres.dll,-152", "C:\\x\\imageres.dll", -152},
           Case{"C:\\x\\a.dll,   7 trailing", "C:\\x\\a.dll", 7},
           Case{"C:\\x\\a.dll,", "C:\\x\\a.dll", 0},
           Case{"C:\\x\\a.dll,icon", "C:\\x\\a.dll", 0},
           Case{"C:\\x\\a.dll,-", "C:\\x\\a.dll", 0},
           Case{"C:\\x\\a.dll,99999999999", "C:\\x\\a.dll", 2147483647},
           Case{"C:\\x\\a.dll,-99999999999", "C:\\x\\a.dll", -2147483647 - 1},
           Case{"%1", "%1", 0},                       // the document is its own icon: no file
           Case{"%windir%\\a.dll,2", "%windir%\\a.dll", 2},  // no other reference is expanded
           Case{"err", "err", 0},                     // a failed registry read
           Case{"", "", 0},
       }) {
    SCOPED_TRACE(c.text);
    const IconLocation location = ParseIconLocation(c.text, kWin);
    EXPECT_EQ(location.file, c.file);
    EXPECT_EQ(location.index, c.index);
  }
}

// A quoted program is taken alone only when quote-blank-quote follows it. Otherwise the quotes are
// dropped and the rest is kept whole.
TEST(IconParse, OpenCommand) {
  struct Case {
    const char* text;
    const char* file;
  };
  for (const Case c : {
           Case{"\"C:\\Program Files\\Ed\\ed.exe\" \"%1\"", "C:\\Program Files\\Ed\\ed.exe"},
           Case{"\"%SystemRoot%\\system32\\notepad.exe\" \"%1\" \"x\"", "C:\\windows\\system32\\notepad.exe"},
           Case{"\"%SYSTEMROOT%\\ed.exe\" \"%1\"", "C:\\windows\\ed.exe"},
           Case{"C:\\Tools\\ed.exe /open %1", "C:\\Tools\\ed.exe /open %1"},    // taken whole
           Case{"\"C:\\Tools\\ed.exe\" %1", "C:\\Tools\\ed.exe %1"},            // no quote-blank-quote
           Case{"err", "err"},
       }) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ParseOpenCommand(c.text, kWin), c.file);
  }
}

}  // namespace
}  // namespace pelmora
