// The text rules of the icon lookup: a file's extension, an icon location ("file,index") and an
// open command line, as the file-association values of the registry hold them.
#pragma once
#include <string>
#include <string_view>

namespace pelmora {

// "." followed by the text after the last "." anywhere in the path, so a "." in a folder name
// counts when the file name has none; a path without any "." gives "." plus the whole path.
std::string ExtensionOf(std::string_view path);

// Every "%SystemRoot%", in any letter case, replaced by windows_dir. Nothing else is expanded.
std::string ReplaceSystemRoot(std::string_view text, std::string_view windows_dir);

struct IconLocation {
  std::string file;
  int index = 0;
};

// An icon location such as "%SystemRoot%\system32\shell32.dll,3": split at ","; the file is the
// first piece without any quotation marks; the index is the whole number at the start of the
// second piece (blanks before it skipped, a minus sign kept), 0 when there is none. An index beyond
// the range of int is held at the nearest end of that range.
IconLocation ParseIconLocation(std::string_view text, std::string_view windows_dir);

// The program of an open command such as "C:\App\app.exe" "%1": the text before the first
// quotation mark-blank-quotation mark, without any quotation marks. A command without that
// sequence is taken whole (less its quotation marks).
std::string ParseOpenCommand(std::string_view text, std::string_view windows_dir);

}  // namespace pelmora
