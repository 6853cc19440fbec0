/*
 * Checks how stored texts become numbers and how the settings are first written and then read.
 * FirstRunPending looks at the SetReg marker, SetRegistry writes the starting values, and
 * GetSettings reads the keys and converts them into a record. Some tests call these functions on a
 * bare store, others start a whole Saver and read the platform's call log. The marker ties them
 * together: while it is not 2, a start writes the values again before it reads them.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <iterator>
#include <map>
#include <string>

#include "settings/settings_keys.h"
#include "settings/settings_store.h"
#include "tests/core/fixture.h"

namespace gw::test {
namespace {

TEST(ToInteger, ReadsANumberRoundedHalfToEven) {
    struct Case {
        const char* text;
        std::int16_t value;
    };
    // A tie goes to the even neighbour, so 2.5 gives 2 and 3.5 gives 4. The 16-bit range is tested
    // after rounding, which lets 32767.4 and -32768.5 in. An exponent too long for an integer type
    // still has to give zero when it is negative.
    const Case cases[] = {
        {"1", 1},
        {" 7 ", 7},
        {"\t-3\t", -3},
        {"2.5", 2},
        {"3.5", 4},
        {"-2.5", -2},
        {"0.5", 0},
        {"1.5", 2},
        {"32767", 32767},
        {"-32768", -32768},
        {"32767.4", 32767},
        {"-32768.5", -32768},
        {"+12", 12},
        {"1e2", 100},
        {"007", 7},
        // Too small for a double: zero, however it is written.
        {"1e-400", 0},
        {"-1e-400", 0},
        {"0.000001e-999", 0},
        {"1000e-99999999999999999999", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(ToInteger(c.text), c.value) << '"' << c.text << '"';
}

TEST(ToInteger, RefusesWhatIsNotANumberInRange) {
    // 32767.5 is a tie that rounds to the even 32768, one past the range. Blanks may surround a
    // number but not split it, and a lone point or exponent has no digits to read.
    for (const char* text : {"", " ", "abc", "1x", "--1", "1 2", "40000", "32767.5", "-32769", "1e10", ".", "e5",
                             "1e400", "-1e400", "0.01e99999", "1e99999999999999999999"}) {
        EXPECT_THROW(ToInteger(text, "Key"), ConversionError) << '"' << text << '"';
    }
    // The error names the key whose value it refused.
    EXPECT_THAT([] { ToInteger("abc", "MouseSen"); },
                ::testing::ThrowsMessage<ConversionError>(::testing::HasSubstr("MouseSen")));
}

TEST(FirstRun, AnEmptyStoreGetsEveryValueWithSetRegLast) {
    TestPlatform platform;
    ASSERT_TRUE(FirstRunPending(platform));
    SetRegistry(platform);
    // The marker comes last so that a first run cut short leaves it unset and the next start
    // writes the values again. FontSize and ShowGhost2 are stored here although the start does not
    // read them, as the read-order test below shows.
    const std::vector<std::string> expected = {"Calendar=1",   "FontSize=16",      "Message=Happy Halloween",
                                               "MIDI1=1",      "MIDI2=1",          "MIDI3=1",
                                               "MIDI4=1",      "MIDI5=1",          "MIDI6=1",
                                               "MIDI7=1",      "MouseSen=10",      "ShowCrow=1",
                                               "ShowGhost1=1", "ShowGhost2=1",     "ShowMsg=0",
                                               "ShowSkel1=1",  "ShowSkel2=1",      "ShowSkel3=1",
                                               "ShowText=1",   "ShowWitchDance=1", "ShowWitchFly=1",
                                               "Sound=1",      "SoundOff=0",       "SetReg=2"};
    EXPECT_EQ(platform.storeWrites, expected);
    EXPECT_FALSE(FirstRunPending(platform));

    const SettingsRecord r = GetSettings(platform);
    EXPECT_EQ(r.ShowMsg, 0);
    EXPECT_EQ(r.Message, "Happy Halloween");
    EXPECT_EQ(r.Sound, 1);
    EXPECT_EQ(r.SoundOff, 0);
    for (int i = 1; i <= 7; ++i) EXPECT_EQ(r.MIDI[static_cast<std::size_t>(i)], 1);
    EXPECT_EQ(r.MouseSen, 10);
    // Nine switches at 1 add up to 9. ShowMsg is checked apart because the first run stores 0 for
    // it.
    EXPECT_EQ(r.Calendar + r.ShowText + r.ShowSkel1 + r.ShowSkel2 + r.ShowSkel3 + r.ShowGhost1 + r.ShowWitchDance +
                  r.ShowWitchFly + r.ShowCrow,
              9);
}

TEST(FirstRun, WrittenAgainWhileSetRegIsNotTwo) {
    // The marker is compared with 2 exactly, so a higher number counts as a pending first run too.
    for (const char* marker : {"1", "3", "0"}) {
        TestPlatform platform;
        platform.store = {{"SetReg", marker}, {"MouseSen", "3"}, {"ShowMsg", "1"}};
        EXPECT_TRUE(FirstRunPending(platform)) << marker;
    }
    // The saver's first start replaces what the dialog stored before it.
    Saver saver({{"SetReg", "<missing>"}, {"MouseSen", "3"}, {"Message", "mine"}});
    saver.Start();
    EXPECT_EQ(saver.platform.store["MouseSen"], "10");
    EXPECT_EQ(saver.platform.store["Message"], "Happy Halloween");
    EXPECT_EQ(saver.platform.store["ShowGhost2"], "1");
}

// A store that refuses the first-run values: the saver shows no box (it
// cannot wait on one), says so once on standard error, and runs on what the
// store holds, a missing key as the first run would have stored it.
TEST(FirstRun, AStoreThatRefusesTheValuesIsToldOfOnceAndTheSaverRuns) {
    Saver saver({{"SetReg", "<missing>"}, {"MouseSen", "<missing>"}, {"ShowMsg", "<missing>"}, {"Message", "mine"}});
    saver.platform.storeRefusal = "cannot write settings.ini: Read-only file system";
    testing::internal::CaptureStderr();
    // The scene becomes ready in spite of this result, so -1 does not stand for a failed start.
    EXPECT_EQ(saver.Start(), -1);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err,
              "gravewaltz: cannot write settings.ini: Read-only file system; the settings are not saved, and the "
              "saver runs on those it read\n");
    EXPECT_TRUE(saver.platform.messageBoxes.empty());
    // One call means that writing stops at the first refusal, which also keeps the report to a
    // single line.
    EXPECT_EQ(saver.platform.CallsStartingWith("SaveSetting").size(), 1u);
    const SettingsRecord& r = saver.form().Settings;
    // A missing key gets its first-run value here, 10, and not the 1 that GetSettings alone gives
    // in MissingKeysReadTheirDefaults. The stored message survives because nothing was written
    // over it.
    EXPECT_EQ(r.MouseSen, 10);
    EXPECT_EQ(r.ShowMsg, 0);
    EXPECT_EQ(r.Message, "mine");
    EXPECT_TRUE(saver.form().SceneReady);
}

// The store's functions need the store alone: a fake of that one concern,
// keyed by application and section, is enough to run the first start and
// read the record back.
TEST(FirstRun, NeedsOnlyTheStore) {
    struct MapStore : PlatformStore {
        std::map<std::string, std::string> values;  // "app/section/key" -> value
        std::string GetSetting(const std::string& app, const std::string& section, const std::string& key,
                               const std::string& def) override {
            // Application and section are part of the lookup, so the functions must use the same
            // pair for writing and reading, or the marker would not be found again.
            const auto it = values.find(app + "/" + section + "/" + key);
            return it == values.end() ? def : it->second;
        }
        std::string SaveSetting(const std::string& app, const std::string& section, const std::string& key,
                                const std::string& value) override {
            values[app + "/" + section + "/" + key] = value;
            // An empty text reports success; a refusal would return its reason.
            return "";
        }
    } store;
    EXPECT_TRUE(FirstRunPending(store));
    EXPECT_EQ(SetRegistry(store), "");
    EXPECT_FALSE(FirstRunPending(store));
    // Equal sizes show that the table holds no duplicate key and that its entries, the marker
    // included, were all written.
    EXPECT_EQ(store.values.size(), std::size(kFirstRun));
    EXPECT_EQ(GetSettings(store).MouseSen, ToInteger(FirstRunStore().at("MouseSen")));
}

TEST(GetSettings, MissingKeysReadTheirDefaults) {
    TestPlatform platform;
    platform.store = {{"SetReg", "2"}};
    const SettingsRecord r = GetSettings(platform);
    // With the marker in place a missing key reads as 1, even the message text. These defaults
    // differ from the first-run values, which are 10, Happy Halloween and 0 for the keys MouseSen,
    // Message and SoundOff.
    EXPECT_EQ(r.MouseSen, 1);
    EXPECT_EQ(r.Message, "1");
    EXPECT_EQ(r.SoundOff, 1);
    EXPECT_EQ(r.ShowMsg, 1);
    EXPECT_TRUE(platform.storeWrites.empty());
}

TEST(GetSettings, ReadsKeysInOrderAndStopsThePlaylistRightAfterSoundZero) {
    Saver saver({{"Sound", "0"}});
    saver.Start();
    std::vector<std::string> order;
    for (const auto& call : saver.platform.calls) {
        if (call.rfind("GetSetting", 0) == 0) {
            // The logged call lists application, section and key in quotes. The inner find stops
            // before the section, the outer one before the key, and adding 3 each time steps over
            // comma, blank and quote.
            const auto first = call.find(", \"", call.find(", \"") + 3) + 3;
            order.push_back(call.substr(first, call.find('"', first) - first));
        } else if (call.rfind("SetTimerEnabled(", 0) == 0 && order.size() > 1) {
            // Timer calls count once two keys have been read, which leaves out those made while
            // the saver is still setting up. A later extra one would break the comparison.
            order.push_back(call);
        }
    }
    // The playlist timer is stopped between Sound and SoundOff, before the remaining keys are
    // read.
    const std::vector<std::string> expected = {"SetReg",
                                               "ShowMsg",
                                               "Message",
                                               "Sound",
                                               "SetTimerEnabled(" + std::to_string(saver.form().TimerMidi) + ", false)",
                                               "SoundOff",
                                               "MIDI1",
                                               "MIDI2",
                                               "MIDI3",
                                               "MIDI4",
                                               "MIDI5",
                                               "MIDI6",
                                               "MIDI7",
                                               "Calendar",
                                               "MouseSen",
                                               "ShowText",
                                               "ShowSkel1",
                                               "ShowSkel2",
                                               "ShowSkel3",
                                               "ShowGhost1",
                                               "ShowWitchDance",
                                               "ShowWitchFly",
                                               "ShowCrow"};
    EXPECT_EQ(order, expected);
}

}  // namespace
}  // namespace gw::test
