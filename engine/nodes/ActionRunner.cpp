/*
 * Keeps the process-wide runner as a plain pointer; install swaps it, and null uninstalls it.
 */
#include "engine/nodes/ActionRunner.h"

namespace engine {

namespace {
ActionRunner* g_current = nullptr;
}  // namespace

ActionRunner* ActionRunner::current() { return g_current; }

void ActionRunner::install(ActionRunner* runner) { g_current = runner; }

}  // namespace engine
