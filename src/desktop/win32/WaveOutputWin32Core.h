#pragma once
#include <string>

// Plays a WAV file through the system's sound functions (winmm), in plain C++ so it builds and
// is tested without Qt. SystemWaveOutputWin32.cpp calls it on a worker thread.
namespace wave_win32 {

struct PlayOutcome {
    bool played = false;
    std::string problem; // when not played: what failed and what to do
};

// Plays the file to its end; returns at once, not played, when there is no sound device or
// the file is missing.
PlayOutcome playFile(const std::wstring& path);

// Cuts short the sound playFile is playing on another thread (it then returns not played).
void stopPlaying();

} // namespace wave_win32
