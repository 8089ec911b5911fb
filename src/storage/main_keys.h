// The keys of the settings file's "main" section: the bar's own state beside the list of entries.
// Every routine that reads or writes one names it from this table, which says who reads and who
// writes each key.
#pragma once

namespace pelmora {

inline constexpr const char* kMainSection = "main";

struct MainKey {
  const char* name;
  const char* read_by;
  const char* written_by;
};

// The number of entries; each entry i (2 and up) has a key named i holding its section's name.
inline constexpr MainKey kMainEntry{"entry", "SetLoad", "WriteSetting"};
// The collapsed bar's home place, in twips.
inline constexpr MainKey kMainTop{"top", "start-up", "WriteSetting"};
inline constexpr MainKey kMainLeft{"left", "start-up", "WriteSetting"};
// The remembered width of the expanded bar, in twips.
inline constexpr MainKey kMainWidth{"Width", "start-up", "WriteSetting"};
// The sound cues: 0 off, anything else on; absent is on.
inline constexpr MainKey kMainSound{"Sound", "start-up, options dialog", "WriteSetting, options dialog"};
// The size of the button images in pixels.
inline constexpr MainKey kMainIconSize{"IconSize", "start-up, SetLoad, RemoveEntry, options dialog",
                                       "options dialog"};
// The bar's stacking: -1 always on top, 0 above the ordinary windows.
inline constexpr MainKey kMainZorder{"Zorder", "start-up, tray mode, options command, options dialog",
                                     "options dialog"};

// The key combination that brings the desktop's display mode home from any program: the hotkey
// control's word in decimal (low byte the virtual-key code, high byte the modifiers), "0" for none;
// absent is Ctrl+Alt+Shift+Home.
inline constexpr MainKey kMainReturnKey{"ReturnKey", "start-up, options dialog", "options dialog"};

inline constexpr MainKey kMainKeys[] = {kMainEntry, kMainTop,      kMainLeft,   kMainWidth,
                                        kMainSound, kMainIconSize, kMainZorder, kMainReturnKey};

}  // namespace pelmora
