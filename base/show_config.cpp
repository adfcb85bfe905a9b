/*
 * Single definitions of g_config and g_screen, holding their member defaults.
 */
#include "base/show_config.h"

show_config g_config;
launcher_settings g_screen;
