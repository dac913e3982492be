// Process entry: a GUI-subsystem program with no console. Start-up lives in the shell; the
// command line and environment are not read here.
#include <windows.h>

#include "shell/win32/app.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) { duvrel::shell::run(); }
