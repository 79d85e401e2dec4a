/*
 * Runs the sound export command in-process, with string streams in place of the console, and
 * checks its exit code, its text and the files it leaves. Tool turns one argument list into a
 * ToolRun, and Lines splits the printed text so that it can be matched to the sound bank clip by
 * clip. Exit code 0 means the work was done, 2 a bad command line and 1 a folder that can't be
 * made. The tests write only below temporary folders of their own.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include "app/SoundTool.h"
#include "game/foundation/SoundBank.h"
#include "tests/support/WavReader.h"
#include "tests/support/TempDir.h"

using tarrowin::SoundBank;
using tarrowin::app::RunSoundTool;

namespace {
struct ToolRun {
    int rc;
    std::string out, err;
};
ToolRun Tool(const std::vector<std::string>& args) {
    std::ostringstream out, err;
    int rc = RunSoundTool(args, out, err);
    return {rc, out.str(), err.str()};
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}
}  // namespace

TEST(SoundTool, WritesEveryClipAsA16BitWavWithTheClipsSamples) {
    tw_test::TempDir tmp;
    const std::filesystem::path dir = tmp.Path() / "new" / "sounds";  // made on the way
    ToolRun r = Tool({dir.string()});
    ASSERT_EQ(r.rc, 0) << r.err;
    const std::vector<eng::AudioClipPtr> clips = SoundBank::Get().Clips();
    const std::vector<std::string> lines = Lines(r.out);
    // The loop below picks a line by clip number, so the counts must agree first.
    ASSERT_EQ(lines.size(), clips.size());

    for (size_t i = 0; i < clips.size(); ++i) {
        const eng::AudioClip& clip = *clips[i];
        SCOPED_TRACE(clip.Name());
        const std::string file = clip.Name() + ".wav";
        // Searching backwards from position 0 can match only at the start, so this asks whether
        // the line begins with the file name.
        EXPECT_EQ(lines[i].rfind(file, 0), 0u) << lines[i];
        char length[32];
        std::snprintf(length, sizeof length, "%.3f s", static_cast<double>(clip.Length()));
        EXPECT_NE(lines[i].find(length), std::string::npos) << lines[i];
        EXPECT_NE(lines[i].find("peak 0."), std::string::npos) << lines[i];

        std::string why;
        std::optional<tw_test::Wav> wav = tw_test::ReadWav(dir / file, &why);
        ASSERT_TRUE(wav) << why;
        EXPECT_EQ(wav->bits, 16);
        EXPECT_FALSE(wav->isFloat);
        EXPECT_EQ(wav->rate, clip.SampleRate());
        EXPECT_EQ(wav->channels, clip.Channels());
        // Both sides are read by the same frame index below, so a shorter file must stop the test
        // here.
        ASSERT_EQ(wav->Frames(), clip.FrameCount());
        // Every sample within the rounding to 16 bits (exact for 16-bit clips).
        const float tolerance = clip.Format() == eng::SampleFormat::Int16 ? 1e-6f : 0.51f / 32767;
        // Differences are counted and reported once, since a bad clip could otherwise print
        // thousands of failures. Rounding to the nearest of 32767 steps is off by half a step at
        // most; the 0.51 leaves a little for float error.
        size_t off = 0;
        for (size_t f = 0; f < clip.FrameCount(); ++f)
            if (std::fabs(wav->At(f, 0) - clip.SampleAt(f, 0)) > tolerance) ++off;
        EXPECT_EQ(off, 0u);
    }
}

TEST(SoundTool, BadCommandLinesPrintTheUsageAndExitTwo) {
    tw_test::TempDir tmp;
    // No folder, two folders, an unknown option and an empty name. The first entry spells out its
    // type because the braced ones after it give none to deduce.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{}, {tmp.File("a"), tmp.File("b")}, {"--folder"}, {""}}) {
        ToolRun r = Tool(args);
        EXPECT_EQ(r.rc, 2);
        EXPECT_TRUE(r.out.empty());
        EXPECT_NE(r.err.find("usage: tarrowin sounds DIR"), std::string::npos) << r.err;
    }
    EXPECT_TRUE(std::filesystem::is_empty(tmp.Path())) << "nothing is written";

    // Asking for help is no mistake: the same usage text goes to the normal output, with exit code
    // 0.
    ToolRun help = Tool({"--help"});
    EXPECT_EQ(help.rc, 0);
    EXPECT_NE(help.out.find("usage: tarrowin sounds DIR"), std::string::npos);
}

TEST(SoundTool, AFolderThatCannotBeMadeIsAnErrorNamingIt) {
    tw_test::TempDir tmp;
    // An ordinary file already holds the name, so no folder can be made there. The command line
    // itself is well formed, hence 1 and not 2.
    const std::string file = tmp.File("taken");
    std::ofstream(file) << "not a folder";
    ToolRun r = Tool({file});
    EXPECT_EQ(r.rc, 1);
    EXPECT_NE(r.err.find(file), std::string::npos) << r.err;
    EXPECT_TRUE(r.out.empty());
}
