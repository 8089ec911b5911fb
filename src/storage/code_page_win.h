// The system's ANSI code page, read from the system once: the code page every settings file and
// button label of this program is in.
#pragma once
#include <memory>

#include "storage/code_page.h"

namespace pelmora {

// Built at the first call (a few milliseconds for a double-byte code page) and kept.
std::shared_ptr<const CodePage> SystemCodePage();

// The tables of the code page the system calls `code_page` (CP_ACP for the ANSI code page).
CodePageData ReadCodePageData(unsigned code_page);

}  // namespace pelmora
