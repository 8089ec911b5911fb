#include "bar/sound_cues_win.h"

#include <mmsystem.h>

#include "platform/handles_win.h"
#include "platform/program_folder_win.h"
#include "resources/resource_ids.h"

namespace pelmora {
namespace {

// The sound library is loaded at the first cue, not at start-up: most starts play nothing before
// the bar is shown, and loading it (with its codec manager) costs the start-up time.
BOOL WINAPI PlaySoundLoadedLate(LPCSTR sound, HMODULE module, DWORD flags) {
  static const auto play = [] {
    const HMODULE winmm = ::LoadLibraryA("winmm.dll");  // kept loaded for the rest of the run
    return winmm ? reinterpret_cast<PlaySoundFunction>(
                       reinterpret_cast<void*>(::GetProcAddress(winmm, "PlaySoundA")))
                 : nullptr;
  }();
  return play ? play(sound, module, flags) : FALSE;
}

PlaySoundFunction g_play_sound = PlaySoundLoadedLate;


// Writes the bytes to a new file; a file that appears meanwhile is not overwritten (CREATE_NEW),
// and a file left half-written by a failed write is removed, so that the next start writes it
// whole.
void WriteNewFile(const std::string& path, const void* bytes, DWORD size) {
  UniqueFileHandle file(
      ::CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.valid()) return;
  DWORD written = 0;
  const bool ok = ::WriteFile(file.get(), bytes, size, &written, nullptr) && written == size;
  file.reset();
  if (!ok) ::DeleteFileA(path.c_str());
}

void ExtractOne(const std::string& folder, int cue) {
  const HMODULE module = ::GetModuleHandleA(nullptr);
  const HRSRC info = ::FindResourceA(module, MAKEINTRESOURCEA(cue), "WAVE");
  if (!info) return;
  const HGLOBAL loaded = ::LoadResource(module, info);  // resource memory: never freed
  const void* bytes = loaded ? ::LockResource(loaded) : nullptr;
  const DWORD size = ::SizeofResource(module, info);
  if (!bytes || size == 0) return;
  const std::string path = SoundFilePath(folder, static_cast<std::int16_t>(cue));
  if (FileExists(path)) return;  // whatever it holds, an existing file stays as it is
  WriteNewFile(path, bytes, size);
}

}  // namespace

std::string SoundFilePath(const std::string& folder, std::int16_t cue) {
  return folder + "\\PMR" + std::to_string(cue) + ".wav";
}

void ExtractSoundFilesTo(const std::string& folder) {
  for (int cue = IDR_CUE_CLICK; cue <= IDR_CUE_TRAY; ++cue) ExtractOne(folder, cue);
}

void ExtractSoundFiles() { ExtractSoundFilesTo(ProgramFolder()); }

void PlaySoundCue(std::int16_t cue, double sound_on) {
  if (sound_on == 0) return;
  // SND_ASYNC alone, so that a click never waits for its sound. Without SND_FILENAME the name is
  // tried as a sound alias first, and a cue file that cannot be played (a broken replacement)
  // still gives the default sound instead of silence; the module handle counts only with
  // SND_RESOURCE.
  static_cast<void>(g_play_sound(SoundFilePath(ProgramFolder(), cue).c_str(), reinterpret_cast<HMODULE>(1),
                                 SND_ASYNC));
}

PlaySoundFunction SetPlaySoundFunction(PlaySoundFunction play) {
  const PlaySoundFunction previous = g_play_sound;
  g_play_sound = play ? play : PlaySoundLoadedLate;
  return previous;
}

}  // namespace pelmora
