// Playing a WAV file through winmm in a prefix: this machine has no sound card, so playing
// must end at once with a message, never hang or crash; where Wine finds a device it plays.
#include "desktop/win32/WaveOutputWin32Core.h"

#include "TestFiles.h"

#include <gtest/gtest.h>
#include <windows.h>
#include <mmsystem.h>

#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

// 50 ms of silence, 8 kHz mono 8-bit.
std::vector<std::uint8_t> shortWave()
{
    // 400 samples at 8000 Hz is 50 ms.
    const std::uint32_t samples = 400;
    std::vector<std::uint8_t> out;
    // RIFF fields are little-endian: the lowest byte is written first.
    auto put32 = [&](std::uint32_t v) { for (int i = 0; i < 4; ++i) out.push_back(std::uint8_t(v >> (8 * i))); };
    auto put16 = [&](std::uint16_t v) { out.push_back(std::uint8_t(v)); out.push_back(std::uint8_t(v >> 8)); };
    auto tag = [&](const char* t) { out.insert(out.end(), t, t + 4); };
    // RIFF size counts the bytes after this field: "WAVE" 4, fmt chunk 8 + 16, data header 8,
    // giving 36 + 400 = 436; the whole file is 444 bytes.
    tag("RIFF"); put32(36 + samples); tag("WAVE");
    // PCM format 1, one channel, 8000 Hz, byte rate 8000 (8000 × 1 channel × 1 byte), block align
    // 1, 8 bits per sample.
    tag("fmt "); put32(16); put16(1); put16(1); put32(8000); put32(8000); put16(1); put16(8);
    tag("data"); put32(samples);
    // Unsigned 8-bit PCM centres on 0x80, so every sample is silence.
    out.insert(out.end(), samples, 0x80);
    return out;
}

bool writeFile(const std::wstring& path, const std::vector<std::uint8_t>& bytes)
{
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    // A short write counts as failure as well.
    const bool ok = WriteFile(file, bytes.data(), DWORD(bytes.size()), &written, nullptr) && written == bytes.size();
    CloseHandle(file);
    return ok;
}

} // namespace

TEST(WaveOutputWin32, AWaveFilePlaysOrFailsWithAMessage)
{
    const std::wstring folder = test_files::freshFolder(L"Skelmar sounds");
    ASSERT_FALSE(folder.empty());
    // Blanks in both the folder and the file name check that the path reaches winmm intact.
    const std::wstring wave = folder + L"\\short sound.wav";
    ASSERT_TRUE(writeFile(wave, shortWave()));

    const wave_win32::PlayOutcome outcome = wave_win32::playFile(wave);
    // The device count decides which outcome is required: without a device, playback must fail and
    // name the missing device.
    const bool hasDevice = waveOutGetNumDevs() > 0;
    std::printf("[   INFO   ] sound devices: %u; played: %s; %s\n", waveOutGetNumDevs(), outcome.played ? "yes" : "no",
                outcome.problem.c_str());
    if (!hasDevice) {
        EXPECT_FALSE(outcome.played);
        EXPECT_NE(outcome.problem.find("no sound output device"), std::string::npos) << outcome.problem;
    }
    // This holds with or without a device: a message exactly when nothing was played.
    EXPECT_EQ(outcome.played, outcome.problem.empty()) << "a message exactly when nothing was played";
}

TEST(WaveOutputWin32, AMissingFileIsNamedInTheMessage)
{
    // The full path must appear in the message so a user can tell which file is missing.
    const wave_win32::PlayOutcome outcome = wave_win32::playFile(L"C:\\no such folder\\vocals\\missing.wav");
    EXPECT_FALSE(outcome.played);
    EXPECT_NE(outcome.problem.find("C:\\no such folder\\vocals\\missing.wav"), std::string::npos) << outcome.problem;
}
