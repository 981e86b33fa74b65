#pragma once
// The goal groups of splashkin_goals; each measures its figures beside their references and
// prints one goal line per figure.

#include <string>
#include <vector>

namespace goals {

struct Options {
    int rounds = 3;           ///< runs of each whole script (the frame and memory goals)
    bool withMonkey = true;   ///< the 30 simulated minutes of the monkey
    std::vector<std::string> only;  ///< groups to run; empty: all
};

void frameGoals(const Options& options);
void memoryGoals(const Options& options);
void sceneGoals(const Options& options);
void formGoals(const Options& options);
void textGoals(const Options& options);
void startupGoals(const Options& options);

/// Child modes: the program run again by a goal, to measure something in a process of its own.
int playScriptChild(const std::string& script);

/// The pictures a new scene of each screen loads while it is built, by screen name ("title",
/// "phase-selection", "bath", "dress-up", "dance"), as full paths of the pack.
std::vector<std::string> picturesOfScene(const std::string& screen);

}  // namespace goals
