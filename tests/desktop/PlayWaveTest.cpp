// Playing GTA2's voices: which paths are played, one sound after the other, and a real
// playback through ALSA's null device.
#include "RecordingWaveOutput.h"
#include "desktop/modPlayWave.h"
#include "desktop/WavePlayer.h"
#ifndef Q_OS_WIN
#include "desktop/linux/ProcessWaveOutput.h"
#endif

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {
// A short, valid PCM WAV file: 8 kHz, 16-bit mono, 0.1 s of a quiet square wave.
void writeWave(const QString& path)
{
    // 800 samples at the 8000 Hz rate written below give the 0.1 s; at two bytes each, the data
    // chunk comes to 1600 bytes.
    const quint32 samples = 800;
    QByteArray data;
    QDataStream pcm(&data, QIODevice::WriteOnly);
    pcm.setByteOrder(QDataStream::LittleEndian);
    // (i / 20) % 2 flips every 20 samples, so one period is 40 samples: a 200 Hz square wave at
    // ±800, far below the 16-bit limit.
    for (quint32 i = 0; i < samples; ++i)
        pcm << qint16((i / 20) % 2 ? 800 : -800);

    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    QDataStream out(&f);
    out.setByteOrder(QDataStream::LittleEndian);
    out.writeRawData("RIFF", 4);
    // The RIFF size counts what follows it: 4 bytes of "WAVE", 24 for the fmt chunk with its
    // header and 8 for the data chunk's header make the 36, plus the 1600 sample bytes.
    out << quint32(36 + data.size());
    out.writeRawData("WAVEfmt ", 8);
    // The fmt chunk is 16 bytes long: format 1 (PCM), 1 channel, 8000 samples per second, 16000
    // bytes per second (8000 × 2), 2 bytes per frame and 16 bits per sample.
    out << quint32(16) << quint16(1) << quint16(1) << quint32(8000) << quint32(16000) << quint16(2) << quint16(16);
    out.writeRawData("data", 4);
    out << quint32(data.size());
    out.writeRawData(data.constData(), int(data.size()));
}

// Each test gets its own temporary directory, deleted with the fixture, so no file written by
// file() outlives its test.
class PlayWaveTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    // Writes the valid wave under name in the temporary directory and returns the full path that
    // the player is expected to be handed.
    QString file(const QString& name)
    {
        const QString path = dir.filePath(name);
        writeWave(path);
        return path;
    }
    QTemporaryDir dir;
};
} // namespace

TEST_F(PlayWaveTest, OnlyExistingFilesEndingInWavArePlayed)
{
    // The player starts with no output. ScopedRecordingOutput gives it a recording one, and on
    // leaving it ends whatever still waits and puts the previous output back.
    WavePlayer player(nullptr);
    ScopedRecordingOutput recording(player);
    const QString upper = file("LAUGH1.WAV");
    const QString mixed = file("laugh2.Wav");
    const QString noDot = file("soundwav"); // the check is on the last three characters only
    const QString other = file("laugh3.mp3");
    // A directory named like a wave file shows that the path has to be an existing file, not just
    // any path that exists.
    QDir().mkpath(dir.filePath("folder.wav"));

    // Nothing ends the recording in this loop. Had any earlier path been started, upper would have
    // had to wait behind it, so a started list of just upper shows that all four were turned away
    // before reaching the output.
    for (const QString& path : {QString(), other, dir.filePath("missing.wav"), dir.filePath("folder.wav"), upper})
        playWave(player, path);
    EXPECT_EQ(recording.output->started, QStringList{upper});

    // upper is still playing; ending it frees the output so that mixed starts at once instead of
    // waiting in line.
    recording.output->end();
    playWave(player, mixed);
    recording.output->end();
    playWave(player, noDot);
    EXPECT_EQ(recording.output->started, QStringList({upper, mixed, noDot}));
}

