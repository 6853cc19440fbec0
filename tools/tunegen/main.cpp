// gw_tunegen: compiles the score files into the saver's music files.
//
//   gw_tunegen --out DIR SCORE...   writes DIR/midi1.mid, DIR/midi2.mid, ...
//                                   one for each score, in the order given
//   gw_tunegen --info FILE.mid...   prints length, tracks and channels
//
// Every score is compiled before anything is written, so a faulty score
// leaves no half-made set behind.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "components/whole_file.h"
#include "tools/tunegen/score.h"
#include "tools/tunegen/smf.h"

namespace fs = std::filesystem;
using namespace gw::tunegen;

namespace {

// Exit status 2 marks a wrong command line, while a file that fails gives status 1.
int Usage() {
    std::fprintf(stderr, "usage: gw_tunegen --out DIR SCORE...\n       gw_tunegen --info FILE.mid...\n");
    return 2;
}

// Each compiled score stays in memory until the last one has passed. Targets are numbered from 1
// by argument position, so the score at index 0 becomes midi1.mid. A write or rename that fails
// stops the loop and returns 1, with the files before it already in place.
int Generate(const fs::path& outDir, const std::vector<std::string>& scores) {
    std::vector<std::vector<std::uint8_t>> files;
    for (const std::string& path : scores) {
        std::string text;
        if (!gw::ReadWholeFile(path, text)) {
            std::fprintf(stderr, "gw_tunegen: %s: cannot read the score\n", path.c_str());
            return 1;
        }
        try {
            files.push_back(CompileScore(ParseScore(text)));
        } catch (const ScoreError& e) {
            std::fprintf(stderr, "gw_tunegen: %s:%d: %s\n", path.c_str(), e.line(), e.message().c_str());
            return 1;
        }
    }
    // A folder that cannot be made is caught below, when the first temporary file fails to open.
    std::error_code ec;
    fs::create_directories(outDir, ec);
    for (std::size_t i = 0; i < files.size(); ++i) {
        fs::path target = outDir / ("midi" + std::to_string(i + 1) + ".mid");
        // The bytes go to midi1.mid.part first and the rename puts them under the final name, so a
        // write that fails leaves an older midi1.mid as it was.
        fs::path temp = target;
        temp += ".part";
        {
            // The inner block closes the stream before the rename, as some platforms refuse to
            // rename an open file.
            std::ofstream out(temp, std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(files[i].data()), static_cast<std::streamsize>(files[i].size()));
            if (!out) {
                std::fprintf(stderr, "gw_tunegen: %s: cannot write\n", temp.string().c_str());
                return 1;
            }
        }
        fs::rename(temp, target, ec);
        if (ec) {
            std::fprintf(stderr, "gw_tunegen: %s: %s\n", target.string().c_str(), ec.message().c_str());
            return 1;
        }
    }
    return 0;
}

// An unreadable file is reported and skipped, the rest are still listed, and the result is 1 if
// one or more failed.
int Info(const std::vector<std::string>& paths) {
    int status = 0;
    for (const std::string& path : paths) {
        std::vector<std::uint8_t> bytes;
        if (!gw::ReadWholeFile(path, bytes)) {
            std::fprintf(stderr, "gw_tunegen: %s: cannot read\n", path.c_str());
            status = 1;
            continue;
        }
        try {
            SmfFile f = ReadSmf(bytes);
            // Both maps use channel numbers from 1, as musicians count them, and their key order
            // sorts the listing.
            std::map<int, int> notesPerChannel;
            std::map<int, int> programs;
            for (const SmfTrack& t : f.tracks) {
                for (const SmfEvent& e : t.events) {
                    if (e.isNoteOn()) ++notesPerChannel[e.channel() + 1];
                    // 0xC0 is a program change. A later one in track order replaces an earlier
                    // one, and a stored 0 prints as program 1.
                    if (e.kind() == 0xC0) programs[e.channel() + 1] = e.data1 + 1;
                }
            }
            std::printf("%s: format %u, %zu tracks, %.1f s\n", path.c_str(), f.format, f.tracks.size(),
                        DurationSeconds(f));
            for (const auto& [ch, n] : notesPerChannel) {
                // Channels without notes are not listed; one with notes but no program change
                // shows program 0.
                std::printf("  channel %2d  program %3d  %4d notes\n", ch, programs.count(ch) ? programs[ch] : 0, n);
            }
        } catch (const SmfError& e) {
            std::fprintf(stderr, "gw_tunegen: %s: %s\n", path.c_str(), e.what());
            status = 1;
        }
    }
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    try {
        // The option has to come first and needs at least one score after the folder, hence three
        // arguments.
        if (args.size() >= 3 && args[0] == "--out") {
            return Generate(args[1], std::vector<std::string>(args.begin() + 2, args.end()));
        }
        if (args.size() >= 2 && args[0] == "--info") {
            return Info(std::vector<std::string>(args.begin() + 1, args.end()));
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "gw_tunegen: %s\n", e.what());
        return 1;
    }
    return Usage();
}
