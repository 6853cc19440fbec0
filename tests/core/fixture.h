// A saver started on the test platform, with a store that already holds
// the first-run values, so that each test changes only what it is about.
#pragma once

#include <map>
#include <string>

#include "platform/test/test_platform.h"
#include "settings/settings_store.h"
#include "startup/module1.h"

namespace gw::test {

// The store as the saver's first start leaves it.
inline std::map<std::string, std::string> FirstRunStore() {
    TestPlatform platform;
    SetRegistry(platform);
    return platform.store;
}

struct Saver {
    TestPlatform platform;
    Module1 module{platform};

    Saver() : Saver(std::map<std::string, std::string>{}) {}
    explicit Saver(std::initializer_list<std::pair<const std::string, std::string>> changes,
                   const std::string& command = "/s")
        : Saver(std::map<std::string, std::string>(changes), command) {}
    explicit Saver(std::map<std::string, std::string> changes, const std::string& command = "/s") {
        platform.store = FirstRunStore();
        for (auto& [key, value] : changes) {
            if (value == "<missing>") platform.store.erase(key);
            else platform.store[key] = value;
        }
        platform.commandLine = command;
    }

    // Starts the saver; returns the exit status when start-up already ended it.
    int Start() {
        try {
            module.StartUp();
        } catch (const ProgramExit& exit) {
            return exit.status;
        } catch (const std::exception&) {
            return 2;
        }
        return -1;
    }

    Form1& form() { return module.form1(); }
    RecordingSurface& surface() { return *platform.surface; }

    // Runs the clock; returns the exit status if the saver ended meanwhile,
    // -1 while it runs on.
    int Run(std::uint64_t ms) {
        return Ends([&] { platform.Advance(ms); });
    }

    // Runs the action; returns the exit status if the saver ended in it, -1
    // while it runs on.
    template <typename F>
    int Ends(F&& action) {
        const int endings = platform.endings;
        try {
            action();
        } catch (const ProgramExit& exit) {
            return exit.status;
        }
        return platform.endings != endings ? platform.endStatus : -1;
    }
};

}  // namespace gw::test
