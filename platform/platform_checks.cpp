// The platform layers are the only code that may include SDL, GTK, FreeType or mpg123 headers;
// tests/unit/platform_seam_test.cpp checks that no other folder does.
