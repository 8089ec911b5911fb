// The three sound cues: written out beside the executable from the program's WAVE resources, and
// played asynchronously while the sound switch is on.
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>

namespace pelmora {

// Writes PMR101.wav .. PMR103.wav into the program's folder, each only when no file of that
// name exists there. Never fails loudly: a file that cannot be written is simply left out.
void ExtractSoundFiles();
// The same into the given folder (no trailing "\").
void ExtractSoundFilesTo(const std::string& folder);

// The path of cue n's sound file in the given folder: folder + "\PMR" + n + ".wav".
std::string SoundFilePath(const std::string& folder, std::int16_t cue);

// Plays cue 101, 102 or 103 from its file beside the executable without waiting; nothing when
// sound_on is 0.
void PlaySoundCue(std::int16_t cue, double sound_on);

// The play call PlaySoundCue makes, replaceable for tests. Gives the previous one; nullptr puts
// back PlaySoundA.
using PlaySoundFunction = BOOL(WINAPI*)(LPCSTR sound, HMODULE module, DWORD flags);
PlaySoundFunction SetPlaySoundFunction(PlaySoundFunction play);

}  // namespace pelmora
