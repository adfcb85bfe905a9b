/*
 * Builds a modal GTK 3 dialog from a dialog_request, runs it until a button, Escape or the close
 * box ends it, then copies the combo box and toggle states into the dialog_answer before
 * destroying the widgets. GTK is initialised here, so dialog_run needs no earlier GTK setup. The
 * answer is filled whatever the response, and only the return value tells Run from Quit.
 */
#include "platform/dialog.h"

#include <gtk/gtk.h>

#include <cstdio>

namespace {

// A toggle button drawn without relief and set to `active`; its state is read back after the
// dialog closes.
GtkWidget* toggle(const char* label, bool active) {
    GtkWidget* b = gtk_toggle_button_new_with_label(label);
    gtk_button_set_relief(GTK_BUTTON(b), GTK_RELIEF_NONE);
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(b), active);
    return b;
}

// Lets GTK take the dialog off the screen before the program's own window opens.
void drain_events() {
    while (gtk_events_pending()) gtk_main_iteration();
}

}  // namespace

dialog_result dialog_run(const dialog_request& request, dialog_answer& answer) {
    // GTK gets an empty command line, so it parses none of the program's own arguments.
    // gtk_init_check returns false instead of aborting when there is no display.
    int argc = 0;
    char** argv = nullptr;
    if (!gtk_init_check(&argc, &argv)) {
        std::fprintf(stderr, "talvera: cannot open a display for the launcher dialog "
                             "(is DISPLAY set?); use --no-launcher to skip it\n");
        return dialog_result::no_display;
    }

    GtkWidget* dialog = gtk_dialog_new();
    gtk_window_set_title(GTK_WINDOW(dialog), request.title.c_str());
    gtk_window_set_resizable(GTK_WINDOW(dialog), FALSE);
    gtk_window_set_position(GTK_WINDOW(dialog), GTK_WIN_POS_CENTER);
    gtk_window_set_keep_above(GTK_WINDOW(dialog), TRUE);

    GtkWidget* content = gtk_dialog_get_content_area(GTK_DIALOG(dialog));
    gtk_container_set_border_width(GTK_CONTAINER(content), 6);
    gtk_box_set_spacing(GTK_BOX(content), 6);

    GtkWidget* frame = gtk_frame_new("Resolution");
    GtkWidget* combo = gtk_combo_box_text_new();
    for (const std::string& item : request.items)
        gtk_combo_box_text_append_text(GTK_COMBO_BOX_TEXT(combo), item.c_str());
    // A `selected` of -1 or out of range leaves no active entry; if the user then picks nothing,
    // answer.selected comes back as -1.
    if (request.selected >= 0 && request.selected < int(request.items.size()))
        gtk_combo_box_set_active(GTK_COMBO_BOX(combo), request.selected);
    gtk_container_set_border_width(GTK_CONTAINER(combo), 6);
    gtk_container_add(GTK_CONTAINER(frame), combo);
    gtk_box_pack_start(GTK_BOX(content), frame, FALSE, FALSE, 0);

    GtkWidget* toggles = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
    GtkWidget* antialias = toggle("Antialiased", request.antialias);
    GtkWidget* windowed = toggle("Windowed", request.windowed);
    GtkWidget* force_16_9 = toggle("Force 16:9", request.force_16_9);
    gtk_box_pack_start(GTK_BOX(toggles), antialias, TRUE, TRUE, 0);
    gtk_box_pack_start(GTK_BOX(toggles), windowed, TRUE, TRUE, 0);
    gtk_box_pack_start(GTK_BOX(toggles), force_16_9, TRUE, TRUE, 0);
    gtk_box_pack_start(GTK_BOX(content), toggles, FALSE, FALSE, 0);

    GtkWidget* run = gtk_dialog_add_button(GTK_DIALOG(dialog), "Run ... ", GTK_RESPONSE_OK);
    gtk_dialog_add_button(GTK_DIALOG(dialog), "Quit", GTK_RESPONSE_CANCEL);
    // A button must be allowed to be the default before grab_default, and the grab needs it inside
    // a shown toplevel, hence after gtk_widget_show_all.
    gtk_widget_set_can_default(run, TRUE);
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);

    gtk_widget_show_all(dialog);
    gtk_widget_grab_default(run);
    gtk_widget_grab_focus(run);
    gtk_window_present(GTK_WINDOW(dialog));

    // Escape and the close box answer GTK_RESPONSE_DELETE_EVENT: both mean Quit.
    const gint response = gtk_dialog_run(GTK_DIALOG(dialog));
    // The widgets are read before gtk_widget_destroy, which frees them along with the dialog.
    answer.selected = gtk_combo_box_get_active(GTK_COMBO_BOX(combo));
    answer.antialias = gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(antialias));
    answer.windowed = gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(windowed));
    answer.force_16_9 = gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(force_16_9));
    gtk_widget_destroy(dialog);
    drain_events();
    // Any response but OK, including the delete event, counts as Quit.
    return response == GTK_RESPONSE_OK ? dialog_result::run : dialog_result::quit;
}
