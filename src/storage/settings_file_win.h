// The settings file on disk: its path, reading it whole, and saving it whole so that a save that
// fails, or a crash in the middle of one, leaves the previous file as it was.
#pragma once
#include <optional>
#include <string>

#include "storage/ini_document.h"

namespace pelmora {

// The program's folder, "\", the executable's base name (without extension), ".ini".
std::string IniPath();

// The file as a document in the system's code page; an empty document when the file is missing or
// cannot be read.
IniDocument LoadIniFile(const std::string& path);
// The same, but nullopt when the file exists and cannot be read whole (locked, a folder, too
// large for memory): a save must then not replace it, or what it holds would be lost.
std::optional<IniDocument> TryLoadIniFile(const std::string& path);

// Writes the document to a temporary file beside `path` and renames it over the old file.
// Gives false, with the old file intact and no temporary file left, when any step fails. A save
// that succeeds also removes the temporary files of earlier saves that were cut off before their
// rename (see SaveTemporaryPath), except those of a process that may be saving at this moment.
bool SaveIniFile(const std::string& path, const IniDocument& doc);

// Writes `bytes` to the temporary file of `path` (SaveTemporaryPath), on the disk, and renames it
// over `path`. False, with `path` as it was and no temporary file left, when any step fails.
bool ReplaceFileWith(const std::string& path, const std::string& bytes);
// The temporary file a save of this process writes beside `path` before renaming it over the
// settings file. It is named after the process, so that two copies of the bar closing at the same
// moment (both sharing one settings file) never write or remove each other's temporary file.
std::string SaveTemporaryPath(const std::string& path);

// One value of the file at `path` as ReadIni gives it ("no ent" when missing).
std::string ReadIniFile(const std::string& path, const std::string& section, const std::string& key);
// Loads the file at `path`, writes one key (an unset value removes it) and saves the file when
// that changed it. Gives false when the file could not be read or saved.
bool WriteIniFile(const std::string& path, const std::string& section, const std::string& key,
                  const std::optional<std::string>& value);

// ReadIni and WriteIni of the settings routines: the file at IniPath(), read or written now.
std::string ReadIni(const std::string& section, const std::string& key);
void WriteIni(const std::string& section, const std::string& key, const std::optional<std::string>& value);

}  // namespace pelmora
