#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The few Windows services the programs use, as plain functions without any Qt type, so that they
// build with a bare mingw-w64 toolchain and can be tried under Wine. The Qt classes of this folder
// adapt them on Windows.

// Whether a process image (as a process snapshot reports it) belongs to a program file name: the
// file-name part of the image (after its last '\\' or ':') or the whole image equals the name.
// Only a to z are compared without case; every other character, Polish letters too, must match.
bool windowsImageMatches(const std::wstring& image, const std::wstring& name);

// Whether any process of the system runs under the name. False when no snapshot can be taken.
bool windowsProcessRunning(const std::wstring& name);

// Starts a file with the shell verb "open", its parameters and no working directory, shown
// normally. owner is the window handle that owns any message the shell shows, 0 for none. The
// outcome is not reported.
void windowsShellOpen(std::uintptr_t owner, const std::wstring& file, const std::wstring& parameters);

// The serial port names registered under HKLM\HARDWARE\DEVICEMAP\SERIALCOMM, sorted without regard
// to the case of a to z ("COM10" before "COM2"); empty when the key or one of its values cannot be
// read.
std::vector<std::wstring> windowsSerialPortNames();
