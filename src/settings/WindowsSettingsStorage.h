#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The Windows side of SettingsStorage as plain functions without any Qt type, so that it builds
// with a bare mingw-w64 toolchain and can be tried under Wine. SettingsStorageWin.cpp adapts it.
// Paths may separate their parts with '\' or '/'.

// Replaces the file at path with bytes: written beside it, flushed, renamed over it. A rename that
// another process's open handle refuses is tried again for at most half a second. Where the folder
// refuses a new file but the file itself may be written, the file is written in place, whole and
// flushed. A read-only file is refused and keeps its attribute. False on any failure.
bool windowsReplaceSettings(const std::wstring& path, std::string_view bytes);

// Removes the temporary files that writers of the file at path left when they died mid-write.
void windowsRemoveStaleSettingsTemporaries(const std::wstring& path);

// Takes the lock that every read-edit-replace of the file at path holds, waiting at most timeoutMs.
// False when another process (or another lock of this one) held it all that time. On true, handle
// is what windowsUnlockSettings takes; 0 where nothing could be locked, as nothing can be written
// there either.
bool windowsLockSettings(const std::wstring& path, int timeoutMs, std::intptr_t& handle);
void windowsUnlockSettings(std::intptr_t handle);
