// The whole program behind main(): parses the options, shows the launcher, opens the window,
// runs start-up and the message loop. Returns the process exit code.
#pragma once

int talvera_main(int argc, char** argv);
