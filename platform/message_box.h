// Modal message boxes for fatal start-up failures and the full-screen question.
// Every message is also printed to standard error (caption, then text), and with the environment
// variable TALVERA_UNATTENDED=1 nothing is shown at all, so an unattended run never blocks
// (a yes/no question then answers no). Works with or without a window. Main thread only.
#pragma once

enum class message_icon { information, exclamation, stop };
enum class message_buttons { ok, yes_no };

// Returns true for OK or Yes.
bool show_message_box(const char* caption, const char* text, message_icon icon,
                      message_buttons buttons = message_buttons::ok);

// True when TALVERA_UNATTENDED=1 is set.
bool running_unattended();
