#include <gtest/gtest.h>

#include "tests/core/fixture.h"

namespace gw::test {
namespace {

std::map<std::string, std::string> Flags(const std::string& flags) {
    std::map<std::string, std::string> m;
    for (int i = 0; i < 7; ++i) m["MIDI" + std::to_string(i + 1)] = std::string(1, flags[static_cast<std::size_t>(i)]);
    return m;
}

// The numbers of the files played, in order.
std::vector<int> Played(Saver& saver) {
    std::vector<int> out;
    for (const auto& path : saver.platform.player->played) out.push_back(path[path.size() - 5] - '0');
    return out;
}

TEST(Playlist, PlaysTheChosenFilesInTurn) {
    struct Case {
        const char* name;
        const char* flags;  // MIDI1 ... MIDI7
        std::uint64_t runMs;
        std::vector<int> played;
    };
    // Every file plays 5 s; a poll every 1.2 s starts the next once it has ended.
    const Case cases[] = {
        {"all seven", "1111111", 45000, {1, 2, 3, 4, 5, 6, 7, 1}},
        {"none", "0000000", 20000, {}},
        {"only seven", "0000001", 21000, {7, 7, 7}},
        {"one and four", "1001000", 30000, {1, 1, 1, 1}},
        {"a flag of two neither plays nor moves", "2111111", 20000, {2, 3, 4}},
    };
    for (const auto& c : cases) {
        Saver saver(Flags(c.flags));
        saver.Start();
        saver.Run(c.runMs);
        EXPECT_EQ(Played(saver), c.played) << c.name;
        EXPECT_TRUE(saver.platform.TimerEnabled(saver.form().TimerMidi)) << c.name;
    }
}

TEST(Playlist, OnlySevenWaitsTwoSilentPollsBetweenPlays) {
    Saver saver(Flags("0000001"));
    saver.Start();
    saver.platform.player->playMs = 1000;
    std::vector<std::uint64_t> starts;
    std::size_t seen = 0;
    for (int t = 0; t < 150; ++t) {
        saver.Run(100);
        if (saver.platform.player->played.size() > seen) {
            seen = saver.platform.player->played.size();
            starts.push_back(saver.platform.now);
        }
    }
    ASSERT_GE(starts.size(), 3u);
    // Polls at 1.2 s steps: played at 1.2; silent at 2.4 (7 -> 1 ... -> 7 is passed over) ...
    EXPECT_EQ(starts[1] - starts[0], 3600u);
    EXPECT_EQ(Played(saver).front(), 7);
}

TEST(Playlist, QStopsAndSResumesWithTheNextFile) {
    Saver saver;
    saver.Start();
    saver.Run(1300);  // file 1 starts at the first poll
    ASSERT_EQ(Played(saver), std::vector<int>{1});
    saver.platform.Key(81);
    EXPECT_FALSE(saver.platform.player->playing);
    saver.Run(5000);
    EXPECT_EQ(Played(saver), std::vector<int>{1});  // halted
    saver.platform.Key(83);
    saver.Run(1200);
    EXPECT_EQ(Played(saver), (std::vector<int>{1, 2}));
}

TEST(Playlist, SoundZeroStartsSilentAndSStartsFromTheTop) {
    Saver saver({{"Sound", "0"}});
    saver.Start();
    saver.Run(10000);
    EXPECT_TRUE(Played(saver).empty());
    saver.platform.Key(83);
    saver.Run(1200);
    EXPECT_EQ(Played(saver), std::vector<int>{1});
}

// One instance plays for all screens: without the role the playlist stands
// still; once the role comes, the music goes on after the position that the
// previous player left behind, and the player records each new position.
TEST(Playlist, PlaysOnlyWithTheMusicRoleAndGoesOnFromThePreviousPlayer) {
    struct Case {
        const char* name;
        std::int16_t leftBehind;  // 0: no previous player
        std::vector<int> played;
        std::int16_t recorded;
    };
    const Case cases[] = {
        {"first player", 0, {1, 2}, 2},
        {"after a player of tune three", 3, {4, 5}, 5},
        {"after a player of tune seven", 7, {1, 2}, 2},
    };
    for (const auto& c : cases) {
        Saver saver;
        saver.platform.musicRole = false;
        saver.platform.recordedMusicPosition = c.leftBehind;
        saver.Start();
        saver.Run(10000);
        EXPECT_TRUE(Played(saver).empty()) << c.name;
        EXPECT_TRUE(saver.platform.TimerEnabled(saver.form().TimerMidi)) << c.name << ": it keeps polling";
        saver.platform.musicRole = true;
        saver.Run(1200);
        EXPECT_EQ(Played(saver).size(), 1u) << c.name << ": within one poll";
        saver.Run(6200);
        EXPECT_EQ(Played(saver), c.played) << c.name;
        EXPECT_EQ(saver.platform.recordedMusicPosition, c.recorded) << c.name;
    }
}

TEST(SoundOff, StopsTheMusicAtTheLimitAndKeepsItStopped) {
    Saver saver({{"SoundOff", "1"}});
    saver.Start();
    saver.platform.player->playMs = 1000000;
    EXPECT_EQ(saver.form().SoundOffLimit, 60);
    saver.Run(59000);
    EXPECT_TRUE(saver.platform.player->playing);
    saver.Run(1000);  // the 60th count
    EXPECT_FALSE(saver.platform.player->playing);
    EXPECT_FALSE(saver.platform.TimerEnabled(saver.form().TimerMidi));
    // S after the limit: the next count halts the poll before it can play.
    saver.platform.Key(83);
    saver.Run(5000);
    EXPECT_EQ(Played(saver), std::vector<int>{1});
}

TEST(SoundOff, TheTableConvertsOnlyItsOwnMinutes) {
    struct Case {
        const char* minutes;
        std::int16_t limit;
    };
    const Case cases[] = {{"1", 60}, {"5", 300}, {"45", 2700}, {"480", 28800},
                          {"7", 0},  {"6", 0},   {"-1", 0},    {"481", 0}};
    for (const auto& c : cases) {
        Saver saver({{"SoundOff", c.minutes}});
        saver.Start();
        EXPECT_EQ(saver.form().SoundOffLimit, c.limit) << c.minutes;
        EXPECT_TRUE(saver.platform.TimerEnabled(saver.form().Timer2));
    }
    // Outside the table the first count stops the music.
    Saver odd({{"SoundOff", "7"}});
    odd.Start();
    odd.Run(1000);
    EXPECT_FALSE(odd.platform.TimerEnabled(odd.form().TimerMidi));

    Saver never({{"SoundOff", "0"}});
    never.Start();
    EXPECT_FALSE(never.platform.TimerEnabled(never.form().Timer2));
}

TEST(SoundOff, TheCountStartsAgainAfter86399) {
    Saver saver({{"SoundOff", "480"}});
    saver.Start();
    Form1& f = saver.form();
    f.SoundOffCount = 86397;
    f.Timer2Tick();
    EXPECT_EQ(f.SoundOffCount, 86398);
    f.Timer2Tick();  // 86399 still stops, then the count starts again
    EXPECT_EQ(f.SoundOffCount, 0);
    EXPECT_FALSE(saver.platform.TimerEnabled(f.TimerMidi));
    saver.platform.Key(83);
    f.Timer2Tick();
    EXPECT_EQ(f.SoundOffCount, 1);
    EXPECT_TRUE(saver.platform.TimerEnabled(f.TimerMidi));
}

}  // namespace
}  // namespace gw::test
