#pragma once

namespace quillon::control {

// "quillon ctl ...": calls the control interface of a running Quillon on the
// session bus and prints what it answers. The arguments after "ctl"; gives
// the exit status (0 done, 1 failed or refused, 2 bad usage).
int RunControlCommand(int argc, char** argv);

}  // namespace quillon::control
