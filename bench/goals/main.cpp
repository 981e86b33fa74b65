// splashkin_goals: measures every performance goal of the game beside its reference, in one
// run, and prints one line per goal: "goal NAME: VALUE (bound BOUND): met" or "missed".
//
//   splashkin_goals [--rounds N] [--no-monkey] [GROUP...]
// GROUP is one of memory, frames, startup, text, scenes, form (all of them by default).

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Goals.h"

namespace {

constexpr const char* kGroups[] = {"memory", "frames", "startup", "text", "scenes", "form"};

bool wanted(const goals::Options& o, const char* group) {
    if (o.only.empty()) return true;
    for (const std::string& g : o.only)
        if (g == group) return true;
    return false;
}

int usage() {
    std::fputs("usage: splashkin_goals [--rounds N] [--no-monkey] [memory|frames|startup|text|scenes|form ...]\n", stderr);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--child-play") == 0) return goals::playScriptChild(argv[2]);
    goals::Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--rounds" && i + 1 < argc) {
            options.rounds = std::max(1, std::atoi(argv[++i]));
        } else if (a == "--no-monkey") {
            options.withMonkey = false;
        } else if (a.rfind("--", 0) == 0) {
            return usage();
        } else {
            bool known = false;
            for (const char* g : kGroups) known = known || a == g;
            if (!known) return usage();
            options.only.push_back(a);
        }
    }
    // The groups that measure children come first, while this program is small: a child's peak
    // resident set starts from what the program it was forked from had.
    if (wanted(options, "memory")) goals::memoryGoals(options);
    if (wanted(options, "frames")) goals::frameGoals(options);
    if (wanted(options, "startup")) goals::startupGoals(options);
    if (wanted(options, "text")) goals::textGoals(options);
    if (wanted(options, "scenes")) goals::sceneGoals(options);
    if (wanted(options, "form")) goals::formGoals(options);
    return 0;
}
