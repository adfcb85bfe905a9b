/*
 * Prints each message to standard error first, then, unless running unattended, shows it in an SDL
 * message box with an OK button or No and Yes buttons. Only a press of the button with id 1 (OK or
 * Yes) gives true.
 */
#include "platform/message_box.h"

#include <SDL2/SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

bool running_unattended() {
    const char* v = std::getenv("TALVERA_UNATTENDED");
    // Only the exact value "1" counts; "true" or "01" do not.
    return v && std::strcmp(v, "1") == 0;
}

bool show_message_box(const char* caption, const char* text, message_icon icon,
                      message_buttons buttons) {
    std::fprintf(stderr, "%s: %s\n", caption, text);
    std::fflush(stderr);
    if (running_unattended()) return false;

    Uint32 flags = SDL_MESSAGEBOX_INFORMATION;
    if (icon == message_icon::exclamation) flags = SDL_MESSAGEBOX_WARNING;
    if (icon == message_icon::stop) flags = SDL_MESSAGEBOX_ERROR;

    SDL_MessageBoxButtonData ok_button{SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 1, "OK"};
    SDL_MessageBoxButtonData yes_no[2] = {
        {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 0, "No"},
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 1, "Yes"},
    };
    SDL_MessageBoxData data{};
    data.flags = flags;
    data.title = caption;
    data.message = text;
    if (buttons == message_buttons::yes_no) {
        data.numbuttons = 2;
        data.buttons = yes_no;
    } else {
        data.numbuttons = 1;
        data.buttons = &ok_button;
    }
    int pressed = 0;
    // Without a usable display the box cannot be shown; the message is already on stderr.
    if (SDL_ShowMessageBox(&data, &pressed) != 0) return false;
    // No, a box that could not be shown and any closing that leaves `pressed` at a value other
    // than 1 all give false.
    return pressed == 1;
}