TEST(WavePlayer, ASoundAskedForWhileAnotherPlaysFollowsIt)
{
    // The raw pointer is taken before ownership moves into the player, so the test can still end
    // sounds and read what was started.
    auto owned = std::make_unique<RecordingWaveOutput>();
    RecordingWaveOutput* output = owned.get();
    WavePlayer player(std::move(owned));
    QSignalSpy played(&player, &WavePlayer::played);

    player.play("a.wav");
    player.play("b.wav");
    EXPECT_EQ(output->started, QStringList{"a.wav"}) << "b waits for a to end";
    // end(false) reports a failed sound. The player still emits played for it, with false, and
    // then starts the next one in line.
    output->end(false); // a failed: b plays all the same
    EXPECT_EQ(output->started, QStringList({"a.wav", "b.wav"}));
    output->end(true);
    EXPECT_FALSE(player.isPlaying());
    ASSERT_EQ(played.size(), 2);
    EXPECT_EQ(played[0], QVariantList({"a.wav", false}));
    EXPECT_EQ(played[1], QVariantList({"b.wav", true}));
}

TEST(WavePlayer, OnlyAFewSoundsWaitAndLaterOnesAreDropped)
{
    auto owned = std::make_unique<RecordingWaveOutput>();
    RecordingWaveOutput* output = owned.get();
    WavePlayer player(std::move(owned));

    player.play("playing.wav");
    // With playing.wav on the output, each further request waits. MaxWaiting + 3 requests leave
    // three more than the queue keeps.
    for (int i = 0; i < WavePlayer::MaxWaiting + 3; ++i)
        player.play(QString("w%1.wav").arg(i));
    EXPECT_EQ(player.waiting(), WavePlayer::MaxWaiting);
    // Each end() finishes the current sound and starts the next waiting one, so the loop ends
    // after 1 + MaxWaiting sounds.
    while (player.isPlaying())
        output->end();
    ASSERT_EQ(output->started.size(), 1 + WavePlayer::MaxWaiting);
    // If MaxWaiting were 4, w0 to w3 would play and w4 to w6 would be dropped, so the last one
    // started is w3.
    EXPECT_EQ(output->started.last(), QString("w%1.wav").arg(WavePlayer::MaxWaiting - 1)) << "the oldest ones play";
}

#ifndef Q_OS_WIN
TEST(ProcessWaveOutput, ThePlayerGetsTheFileAsOneArgumentAfterItsOptions)
{
    // "--" ends aplay's options, so a path starting with "-" is still read as a file. The path is
    // a single list element, so its blank needs no quoting. An empty device adds no -D option.
    EXPECT_EQ(ProcessWaveOutput::commandFor("/g/a b.wav", ""), QStringList({"aplay", "-q", "--", "/g/a b.wav"}));
    EXPECT_EQ(ProcessWaveOutput::commandFor("-x.wav", "null"), QStringList({"aplay", "-q", "-D", "null", "--", "-x.wav"}));
}

// One real playback: aplay to ALSA's null device, which needs no sound card. The device comes
// from skelmar.ini, as a user would set it.
TEST_F(PlayWaveTest, RealPlaybackThroughTheNullDevice)
{
    ASSERT_FALSE(QStandardPaths::findExecutable("aplay").isEmpty()) << "aplay is missing: scripts/deps installs alsa-utils";
    QTemporaryDir home;
    QFile ini(home.filePath("skelmar.ini"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[sound]\ndevice = null\n");
    ini.close();

    ProcessWaveOutput output(Configuration::ofHome(home.path()));
    QSignalSpy finished(&output, &WaveOutput::finished);
    output.start(file("with blanks in name.wav"));
    // finished may already have fired inside start, so the spy is checked before waiting up to 20
    // s for aplay to end.
    const bool ended = !finished.isEmpty() || finished.wait(20000);
    ASSERT_TRUE(ended);
    EXPECT_EQ(finished.first().first().toBool(), true);
}

TEST_F(PlayWaveTest, APlayerThatCannotStartEndsTheSoundAsFailed)
{
    // PATH is kept and then narrowed to the temporary directory, which holds no aplay.
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", dir.path().toLocal8Bit()); // no aplay here
    ProcessWaveOutput output(Configuration::ofHome(dir.path()));
    QSignalSpy finished(&output, &WaveOutput::finished);
    output.start(file("a.wav"));
    const bool ended = !finished.isEmpty() || finished.wait(20000);
    // PATH is put back before the assertions, because a failing ASSERT returns at once and would
    // leave the changed PATH for every later test in the process.
    qputenv("PATH", path);
    ASSERT_TRUE(ended);
    // A player process that cannot start still ends the sound, with finished(false), rather than
    // leaving it without a signal.
    EXPECT_EQ(finished.first().first().toBool(), false);
}
#endif
