/*
 * Plays a WAV file synchronously through winmm. It first checks that the file exists and that a
 * sound device is present, so each early return carries its own message for the user. stopPlaying
 * ends the sound from another thread.
 */
#include "WaveOutputWin32Core.h"

#include "platform/win32/SystemMessageWin32.h"

#include <windows.h>
#include <mmsystem.h>

#ifdef _MSC_VER
#pragma comment(lib, "winmm.lib")
#endif

namespace wave_win32 {

PlayOutcome playFile(const std::wstring& path)
{
    PlayOutcome outcome;
    const DWORD attributes = GetFileAttributesW(path.c_str());
    // A directory is treated like a missing file.
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        outcome.problem = "The sound " + utf8(path) + " is missing; check the GTA2 folder in Tools → GTA2 folder.";
        return outcome;
    }
    // Checked before playing so that a machine without output gets its own message rather than the
    // general one below.
    if (waveOutGetNumDevs() == 0) {
        outcome.problem = "No sound was played: Windows has no sound output device. Connect or enable one "
                          "(Control Panel → Sound) to hear the alerts.";
        return outcome;
    }
    // SND_NODEFAULT: a file that cannot be played stays silent instead of the system's beep.
    outcome.played = PlaySoundW(path.c_str(), nullptr, SND_FILENAME | SND_SYNC | SND_NODEFAULT) != FALSE;
    if (!outcome.played)
        outcome.problem = "Windows could not play the sound " + utf8(path)
            + " (not a WAV file it can play, or the sound device is busy).";
    return outcome;
}

// A null sound name stops whatever PlaySound is playing, which makes the blocked SND_SYNC call on
// the worker return.
void stopPlaying() { PlaySoundW(nullptr, nullptr, 0); }

} // namespace wave_win32
