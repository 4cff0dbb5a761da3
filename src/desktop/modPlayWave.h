#pragma once
#include <QString>

class WavePlayer;

// Plays a .wav file on the player, without waiting for it. Does nothing for an empty path, for
// a path whose last three characters are not "wav" in any case, and for a path that names no
// file; a file the player cannot play is skipped as quietly. A sound asked for while another
// plays follows it (see WavePlayer).
void playWave(WavePlayer& player, const QString& path);

// The checks above, without the playing.
bool isPlayableWavePath(const QString& path);
