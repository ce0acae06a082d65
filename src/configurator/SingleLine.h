#pragma once

class QLineEdit;

namespace Configurator {

// Makes the box keep only the first line of a text pasted or set into it, as a one-line edit box
// on Windows does: a line break in a value would start a new line in the settings file.
void keepFirstLineOnly(QLineEdit* box);

} // namespace Configurator
