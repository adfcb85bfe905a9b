// The launcher's modal dialog on native widgets (GTK 3): a drop-down list of resolutions, three
// toggle buttons and the Run (default button, Enter) and Quit (button, Escape, close box)
// buttons. It knows nothing of display modes; it shows the texts it is given.
// Main thread only, before any window of the program exists.
#pragma once

#include <string>
#include <vector>

struct dialog_request {
    std::string title;
    std::vector<std::string> items;  // resolution list texts
    int selected = 0;                // preselected entry (-1 = none)
    bool antialias = true, windowed = false, force_16_9 = true;
};

struct dialog_answer {
    int selected = -1;
    bool antialias = true, windowed = false, force_16_9 = true;
};

enum class dialog_result { run, quit, no_display };

// Runs the dialog until Run or Quit. no_display when the toolkit cannot open a display.
dialog_result dialog_run(const dialog_request& request, dialog_answer& answer);
