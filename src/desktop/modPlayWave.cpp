/*
 * Drops a path before it reaches the player when it is empty, does not end in "wav" or names no
 * file.
 */
#include "modPlayWave.h"

#include "WavePlayer.h"

#include <QFileInfo>

bool isPlayableWavePath(const QString& path)
{
    if (path.isEmpty())
        return false;
    // No dot is required, so a name such as "mywav" passes this check.
    if (path.right(3).toUpper() != QLatin1String("WAV"))
        return false;
    return QFileInfo(path).isFile();
}

void playWave(WavePlayer& player, const QString& path)
{
    if (isPlayableWavePath(path))
        player.play(path);
}
