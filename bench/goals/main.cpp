// splashkin_goals: measures every performance goal of the game beside its reference, in one
// run, and prints one line per goal: "goal NAME: VALUE (bound BOUND): met" or "missed".
//
//   splashkin_goals [--rounds N] [--no-monkey] [GROUP...]
// GROUP is one of frames, memory, scenes, form, text, startup (all of them by default).

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Goals.h"

namespace {

constexpr const char* kGroups[] = {"text", "scenes", "form", "startup", "frames", "memory"};

bool wanted(const goals::Options& o, const char* group) {
    if (o.only.empty()) return true;
    for (const std::string& g : o.only)
        if (g == group) return true;
    return false;
}

int usage() {
    std::fputs("usage: splashkin_goals [--rounds N] [--no-monkey] [text|scenes|form|startup|frames|memory ...]\n", stderr);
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
    if (wanted(options, "text")) goals::textGoals(options);
    if (wanted(options, "scenes")) goals::sceneGoals(options);
    if (wanted(options, "form")) goals::formGoals(options);
    if (wanted(options, "startup")) goals::startupGoals(options);
    if (wanted(options, "frames")) goals::frameGoals(options);
    if (wanted(options, "memory")) goals::memoryGoals(options);
    return 0;
}
