#pragma once

#include <functional>

class QProcess;

// Lets a started launcher run until it ends by itself, up to timeoutMs, with the test's event loop
// running and eachTurn called on each of its turns; then checks that it ended normally with status
// 0. A failed check is reported to QtTest with its reason and gives false, for QVERIFY at the call:
//     QVERIFY(endsWithStatus0(launcher, 60000));
bool endsWithStatus0(QProcess& launcher, int timeoutMs, const std::function<void()>& eachTurn = {});
