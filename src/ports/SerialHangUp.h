#pragma once

class QSerialPort;

// Whether the open line has hung up or failed (an adapter pulled out); it asks the line once and does
// not wait.
bool serialLineHungUp(const QSerialPort& port);
