// A WebView2Loader.dll with none of the loader's exports: the host must treat it as no runtime.
#include <windows.h>

extern "C" __declspec(dllexport) int duvrel_hollow_loader() { return 0; }

BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }
